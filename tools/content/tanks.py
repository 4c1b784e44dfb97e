#!/usr/bin/env python3
"""Writes the tank content: the paint table (twenty paints, four per model), the five hulls and the
five turrets. Run from the repository root after changing the tables below; the output is committed
like any other content."""

import json
import math
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content")


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# Paint: four colour schemes; each hull/turret model takes its own shade of the scheme.
SCHEMES = [
    ("Olive", (0.34, 0.42, 0.20)),
    ("Desert", (0.72, 0.60, 0.38)),
    ("Steel", (0.42, 0.46, 0.52)),
    ("Navy", (0.18, 0.26, 0.48)),
]


def shade(rgb, model):
    f = 0.82 + 0.09 * (model - 1)
    return [round(min(1.0, c * f), 3) for c in rgb] + [1.0]


def paint_name(model, colour):
    return "Paint%d_%d" % (model, colour)


materials = {}
for m in range(1, 6):
    for c in range(1, 5):
        materials[paint_name(m, c)] = {"color": shade(SCHEMES[c - 1][1], m)}
materials.update({
    "Ground": {"color": [0.36, 0.40, 0.30, 1], "texture": "grid", "mainTextureScale": [12, 12]},
    "Wall": {"color": [0.64, 0.62, 0.58, 1], "texture": "concrete", "mainTextureScale": [0.4, 0.4],
             "worldMapping": True},
    "Track": {"color": [0.12, 0.12, 0.12, 1], "texture": "tracks", "mainTextureScale": [1, 4]},
    "Barrel": {"color": [0.15, 0.15, 0.15, 1]},
    "Dark": {"color": [0.1, 0.1, 0.1, 1]},
    "HullLower": {"color": [0.2, 0.21, 0.19, 1]},
    "Cursor": {"color": [1.0, 0.35, 0.2, 1], "emission": [0.8, 0.25, 0.1, 1]},
    "ShellGlow": {"color": [1.0, 0.85, 0.45, 1], "emission": [1.0, 0.7, 0.3, 1]},
    "SpecialGlow": {"color": [0.45, 0.85, 1.0, 1], "emission": [0.3, 0.7, 1.0, 1]},
    "LobGlow": {"color": [1.0, 0.5, 0.2, 1], "emission": [0.9, 0.4, 0.1, 1]},
})

# Hulls: size grows with the model; model 5 is the big tank. The garage's speed bar shows
# 0.4 + 0.1 x hull, and the drive speed is ten times that bar.
HULLS = {
    1: {"size": [1.8, 0.7, 2.6]},
    2: {"size": [2.0, 0.75, 2.8]},
    3: {"size": [2.1, 0.8, 3.0]},
    4: {"size": [2.2, 0.85, 3.1]},
    5: {"size": [2.8, 1.0, 3.8]},
}


def speed_bar(hull_n):
    return round(0.4 + 0.1 * hull_n, 2)


def muzzle_reach(n):
    """How far turret n's muzzles stand from the mount's axis, at every heading."""
    radius, _, length = turret_shape(n)
    return radius + length


# The widest player shell collider (the special shells') and room for the contact tolerance.
SHELL_CLEARANCE = 0.15 + 0.08


def trigger_footprint(wx, hy, wz):
    """The hit volume turns with no part of the tank (the root never turns), so its corners sweep a
    circle as the turret turns over it: that circle stays inside every turret's muzzles, or the
    tank's own shells would start inside it and cost it health."""
    limit = min(muzzle_reach(t) for t in BARRELS) - SHELL_CLEARANCE
    corner = math.hypot(wx / 2, wz / 2)
    k = min(1.0, limit / corner)
    return [round(wx * k, 3), hy, round(wz * k, 3)]


def hull(n):
    sx, sy, sz = HULLS[n]["size"]
    move_speed = round(10 * speed_bar(n), 2)
    # The body that turns toward the drive stick: lower hull and one track renderer spanning both
    # sides, so the whole track band scrolls while the tank drives.
    base = {"name": "Base", "children": [
        {"name": "Lower", "position": [0, -sy * 0.1, 0], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "Box", "size": [sx * 0.8, sy * 0.55, sz], "material": "HullLower"}}]},
        {"name": "Glacis", "position": [0, sy * 0.05, sz * 0.42], "rotation": [-25, 0, 0], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "Box", "size": [sx * 0.75, sy * 0.12, sz * 0.22],
                                                 "material": "HullLower"}}]},
        {"name": "Tracks", "position": [0, -sy * 0.35, 0], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "Box", "size": [sx + 0.65, sy * 0.8, sz * 1.04],
                                                 "material": "Track"}}]},
    ]}
    return {
        "tag": "Player", "layer": "Player",
        "components": [
            # The root never turns (the turret mount under it keeps world headings), so its painted
            # part is a drum that looks the same at every heading of the body turning below it.
            {"type": "MeshRenderer", "fields": {"mesh": "Cylinder", "size": [sx * 0.92, sy * 0.5, sx * 0.92],
                                                 "center": [0, sy * 0.2, 0], "material": paint_name(n, 1)}},
            {"type": "Rigidbody", "fields": {"mass": 20, "useGravity": False, "freezeRotation": True}},
            # The solid box stays below the muzzles, so the tank's own shells never start inside it.
            {"type": "BoxCollider", "fields": {"size": [sx + 0.6, sy, sz + 0.2]}},
            {"type": "BoxCollider", "fields": {"isTrigger": True, "size": trigger_footprint(sx + 0.9, sy + 1.2, sz + 0.5),
                                               "center": [0, 0.3, 0]}},
            {"type": "PlayerStats", "fields": {"playerHeathController": "."}},
            {"type": "PlayerHeathController", "fields": {"PlayerGO": "."}},
            {"type": "LavaDamageController"},
            {"type": "NewTankControls", "fields": {"moveSpeed": move_speed, "wheelspeed": round(move_speed * 0.35, 3),
                                                   "Base": "Base", "Turret": "TurretMount",
                                                   "Wheelrender": "Base/Tracks"}},
        ],
        "children": [
            {"name": "Body", "position": [0, 0.9, 0]},       # child 0: camera target and aim point
            {"name": "TurretMount", "position": [0, sy / 2, 0]},  # child 1: the turret goes here
            base,
        ],
    }


# Turrets: model n has n-dependent size; 3 has two barrels, 5 (the big one) three. The garage's fire
# rate and damage bars show 0.4 + 0.1 x turret: each shell carries that damage, and the shot interval
# is half a second divided by the fire-rate bar.
BARRELS = {1: [0.0], 2: [0.0], 3: [-0.22, 0.22], 4: [0.0], 5: [-0.35, 0.0, 0.35]}
SHELL_SPEED = {1: 26, 2: 28, 3: 30, 4: 32, 5: 34}
AIM_LAYERS = ["Ground", "Obstacle", "Enemy"]
LOBBING_TURRETS = {4}  # these also lob a shell where the arena is touched


def turret_bar(n):
    return round(0.4 + 0.1 * n, 2)


def turret_numbers(n):
    bar = turret_bar(n)
    return {"TankDamage": bar, "SpecialAttackDamage": round(1.2 + 0.2 * n, 2),
            "ShootInterval": round(0.5 / bar, 3)}


def recoil_clip(n, barrels):
    tracks = []
    for path, (x, y, z) in barrels:
        tracks.append({"path": path, "property": "localPosition", "keys": [
            {"time": 0, "value": [x, y, z]},
            {"time": 0.06, "value": [x, y, round(z - 0.3, 3)]},
            {"time": 0.3, "value": [x, y, z]}]})
    return {"length": 0.3, "loop": False, "tracks": tracks}


def turret_shape(n):
    """Radius, height and barrel length of turret n."""
    return 0.55 + 0.07 * n + (0.25 if n == 5 else 0), 0.45 + 0.05 * n, 1.5 + 0.15 * n


def turret(n):
    r, h, length = turret_shape(n)
    children, barrel_poses, nozzles = [], [], {}
    for i, x in enumerate(BARRELS[n]):
        pos = [x, h * 0.5, r + length / 2 - 0.1]
        children.append({"name": "Barrel%d" % (i + 1), "position": pos, "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "Box", "size": [0.16 + 0.02 * n, 0.16 + 0.02 * n, length],
                                                 "material": "Barrel"}}]})
        barrel_poses.append(("Barrel%d" % (i + 1), pos))
        name = "Nozzle" + ("" if i == 0 else str(i))
        children.append({"name": name, "position": [x, h * 0.5, r + length]})
        nozzles[name] = name
    # The cursor starts hidden straight ahead; the weapon moves it under the mount on its first frame.
    children.append({"template": "AimCursor", "name": "AimCursor", "position": [0, -1.2, 8], "active": False})
    children.append({"name": "AimParticle", "position": [0, h, 0], "components": [
        {"type": "ParticleSystem", "fields": {"playOnAwake": False, "looping": True, "duration": 1,
                                              "startLifetime": 0.4, "startSpeed": 1.5, "startSize": 0.15,
                                              "startColor": [1, 0.6, 0.2, 0.8], "emissionRate": 25,
                                              "shape": "Sphere", "shapeRadius": 0.3, "maxParticles": 60}}]})
    weapon = dict(turret_numbers(n))
    weapon.update(nozzles)
    # Each turret has its own shot sound (content/sounds.json), the lobbing one a launch of its own.
    weapon.update({"shotSound": "ShotT%d" % n, "ShootAnimeName": "Shoot", "TankAnimator": ".",
                   "ProjectilePrefab": "@ShellT%d" % n,
                   "SpecilBulletPrefab": "@SpecialBulletForT%d" % n, "cursor": "AimCursor", "layer": AIM_LAYERS})
    components = [
        {"type": "MeshRenderer", "fields": {"mesh": "Cylinder", "size": [r * 2, h, r * 2], "material": paint_name(n, 1)}},
        {"type": "Animator", "fields": {"states": [{"name": "Shoot", "clip": "RecoilT%d" % n}]}},
    ]
    if n in LOBBING_TURRETS:
        # Before the weapon: the weapon consumes the touch request in its own frame callback.
        components.append({"type": "PlayerProjectile", "fields": {
            "shootPoint": "Nozzle", "projectile": "@LobShellT%d" % n, "flightTime": 1.0, "cursor": "AimCursor",
            "layer": AIM_LAYERS, "anim": ".", "animstring": "Shoot", "shotSound": "LobThunk"}})
    components += [
        {"type": "TankWeaponController", "fields": weapon},
        {"type": "AutoRotateTowardsCursor", "fields": {"Cursor": "AimCursor"}},
    ]
    return {"components": components, "children": children}, recoil_clip(n, barrel_poses)


def shell(radius, material, speed, lifetime, lobbed=False, damage=0.0, collider=None):
    body = {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}}
    if lobbed:
        body = {"type": "Rigidbody", "fields": {"mass": 1, "useGravity": True}}
    fields = {"Speed": speed, "Lifetime": lifetime, "WhoShell": True}
    if lobbed:
        fields.update({"Isporjectile": True, "damage": damage})
    return {"tag": "Shell", "layer": "Shell", "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "Sphere", "size": [radius * 2] * 3, "material": material,
                                             "castShadows": False}},
        body,
        {"type": "SphereCollider", "fields": {"radius": collider or radius}},
        {"type": "TankProjectile", "fields": fields},
    ]}


# Effects: one-shot particle bursts that remove themselves once their particles are gone.
EFFECTS = {
    "HitExplosion": {"burst": 24, "life": 0.5, "speed": 4, "size": 0.35, "color": [1, 0.6, 0.2, 1], "gravity": 0.3},
    "DeathExploision": {"burst": 60, "life": 1.0, "speed": 7, "size": 0.8, "color": [1, 0.45, 0.1, 1], "gravity": 0.2},
    "SpecialExplosion": {"burst": 70, "life": 0.9, "speed": 9, "size": 0.7, "color": [0.4, 0.8, 1, 1], "gravity": 0.1},
    "EnemyHit": {"burst": 18, "life": 0.4, "speed": 3, "size": 0.3, "color": [1, 0.3, 0.2, 1], "gravity": 0.3},
    "ClickParticle": {"burst": 12, "life": 0.35, "speed": 2, "size": 0.25, "color": [1, 1, 1, 0.9], "gravity": 0},
    "DestroyExplosion": {"burst": 40, "life": 0.8, "speed": 5, "size": 0.6, "color": [0.7, 0.6, 0.5, 1], "gravity": 0.6},
    "BarrelExplosion": {"burst": 55, "life": 0.9, "speed": 8, "size": 0.8, "color": [1, 0.5, 0.1, 1], "gravity": 0.3},
    "ShootFlash": {"burst": 10, "life": 0.15, "speed": 3, "size": 0.4, "color": [1, 0.85, 0.4, 1], "gravity": 0},
    "Flash": {"burst": 10, "life": 0.2, "speed": 3, "size": 0.45, "color": [1, 0.8, 0.3, 1], "gravity": 0},
}


def effect(e):
    return {"components": [
        {"type": "ParticleSystem", "fields": {"playOnAwake": True, "looping": False, "duration": 0.2,
                                              "startLifetime": e["life"], "startSpeed": e["speed"],
                                              "startSize": e["size"], "startColor": e["color"], "emissionRate": 0,
                                              "burstCount": e["burst"], "gravity": e["gravity"], "shape": "Sphere",
                                              "shapeRadius": 0.2}},
        {"type": "DestroyAfter", "fields": {"seconds": round(e["life"] + 0.5, 2)}},
    ]}


animations = {}
for n in range(1, 6):
    write("templates/tanks/Hull%d.json" % n, hull(n))
    t, clip = turret(n)
    write("templates/tanks/Turret%d.json" % n, t)
    animations["RecoilT%d" % n] = clip
    # Colliders stay thinner than the gap between neighbouring barrels (0.35 at the least), so the
    # shells of one salvo never touch each other.
    write("templates/shells/ShellT%d.json" % n, shell(0.12 + 0.01 * n, "ShellGlow", SHELL_SPEED[n], 3.0, collider=0.1))
    write("templates/shells/SpecialBulletForT%d.json" % n,
          shell(0.22 + 0.02 * n, "SpecialGlow", SHELL_SPEED[n] + 4, 3.0, collider=0.15))
for n in LOBBING_TURRETS:
    write("templates/shells/LobShellT%d.json" % n, shell(0.2, "LobGlow", 0, 4.0, lobbed=True, damage=turret_bar(n)))
write("templates/tanks/AimCursor.json", {"components": [
    {"type": "MeshRenderer", "fields": {"mesh": "Cylinder", "size": [1.2, 0.04, 1.2], "material": "Cursor",
                                         "castShadows": False}}]})
for name, e in EFFECTS.items():
    write("templates/effects/%s.json" % name, effect(e))
write("assets/paints.json", {"material": materials, "animation": animations})
print("tanks written")
