#!/usr/bin/env python3
"""Writes the level content: the arenas of the thirty regular and two challenge levels (from tile
maps), the templates they are built from (enemies, pick-ups, hazards), the arena materials, and the
two level scenes with their level records and spawn points. Run from the repository root after
changing the tables below; the output is committed like any other content.

Arenas are tile maps: one character per 2.5 x 2.5 tile, the first row is the far (north, +z) edge,
the last row the near edge where the player starts. A designer can write a map by hand in MAPS
below; levels without one get a map drawn from their row of LEVELS (seeded, so the same every run),
and `python3 tools/content/levels.py --print 7` shows the map of level 8 for copying and editing.

    .  floor            #  wall              W  breakable wall (two shells)   X  exploding barrel
    L  lava             P  player start      g  enemy tank with a gun         r  enemy tank, no gun
    t  twin-gun tank    3  triple shooter    m  mortar                        B  boss turret
    h  health pick-up   s  shield pick-up    d  damage pick-up
"""

import json
import math
import os
import random
import sys
from collections import deque

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content")
TILE = 2.5
HULL_Y = 0.85  # height of a tank's root above the floor (the player's spawn height too)


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def paint_name(model, colour):
    return "Paint%d_%d" % (model, colour)


def r3(v):
    return [round(x, 3) for x in v]


# ---------------------------------------------------------------- materials

MATERIALS = {
    "EnemyHull": {"color": [0.45, 0.16, 0.14, 1]},
    "EnemyHullDark": {"color": [0.3, 0.1, 0.09, 1]},
    "EnemyTurret": {"color": [0.55, 0.2, 0.16, 1]},
    "RammerHull": {"color": [0.5, 0.38, 0.12, 1]},
    "TurretBase": {"color": [0.32, 0.3, 0.34, 1]},
    "BossArmour": {"color": [0.25, 0.1, 0.3, 1], "emission": [0.15, 0.02, 0.2, 1]},
    "EnemyShellGlow": {"color": [1.0, 0.3, 0.25, 1], "emission": [1.0, 0.2, 0.1, 1]},
    "BarrelRed": {"color": [0.75, 0.12, 0.08, 1]},
    "CrackedWall": {"color": [0.66, 0.52, 0.38, 1], "texture": "concrete", "mainTextureScale": [0.8, 0.8],
                    "worldMapping": True},
    "LavaGlow": {"color": [1.0, 0.35, 0.05, 1], "emission": [0.9, 0.3, 0.02, 1], "texture": "terrain",
                 "mainTextureScale": [0.25, 0.25], "worldMapping": True},
    "PowerHealth": {"color": [0.2, 0.9, 0.3, 1], "emission": [0.1, 0.6, 0.15, 1]},
    "PowerShield": {"color": [0.25, 0.55, 1.0, 1], "emission": [0.1, 0.3, 0.8, 1]},
    "PowerDamage": {"color": [1.0, 0.55, 0.1, 1], "emission": [0.8, 0.35, 0.05, 1]},
    "ShieldBubble": {"color": [0.4, 0.7, 1.0, 0.35], "emission": [0.1, 0.25, 0.5, 1]},
    # What lies beyond the walls.
    "Terrain": {"color": [0.5, 0.6, 0.34, 1], "texture": "terrain", "mainTextureScale": [150, 150], "specular": 0.05},
    "Rock": {"color": [0.58, 0.56, 0.52, 1], "specular": 0.1},
    "Shrub": {"color": [0.33, 0.5, 0.22, 1], "specular": 0.05},
    "Pine": {"color": [0.2, 0.42, 0.24, 1], "specular": 0.05},
    "Trunk": {"color": [0.42, 0.3, 0.2, 1], "specular": 0.05},
}


# ---------------------------------------------------------------- templates

def renderer(mesh, size, material, center=None, shadows=True):
    f = {"mesh": mesh, "size": r3(size), "material": material}
    if center:
        f["center"] = r3(center)
    if not shadows:
        f["castShadows"] = False
    return {"type": "MeshRenderer", "fields": f}


def burst(color, count=30, life=0.6, speed=5, size=0.5):
    return {"components": [
        {"type": "ParticleSystem", "fields": {"playOnAwake": True, "looping": False, "duration": 0.2,
                                              "startLifetime": life, "startSpeed": speed, "startSize": size,
                                              "startColor": color, "emissionRate": 0, "burstCount": count,
                                              "gravity": 0.2, "shape": "Sphere", "shapeRadius": 0.3}},
        {"type": "DestroyObject"}]}


def enemy_shell(name, speed, lifetime):
    # Enemy shells cost the player a fixed 0.1 of its bar; their own damage only matters to other
    # enemies that stray into the line of fire.
    return {"name": name, "tag": "Shell", "layer": "Shell", "components": [
        renderer("Sphere", [0.36] * 3, "EnemyShellGlow", shadows=False),
        {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
        {"type": "SphereCollider", "fields": {"radius": 0.18}},
        {"type": "TankProjectile", "fields": {"Speed": speed, "Lifetime": lifetime, "WhoShell": False,
                                              "damage": 0.1}}]}


def lob_shell():
    return {"tag": "Shell", "layer": "Shell", "components": [
        renderer("Sphere", [0.5] * 3, "EnemyShellGlow"),
        {"type": "Rigidbody", "fields": {"mass": 1, "useGravity": True}},
        {"type": "SphereCollider", "fields": {"radius": 0.25}},
        {"type": "TankProjectile", "fields": {"Isporjectile": True, "Lifetime": 5, "WhoShell": False,
                                              "damage": 0.1}}]}


ENEMY_BOX = {"size": [2.4, 2.0, 2.8], "center": [0, 0.3, 0]}  # reaches the height shells fly at


def health_bar(height, width=2.2):
    """A bar over the enemy, facing the screen, that shows what is left of its health."""
    return {"name": "HealthBar", "position": [0, height, 0], "scale": [0.01, 0.01, 0.01], "components": [
        {"type": "Canvas", "fields": {"renderMode": "WorldSpace"}},
        {"type": "RectTransform", "fields": {"sizeDelta": [width * 100, 34]}},
        {"type": "Image", "fields": {"color": [0, 0, 0, 0.6], "sprite": "Bar", "raycastTarget": False}},
    ], "children": [{"name": "Fill", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-6, -6]}},
        {"type": "Image", "fields": {"color": [0.9, 0.25, 0.2, 1], "sprite": "Bar", "raycastTarget": False,
                                     "type": "Filled", "fillMethod": "Horizontal"}}]}]}


def aura(height, radius):
    """The glow around an enemy while the player's special shot is ready; the level manager starts
    every "EnemyAura" when the charge completes and the special shot puts them out."""
    return {"name": "Aura", "tag": "EnemyAura", "position": [0, height, 0], "components": [
        {"type": "ParticleSystem", "fields": {"playOnAwake": False, "looping": True, "duration": 1,
                                              "startLifetime": 0.8, "startSpeed": 0.6, "startSize": 0.35,
                                              "startColor": [0.75, 0.3, 1.0, 0.7], "emissionRate": 14,
                                              "gravity": -0.05, "shape": "Sphere", "shapeRadius": radius,
                                              "maxParticles": 24}}]}


def enemy_tank(kind):
    """kind: "gun" (one barrel), "twin" (two barrels) or "ram" (no gun: hunts the player down)."""
    hull = "RammerHull" if kind == "ram" else "EnemyHull"
    brain = {"navMeshAgent": ".", "whatIsGround": ["Ground"], "whatIsPlayer": ["Player"],
             "walkPointRange": 10, "sightRange": 18}
    children = [{"name": "Body", "position": [0, 0.9, 0]}, aura(0.2, 1.6), health_bar(2.3),
                {"name": "Tracks", "position": [0, -0.35, 0], "components": [
                    renderer("Box", [2.5, 0.5, 2.9], "EnemyHullDark")]}]
    if kind != "ram":
        brain["enemyShootController"] = "Turret"
        offsets = [0.0] if kind == "gun" else [-0.25, 0.25]
        turret_children = []
        gun = {"ProjectilePrefab": "@EnemyShell"}
        for i, x in enumerate(offsets):
            turret_children.append({"name": "Barrel%d" % (i + 1), "position": [x, 0, 1.3], "components": [
                renderer("Box", [0.2, 0.2, 1.6], "EnemyHullDark")]})
            # Past the tank's own box at every heading, so a volley never starts inside the tank.
            nozzle = "Nozzle" if i == 0 else "Nozzle%d" % (i + 1)
            turret_children.append({"name": nozzle, "position": [x, 0, 2.35]})
            gun[nozzle] = "Turret/" + nozzle
        children.append({"name": "Turret", "position": [0, 0.9, 0], "components": [
            renderer("Cylinder", [1.4, 0.5, 1.4], "EnemyTurret"),
            {"type": "EnemyShootController", "fields": gun}], "children": turret_children})
    return {"tag": "Enemy", "layer": "Enemy", "components": [
        renderer("Box", [2.1, 0.8, 2.7], hull),
        {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
        {"type": "BoxCollider", "fields": ENEMY_BOX},
        {"type": "NavMeshAgent", "fields": {"speed": 3.5, "angularSpeed": 180, "acceleration": 10,
                                            "stoppingDistance": 3 if kind == "ram" else 7, "radius": 1.3}},
        {"type": "EnemyTankScript", "fields": brain},
        {"type": "DecreaseHealth", "fields": {"enemy": ".", "powerUp": "@PowerUpRandom", "upwardsForce": 0,
                                              "image": "HealthBar/Fill"}},
    ], "children": children}


# A static gun stands on the floor: its drop appears at the height of a tank's middle, as a tank's does.
GUN_DROP = [0, 0.85, 0]


def triple_turret():
    nozzles = {"Nozzle": (-0.6, 2.0, -14), "Nozzle2": (0.0, 2.1, 0), "Nozzle3": (0.6, 2.0, 14)}
    gun_children = [{"name": n, "position": [x, 0, z], "rotation": [0, a, 0]} for n, (x, z, a) in nozzles.items()]
    gun_children.append({"name": "Barrels", "position": [0, 0, 1.0], "components": [
        renderer("Box", [1.3, 0.25, 1.4], "EnemyHullDark")]})
    return {"tag": "Enemy", "layer": "Enemy", "components": [
        renderer("Cylinder", [2.2, 1.5, 2.2], "TurretBase", center=[0, 0.75, 0]),
        {"type": "BoxCollider", "fields": {"size": [2.2, 2.4, 2.2], "center": [0, 1.2, 0]}},
        {"type": "DecreaseHealth", "fields": {"enemy": ".", "powerUp": "@PowerUpRandom", "dropOffset": GUN_DROP,
                                              "image": "HealthBar/Fill"}},
    ], "children": [aura(1.0, 1.5), health_bar(3.0), {"name": "Gun", "position": [0, 1.75, 0], "components": [
        renderer("Box", [1.1, 0.6, 1.1], "EnemyTurret"),
        {"type": "TripleShooter", "fields": {"ProjectilePrefab": "@EnemyShellShort", "StartShooting": True,
                                             "Nozzle": "Gun/Nozzle", "Nozzle2": "Gun/Nozzle2",
                                             "Nozzle3": "Gun/Nozzle3"}}], "children": gun_children}]}


def mortar():
    return {"tag": "Enemy", "layer": "Enemy", "components": [
        renderer("Cylinder", [2.2, 1.6, 2.2], "TurretBase", center=[0, 0.8, 0]),
        {"type": "BoxCollider", "fields": {"size": [2.2, 1.6, 2.2], "center": [0, 0.8, 0]}},
        {"type": "DecreaseHealth", "fields": {"enemy": ".", "powerUp": "@PowerUpRandom", "dropOffset": GUN_DROP,
                                              "image": "HealthBar/Fill"}},
    ], "children": [aura(0.8, 1.5), health_bar(3.4), {"name": "Launcher", "position": [0, 2.0, 0], "components": [
        renderer("Cylinder", [0.7, 0.9, 0.7], "EnemyTurret"),
        {"type": "lol123", "fields": {"shootPoint": "Launcher/Muzzle", "projectile": "@EnemyLobShell",
                                      "flightTime": 1.8, "ShootPeriod": 3.5, "whatIsPlayer": ["Player"],
                                      "ShotEffect": 12, "shotSound": "MortarShot"}}],
        "children": [{"name": "Muzzle", "position": [0, 0, 0.8]}]}]}


BOSS_BARREL_EXTRA = 1.7


def boss_turret(health):
    points = [[-1.6, 0, 1.2], [0, 0, 1.8], [1.6, 0, 1.2]]
    launcher_children = [{"name": "Point%d" % (i + 1), "position": p} for i, p in enumerate(points)]
    launcher_children.append({"name": "Muzzle", "position": [0, 0, 1.0]})
    gun = next(c for c in triple_turret()["children"] if c["name"] == "Gun")
    gun["position"] = [0, 3.3, 0]  # above the armour: its shells must not start inside it
    # The gun tilts down at a player close by; longer barrels keep the muzzles past the armour's
    # corners (2.83 from the axis) even when it aims at a tank touching the armour.
    for child in gun["children"]:
        if child["name"].startswith("Nozzle"):
            child["position"][2] += BOSS_BARREL_EXTRA
        elif child["name"] == "Barrels":
            child["position"][2] += BOSS_BARREL_EXTRA / 2
            size = child["components"][0]["fields"]["size"]
            size[2] = round(size[2] + BOSS_BARREL_EXTRA, 3)
    return {"tag": "Enemy", "layer": "Enemy", "components": [
        renderer("Box", [4.0, 3.0, 4.0], "BossArmour", center=[0, 1.5, 0]),
        {"type": "BoxCollider", "fields": {"size": [4.0, 3.0, 4.0], "center": [0, 1.5, 0]}},
        {"type": "DecreaseHealth", "fields": {"enemy": ".", "bosslevel": 1, "MaxHealth": health,
                                              "powerUp": "@PowerUpRandom", "dropOffset": GUN_DROP,
                                              "image": "HealthBar/Fill"}},
    ], "children": [aura(1.5, 2.6), health_bar(6.0, 3.6), gun, {"name": "Launcher", "position": [0, 4.3, 0], "components": [
        renderer("Cylinder", [1.4, 1.0, 1.4], "EnemyTurret"),
        {"type": "lol123", "fields": {"shootPoint": "Launcher/Muzzle", "projectile": "@EnemyLobShell",
                                      "flightTime": 1.6, "ShootPeriod": 2.5, "Boss": 1, "ShootRange": 45,
                                      "whatIsPlayer": ["Player"], "ShotEffect": 14,
                                      "BossShootPoints": ["Launcher/Point1", "Launcher/Point2",
                                                          "Launcher/Point3"]}}],
        "children": launcher_children}]}


def power_up(kinds):
    # A floating pick-up that spins where it floats: trigger only, so shells and enemies pass through it.
    return {"tag": "PowerUp", "layer": "PowerUp", "components": [
        renderer("Box", [0.9, 0.9, 0.9], "PowerHealth"),
        {"type": "RotationAnimation", "fields": {"rotationAxis": [0, 1, 0], "rotationSpeed": 90}},
        {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
        {"type": "SphereCollider", "fields": {"isTrigger": True, "radius": 1.1}},
        {"type": "PowerUp", "fields": {"mats": ["PowerHealth", "PowerShield", "PowerDamage"], "hit": "@PickupBurst",
                                       "shield": "@Shield", "powerUps": kinds}}]}


def hazards():
    write("templates/hazards/Barrel.json", {"layer": "Obstacle", "components": [
        renderer("Cylinder", [1.4, 2.0, 1.4], "BarrelRed", center=[0, 1.0, 0]),
        {"type": "BoxCollider", "fields": {"size": [1.4, 2.0, 1.4], "center": [0, 1.0, 0]}},
        {"type": "ExplodingBarrel", "fields": {"DamagingSphere": "@BarrelBlast", "mask": ["Player", "Enemy"]}}]})
    # A moving (kinematic) body: two bodies that never move never meet, and turrets, mortars and the
    # boss never move.
    write("templates/hazards/BarrelBlast.json", {"tag": "Barrel", "layer": "Hazard", "components": [
        {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
        {"type": "SphereCollider", "fields": {"isTrigger": True, "radius": 4.0}},
        {"type": "DestroyObject"}]})
    write("templates/hazards/BreakableWall.json", {"layer": "Obstacle", "components": [
        renderer("Box", [TILE, 2.6, TILE], "CrackedWall", center=[0, 1.3, 0]),
        {"type": "BoxCollider", "fields": {"size": [TILE, 2.6, TILE], "center": [0, 1.3, 0]}},
        {"type": "BreakableWall", "fields": {"damage": 1}}]})


def templates():
    write("templates/enemies/EnemyTank.json", enemy_tank("gun"))
    write("templates/enemies/EnemyTwinTank.json", enemy_tank("twin"))
    write("templates/enemies/EnemyRammer.json", enemy_tank("ram"))
    write("templates/enemies/TripleTurret.json", triple_turret())
    write("templates/enemies/Mortar.json", mortar())
    write("templates/enemies/BossTurret.json", boss_turret(10))
    write("templates/enemies/EnemyShell.json", enemy_shell("EnemyShell", 14, 4))
    write("templates/enemies/EnemyShellShort.json", enemy_shell("EnemyShellShort", 12, 2.5))
    write("templates/enemies/EnemyLobShell.json", lob_shell())
    # The draw never picks a list's last entry: the fourth is there so that all three kinds drop.
    write("templates/pickups/PowerUpRandom.json", power_up(["Health", "Shield", "Damage", "Health"]))
    write("templates/pickups/PowerUpHealth.json", power_up(["Health"]))
    write("templates/pickups/PowerUpShield.json", power_up(["Shield"]))
    write("templates/pickups/PowerUpDamage.json", power_up(["Damage"]))
    write("templates/pickups/PickupBurst.json", burst([0.6, 1, 0.7, 1], count=24, life=0.5, speed=3, size=0.3))
    write("templates/pickups/Shield.json", {"components": [
        renderer("Sphere", [4.2, 4.2, 4.2], "ShieldBubble", center=[0, 0.4, 0]),
        {"type": "shieldeffect", "fields": {"lifetime": 8}}]})
    hazards()


# ---------------------------------------------------------------- levels

# One row per regular level: map size in tiles, then the enemies by kind, then the scenery, then the
# enemy tuning (tank speed, sight range, patrol range) and the pick-ups placed by hand.
#   g gun tanks, t twin-gun tanks, r rammers, 3 triple shooters, m mortars, B boss (its health)
#   X barrels, W breakable walls, L lava pools, # wall pieces, h/s/d placed pick-ups
LEVELS = [
    # zone 1: the open field. Gun tanks only, then barrels, rammers, walls that break, lava.
    dict(size=20, g=2, speed=3.0, sight=18, patrol=10, walls=3, h=0),
    dict(size=20, g=3, speed=3.0, sight=18, patrol=10, walls=4, X=1, h=1),
    dict(size=20, g=2, r=1, speed=3.2, sight=18, patrol=10, walls=4, X=2, h=1),
    dict(size=20, g=3, r=1, speed=3.2, sight=18, patrol=11, walls=5, X=2, W=2, h=1),
    dict(size=20, g=3, r=1, speed=3.4, sight=19, patrol=11, walls=5, X=3, W=3, h=1),
    dict(size=20, g=4, r=1, speed=3.4, sight=19, patrol=11, walls=6, X=3, W=3, h=1, s=1),
    dict(size=20, g=3, r=2, speed=3.5, sight=19, patrol=12, walls=6, X=2, W=3, L=1, h=1),
    dict(size=20, g=3, t=1, r=1, speed=3.6, sight=20, patrol=12, walls=6, X=3, W=4, L=1, h=1, s=1),
    dict(size=20, g=3, t=1, r=2, speed=3.7, sight=20, patrol=12, walls=7, X=3, W=4, L=2, h=1),
    dict(size=20, g=3, t=2, r=1, speed=3.8, sight=20, patrol=12, walls=7, X=4, W=4, L=2, h=1, s=1),
    # zone 2: the fortified yard. Triple shooters guard the far side, mortars from level 14.
    dict(size=24, g=3, t=1, r=1, **{"3": 1}, speed=3.8, sight=20, patrol=12, walls=8, X=4, W=4, L=1, h=1),
    dict(size=24, g=3, t=2, r=1, **{"3": 1}, speed=3.9, sight=21, patrol=12, walls=8, X=4, W=5, L=2, h=1),
    dict(size=24, g=3, t=2, r=2, **{"3": 1}, speed=4.0, sight=21, patrol=13, walls=9, X=5, W=5, L=2, h=1, s=1),
    dict(size=24, g=3, t=2, r=1, **{"3": 1}, m=1, speed=4.0, sight=21, patrol=13, walls=9, X=5, W=5, L=2, h=1),
    dict(size=24, g=2, t=3, r=1, **{"3": 2}, m=1, speed=4.1, sight=22, patrol=13, walls=9, X=5, W=6, L=2, h=1, d=1),
    dict(size=24, g=3, t=3, r=1, **{"3": 1}, m=2, speed=4.2, sight=22, patrol=13, walls=10, X=5, W=6, L=3, h=1, s=1),
    dict(size=24, g=3, t=3, r=2, **{"3": 2}, m=1, speed=4.2, sight=22, patrol=14, walls=10, X=6, W=6, L=3, h=1),
    dict(size=24, g=2, t=4, r=2, **{"3": 2}, m=1, speed=4.3, sight=23, patrol=14, walls=10, X=6, W=6, L=3, h=1, d=1),
    dict(size=24, g=3, t=4, r=1, **{"3": 2}, m=2, speed=4.4, sight=23, patrol=14, walls=11, X=6, W=7, L=3, h=1, s=1),
    dict(size=24, g=3, t=4, r=2, **{"3": 2}, m=2, speed=4.5, sight=23, patrol=14, walls=11, X=6, W=7, L=3, h=1, s=1),
    # zone 3: the stronghold. Everything at once, boss turrets on levels 25 and 30, less help.
    dict(size=28, g=3, t=4, r=2, **{"3": 2}, m=2, speed=4.5, sight=24, patrol=14, walls=12, X=7, W=7, L=3, h=1),
    dict(size=28, g=3, t=5, r=2, **{"3": 2}, m=2, speed=4.6, sight=24, patrol=15, walls=12, X=7, W=8, L=4, h=1),
    dict(size=28, g=2, t=5, r=3, **{"3": 3}, m=2, speed=4.7, sight=24, patrol=15, walls=13, X=7, W=8, L=4, h=1, s=1),
    dict(size=28, g=3, t=5, r=2, **{"3": 3}, m=3, speed=4.8, sight=25, patrol=15, walls=13, X=8, W=8, L=4, h=1),
    dict(size=28, g=2, t=4, r=2, **{"3": 2}, m=2, B=8, speed=4.8, sight=25, patrol=15, walls=12, X=8, W=8, L=3, h=2, s=1),
    dict(size=28, g=3, t=6, r=2, **{"3": 3}, m=3, speed=4.9, sight=25, patrol=16, walls=14, X=8, W=9, L=4, h=1),
    dict(size=28, g=3, t=6, r=3, **{"3": 3}, m=3, speed=5.0, sight=26, patrol=16, walls=14, X=8, W=9, L=5, h=1, d=1),
    dict(size=28, g=2, t=7, r=3, **{"3": 3}, m=3, speed=5.0, sight=26, patrol=16, walls=15, X=9, W=9, L=5, h=1),
    dict(size=28, g=3, t=7, r=3, **{"3": 3}, m=4, speed=5.1, sight=26, patrol=16, walls=15, X=9, W=10, L=5, h=1, s=1),
    dict(size=28, g=2, t=6, r=3, **{"3": 3}, m=3, B=12, speed=5.2, sight=27, patrol=16, walls=14, X=9, W=10, L=5, h=2, s=1),
]

CHALLENGES = [
    # A barrel yard: most enemies stand next to a barrel.
    dict(size=24, g=3, t=2, r=1, **{"3": 2}, speed=4.0, sight=22, patrol=12, walls=6, X=12, W=4, L=0, h=1, s=1,
         reward=1000),
    # Lava fields with mortars behind them.
    dict(size=24, g=2, t=3, r=2, **{"3": 1}, m=2, speed=4.4, sight=23, patrol=14, walls=8, X=6, W=6, L=6, h=2,
         reward=1500),
]

# Hand-made maps, by level index; they replace the drawn map. Level 1 teaches the basics: two gun
# tanks across an open field, a few crates to hide behind.
MAPS = {
    0: [
        "....................",
        "....................",
        "....................",
        ".......g............",
        "....................",
        "..............g.....",
        "....................",
        "....##..............",
        "....................",
        "............###.....",
        "....................",
        "....................",
        "..##................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        ".........P..........",
        "....................",
    ],
}

ENEMY_KINDS = {"g": "EnemyTank", "t": "EnemyTwinTank", "r": "EnemyRammer", "3": "TripleTurret", "m": "Mortar",
               "B": "BossTurret"}
PICKUPS = {"h": "PowerUpHealth", "s": "PowerUpShield", "d": "PowerUpDamage"}
BLOCKING = set("#WX3mB")


def spawn_tile(size):
    return size - 2, size // 2 - 1  # row, column


def draw_map(spec, seed):
    """A map for a row of LEVELS: walls in short runs, hazards and enemies spread over the field,
    the player's corner kept clear. Every free tile stays reachable from the start."""
    rng = random.Random(seed)
    n = spec["size"]
    grid = [["." for _ in range(n)] for _ in range(n)]
    sr, sc = spawn_tile(n)
    grid[sr][sc] = "P"

    def free(r, c, margin=0):
        for rr in range(r - margin, r + margin + 1):
            for cc in range(c - margin, c + margin + 1):
                if not (0 <= rr < n and 0 <= cc < n) or grid[rr][cc] != ".":
                    return False
        return True

    def clear_of_blocks(r, c):
        # Tanks are a little wider than one tile: two blocking tiles never leave a one-tile gap
        # between them or against the arena's edge.
        if not (2 <= r < n - 2 and 2 <= c < n - 2):
            return False
        for rr in range(r - 2, r + 3):
            for cc in range(c - 2, c + 3):
                if 0 <= rr < n and 0 <= cc < n and grid[rr][cc] in BLOCKING:
                    return False
        return True

    def near_spawn(r, c, d):
        return abs(r - sr) + abs(c - sc) < d

    def place(ch, count, rows, margin, keep_away):
        placed = 0
        for _ in range(count * 200):
            if placed == count:
                break
            r, c = rng.randrange(rows[0], rows[1]), rng.randrange(1, n - 1)
            if near_spawn(r, c, keep_away) or not free(r, c, margin):
                continue
            if ch in BLOCKING and not clear_of_blocks(r, c):
                continue
            grid[r][c] = ch
            placed += 1
        return placed

    # Wall runs of two to four tiles, with a tile of floor around each so tanks can pass between.
    for _ in range(spec.get("walls", 0)):
        for _ in range(200):
            length = rng.randint(2, 4)
            horizontal = rng.random() < 0.5
            r, c = rng.randrange(1, n - 2), rng.randrange(1, n - 2)
            cells = [(r, c + k) if horizontal else (r + k, c) for k in range(length)]
            if any(near_spawn(rr, cc, 5) or not free(rr, cc, 1) or not clear_of_blocks(rr, cc) for rr, cc in cells):
                continue
            for rr, cc in cells:
                grid[rr][cc] = "#"
            break
    # Lava pools: two by three tiles, never on the start.
    for _ in range(spec.get("L", 0)):
        for _ in range(200):
            h, w = rng.choice([(2, 3), (3, 2), (2, 2), (3, 3)])
            r, c = rng.randrange(2, n - 2 - h), rng.randrange(1, n - 1 - w)
            cells = [(r + i, c + j) for i in range(h) for j in range(w)]
            if any(near_spawn(rr, cc, 6) or not free(rr, cc, 1) for rr, cc in cells):
                continue
            for rr, cc in cells:
                grid[rr][cc] = "L"
            break
    place("W", spec.get("W", 0), (2, n - 4), 1, 5)
    # Static guns on the far half, tanks anywhere beyond the start's surroundings.
    if spec.get("B"):
        grid[2][n // 2] = "B"
        for rr in range(1, 4):
            for cc in range(n // 2 - 1, n // 2 + 2):
                if grid[rr][cc] != "B":
                    grid[rr][cc] = "."
    place("3", spec.get("3", 0), (1, n // 2), 1, 10)
    # Mortars belong to the far third; where walls and guns left it no room, the far half takes them.
    mortars = spec.get("m", 0)
    mortars -= place("m", mortars, (1, n // 3), 1, 10)
    if mortars:
        place("m", mortars, (1, n // 2), 1, 10)
    for ch in "gtr":
        place(ch, spec.get(ch, 0), (1, n - 6), 1, 8)
    place("X", spec.get("X", 0), (1, n - 3), 1, 4)
    for ch in "hsd":
        place(ch, spec.get(ch, 0), (2, n - 2), 0, 3)
    return ["".join(row) for row in grid]


def check_map(rows, where):
    """Every enemy must be reachable (tanks) or within reach of a free tile (static guns), and the
    start must exist: a level that cannot be won is a content error."""
    n = len(rows)
    assert all(len(r) == n for r in rows), where + ": the map is not square"
    start = [(r, c) for r in range(n) for c in range(n) if rows[r][c] == "P"]
    assert len(start) == 1, where + ": the map needs exactly one P"
    seen = {start[0]}
    todo = deque(start)
    while todo:
        r, c = todo.popleft()
        for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            rr, cc = r + dr, c + dc
            if 0 <= rr < n and 0 <= cc < n and (rr, cc) not in seen and rows[rr][cc] not in BLOCKING:
                seen.add((rr, cc))
                todo.append((rr, cc))
    for r in range(n):
        for c in range(n):
            ch = rows[r][c]
            if ch in "gtr" and (r, c) not in seen:
                raise SystemExit("%s: the %s at row %d, column %d cannot be reached" % (where, ch, r, c))
            if ch in "3mB" and not any((r + dr, c + dc) in seen for dr in (-1, 0, 1) for dc in (-1, 0, 1)):
                raise SystemExit("%s: the %s at row %d, column %d is walled in" % (where, ch, r, c))
            if ch not in ".#WXLPgtr3mBhsd":
                raise SystemExit("%s: unknown tile '%s'" % (where, ch))


# No enemy stands closer than this to the player's start: together with the two seconds the enemies
# hold at the start of a level, a player who has not moved yet is out of harm's way.
SPAWN_CLEARANCE = 12.0


def check_spawn_clearance(rows, where):
    n = len(rows)
    sx, sz = next(tile_pos(rows, r, c) for r in range(n) for c in range(n) if rows[r][c] == "P")
    for r in range(n):
        for c in range(n):
            if rows[r][c] in ENEMY_KINDS:
                x, z = tile_pos(rows, r, c)
                d = math.hypot(x - sx, z - sz)
                if d < SPAWN_CLEARANCE:
                    raise SystemExit("%s: the %s at row %d, column %d stands %.1f units from the start (at least %.0f)"
                                     % (where, rows[r][c], r, c, d, SPAWN_CLEARANCE))


def tile_pos(rows, r, c):
    n = len(rows)
    half = n * TILE / 2
    return (c + 0.5) * TILE - half, half - (r + 0.5) * TILE


def runs(rows, ch):
    """Horizontal runs of `ch`, merged into rectangles down the rows (fewer objects, one lava pool
    as one stay)."""
    n = len(rows)
    rects = []
    open_rects = {}
    for r in range(n):
        row_runs = []
        c = 0
        while c < n:
            if rows[r][c] == ch:
                s = c
                while c < n and rows[r][c] == ch:
                    c += 1
                row_runs.append((s, c))
            else:
                c += 1
        next_open = {}
        for run in row_runs:
            if run in open_rects:
                r0 = open_rects.pop(run)
                next_open[run] = r0
            else:
                next_open[run] = r
        for run, r0 in open_rects.items():
            rects.append((r0, r, run[0], run[1]))
        open_rects = next_open
    for run, r0 in open_rects.items():
        rects.append((r0, n, run[0], run[1]))
    return rects


def rect_center(rows, r0, r1, c0, c1):
    x0, z0 = tile_pos(rows, r0, c0)
    x1, z1 = tile_pos(rows, r1 - 1, c1 - 1)
    return (x0 + x1) / 2, (z0 + z1) / 2, (c1 - c0) * TILE, (r1 - r0) * TILE


def enemy_overrides(ch, spec):
    if ch in "gtr":
        return {"EnemyTankScript": {"sightRange": spec["sight"], "walkPointRange": spec["patrol"]},
                "NavMeshAgent": {"speed": spec["speed"]}}
    if ch == "B":
        return {"DecreaseHealth": {"MaxHealth": spec["B"]}}
    return None


def counters(rows, spec, index, challenge):
    health = {"g": 1, "t": 1, "r": 1, "3": 1, "m": 1, "B": spec.get("B", 0)}
    enemies = sum(row.count(ch) for row in rows for ch in ENEMY_KINDS)
    # Shells needed with the starting turret (0.5 a shell), times a margin for misses that shrinks
    # from four at level 1 to under two at level 30.
    needed = sum(math.ceil(health[ch] / 0.5) * row.count(ch) for row in rows for ch in health)
    margin = 2.5 if challenge else 4.0 - 2.2 * index / 29
    bullets = math.ceil(needed * margin) + 6
    reward = spec["reward"] if challenge else 100 + 25 * index + (200 if spec.get("B") else 0)
    return {"Alive": enemies, "TotalBullets": bullets, "LevelReward": reward}


def arena(rows, spec, index, challenge=False):
    n = len(rows)
    size = n * TILE
    half = size / 2
    wall_h = 3.0

    def wall(name, pos, sz, material="Wall"):
        return {"name": name, "layer": "Obstacle", "position": r3(pos), "components": [
            renderer("Box", sz, material), {"type": "BoxCollider", "fields": {"size": r3(sz)}}]}

    children = [
        {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
            renderer("Box", [size, 1, size], "Ground", shadows=False),
            {"type": "BoxCollider", "fields": {"size": [size, 1, size]}}]},
        wall("WallNorth", [0, 1.5, half + 0.5], [size + 2, wall_h, 1]),
        wall("WallSouth", [0, 1.5, -half - 0.5], [size + 2, wall_h, 1]),
        wall("WallEast", [half + 0.5, 1.5, 0], [1, wall_h, size]),
        wall("WallWest", [-half - 0.5, 1.5, 0], [1, wall_h, size]),
    ]
    for i, (r0, r1, c0, c1) in enumerate(runs(rows, "#")):
        x, z, w, d = rect_center(rows, r0, r1, c0, c1)
        children.append(wall("Crate%d" % (i + 1), [x, 1.25, z], [w, 2.5, d]))
    for i, (r0, r1, c0, c1) in enumerate(runs(rows, "L")):
        x, z, w, d = rect_center(rows, r0, r1, c0, c1)
        # A volume from the floor up through the tanks' bodies: touching it is driving over it.
        children.append({"name": "Lava%d" % (i + 1), "tag": "Lava", "layer": "Hazard", "position": r3([x, 0, z]),
                         "components": [
                             renderer("Box", [w, 0.06, d], "LavaGlow", center=[0, 0.03, 0]),
                             {"type": "BoxCollider", "fields": {"isTrigger": True, "size": r3([w, 1.6, d]),
                                                                "center": [0, 0.8, 0]}},
                             {"type": "LavaDamage", "fields": {"lavaDamageInBetweenTime": 1.0}}]})
    counts = {}
    for r in range(n):
        for c in range(n):
            ch = rows[r][c]
            x, z = tile_pos(rows, r, c)
            if ch in ENEMY_KINDS:
                kind = ENEMY_KINDS[ch]
                counts[kind] = counts.get(kind, 0) + 1
                y = HULL_Y if ch in "gtr" else 0
                facing = 180  # toward the player's edge
                node = {"template": kind, "name": "%s%d" % (kind, counts[kind]), "position": r3([x, y, z]),
                        "rotation": [0, facing, 0]}
                o = enemy_overrides(ch, spec)
                if o:
                    node["fields"] = o
                children.append(node)
            elif ch == "X":
                counts["Barrel"] = counts.get("Barrel", 0) + 1
                children.append({"template": "Barrel", "name": "Barrel%d" % counts["Barrel"],
                                 "position": r3([x, 0, z])})
            elif ch == "W":
                counts["BreakableWall"] = counts.get("BreakableWall", 0) + 1
                children.append({"template": "BreakableWall", "name": "BreakableWall%d" % counts["BreakableWall"],
                                 "position": r3([x, 0, z])})
            elif ch in PICKUPS:
                kind = PICKUPS[ch]
                counts[kind] = counts.get(kind, 0) + 1
                children.append({"template": kind, "name": "%s%d" % (kind, counts[kind]),
                                 "position": r3([x, 1.2, z])})
    children.append({"template": "Surroundings%d" % round(size), "name": "Surroundings"})
    return {"components": [{"type": "LevelStats", "fields": counters(rows, spec, index, challenge)}],
            "children": children}


def surroundings(size, seed):
    """Open country beyond the walls of an arena `size` metres across, out to where the fog takes it:
    ground with rocks, shrubs and pines scattered over it (seeded). Only drawn: nothing here has a
    collider or meets the game. Only the pines cast shadows: low rounded things hardly show one,
    and each caster costs a draw's vertices again."""
    rng = random.Random(seed)
    half = size / 2 + 1
    props = [{"name": "Terrain", "position": [0, -0.02, 0], "components": [
        renderer("Plane", [1200, 1, 1200], "Terrain", shadows=False)]}]
    placed = 0
    while placed < 90:
        # Denser near the walls, where the camera looks past them.
        x, z = rng.uniform(-half - 45, half + 45), rng.uniform(-half - 30, half + 60)
        if max(abs(x), abs(z)) < half + 2.5:
            continue
        placed += 1
        kind = rng.random()
        turn = [0, round(rng.uniform(0, 360), 1), 0]
        if kind < 0.4:
            w = rng.uniform(0.8, 2.4)
            node = {"name": "Rock%d" % placed, "position": r3([x, 0, z]), "rotation": turn, "components": [
                renderer("Sphere", [w * 1.3, w * 0.7, w], "Rock", center=[0, w * 0.15, 0], shadows=False)]}
        elif kind < 0.75:
            w = rng.uniform(1.0, 2.2)
            node = {"name": "Shrub%d" % placed, "position": r3([x, 0, z]), "rotation": turn, "components": [
                renderer("Sphere", [w, w * 0.8, w], "Shrub", center=[0, w * 0.3, 0], shadows=False)]}
        else:
            h = rng.uniform(3.5, 6.5)
            node = {"name": "Pine%d" % placed, "position": r3([x, 0, z]), "rotation": turn, "components": [
                renderer("Cylinder", [0.35, h * 0.35, 0.35], "Trunk", center=[0, h * 0.175, 0])],
                "children": [{"name": "Crown", "position": r3([0, h * 0.62, 0]), "components": [
                    renderer("Cone", [h * 0.42, h * 0.75, h * 0.42], "Pine")]}]}
        props.append(node)
    return {"children": props}


def spawn_point(rows):
    for r, row in enumerate(rows):
        if "P" in row:
            x, z = tile_pos(rows, r, row.index("P"))
            return r3([x, HULL_Y, z])
    raise SystemExit("no player start")


EFFECT_FIELDS = ["HitExplosion", "DeathExploision", "SpecialExplosion", "EnemyHit", "ClickParticle",
                 "DestroyExplosion", "BarrelExplosion", "ShootFlash", "Flash"]


def vfx_fields():
    # The effect templates come with the tank content; wire those that exist.
    folder = os.path.join(ROOT, "templates", "effects")
    present = set(os.path.splitext(f)[0] for f in os.listdir(folder)) if os.path.isdir(folder) else set()
    return {name: "@" + name for name in EFFECT_FIELDS if name in present}


# The player's camera looks down at CAMERA_PITCH degrees from CAMERA_DISTANCE metres away from the
# tank's camera target, which it shows CAMERA_TANK_AT of the screen's height up from the bottom:
# about 50 m of arena ahead of the tank, some 6 m behind it, and every enemy within 28 m of the tank
# (as far as the farthest-sighted tanks see) below the top tenth of the screen, where the HUD's
# band lies.
CAMERA_PITCH = 46
CAMERA_DISTANCE = 23
CAMERA_FOV = 55
CAMERA_TANK_AT = 0.32

SKY = {"skyColor": [0.35, 0.58, 0.9], "horizonColor": [0.8, 0.87, 0.93], "groundColor": [0.5, 0.58, 0.4],
       "fogStart": 50, "fogEnd": 260, "fogMax": 0.85}


def player_camera():
    """The virtual camera's follow offset and look-at offset (world space, from the target)."""
    half = math.radians(CAMERA_FOV / 2)
    below_axis = math.atan((1 - 2 * CAMERA_TANK_AT) * math.tan(half))
    to_target = math.radians(CAMERA_PITCH) + below_axis
    up, back = CAMERA_DISTANCE * math.sin(to_target), CAMERA_DISTANCE * math.cos(to_target)
    ahead = up / math.tan(math.radians(CAMERA_PITCH)) - back
    return r3([0, up, -back]), r3([0, 0, ahead])


def level_scene(name, arenas):
    follow, ahead = player_camera()
    records, spawns = [], []
    for i, (arena_name, spawn) in enumerate(arenas):
        spawns.append({"name": "Spawn%d" % (i + 1), "position": spawn})
        records.append({"levelPrefeb": "@" + arena_name, "playerSpawnPoint": "SpawnPoints/Spawn%d" % (i + 1)})
    vfx = {"type": "VFXmanager"}
    fields = vfx_fields()
    if fields:
        vfx["fields"] = fields
    return {"name": name, "objects": [
        {"name": "GameManager", "components": [
            {"type": "ZuvTankGameManager", "fields": {"tankCreator": "GameManager", "levelDatas": records,
                                                      "playerCam": "PlayerCam", "playerCameraShake": "PlayerCam"}},
            {"type": "TankCreator", "fields": {
                "Hull": ["@Hull%d" % n for n in range(1, 6)],
                "Turret": ["@Turret%d" % n for n in range(1, 6)],
                "TankColor": [paint_name(m, c) for m in range(1, 6) for c in range(1, 5)]}},
        ]},
        {"name": "SpawnPoints", "children": spawns},
        {"name": "VFX", "components": [vfx]},
        {"name": "Main Camera", "tag": "MainCamera", "position": follow, "rotation": [CAMERA_PITCH, 0, 0],
         "components": [{"type": "Camera", "fields": {"fieldOfView": CAMERA_FOV, "nearClip": 0.5, "farClip": 400,
                                                      "clearColor": SKY["horizonColor"]}}]},
        {"name": "PlayerCam", "rotation": [CAMERA_PITCH, 0, 0], "components": [
            {"type": "VirtualCamera", "fields": {"priority": 10, "followOffset": follow, "lookAtOffset": ahead,
                                                 "fieldOfView": CAMERA_FOV}},
            {"type": "KamorShake"}]},
        # Late morning from the front left: lit faces towards the camera, shadows falling right.
        {"name": "Sun", "rotation": [50, 55, 0], "components": [
            {"type": "Light", "fields": {"color": [1.0, 0.96, 0.88], "intensity": 1.4,
                                         "ambientColor": [0.7, 0.8, 0.95], "ambientGroundColor": [0.5, 0.47, 0.38],
                                         "ambientIntensity": 0.5, "shadows": True, "shadowDistance": 90}}]},
        {"name": "Sky", "components": [{"type": "Environment", "fields": SKY}]},
        {"template": "GameplayTutorial"},
    ]}


def level_map(i):
    return MAPS.get(i) or draw_map(LEVELS[i], 1000 + i)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--print":
        i = int(sys.argv[2])
        print("\n".join('    "%s",' % row for row in level_map(i)))
        return
    templates()
    write("assets/arena.json", {"material": MATERIALS})
    for size in sorted(set(spec["size"] for spec in LEVELS + CHALLENGES)):
        write("templates/arenas/Surroundings%d.json" % round(size * TILE), surroundings(size * TILE, 7000 + size))
    regular = []
    for i in range(30):
        rows = level_map(i)
        check_map(rows, "level %d" % (i + 1))
        check_spawn_clearance(rows, "level %d" % (i + 1))
        write("templates/arenas/Arena%d.json" % (i + 1), arena(rows, LEVELS[i], i))
        regular.append(("Arena%d" % (i + 1), spawn_point(rows)))
    challenge = []
    for i, spec in enumerate(CHALLENGES):
        rows = draw_map(spec, 5000 + i)
        check_map(rows, "challenge %d" % (i + 1))
        check_spawn_clearance(rows, "challenge %d" % (i + 1))
        write("templates/arenas/ChallengeArena%d.json" % (i + 1), arena(rows, spec, i, challenge=True))
        challenge.append(("ChallengeArena%d" % (i + 1), spawn_point(rows)))
    write("scenes/RealGamePlay.json", level_scene("RealGamePlay", regular))
    write("scenes/DailyBonus.json", level_scene("DailyBonus", challenge))
    print("content written")


main()
