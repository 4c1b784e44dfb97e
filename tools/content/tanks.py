#!/usr/bin/env python3
"""Writes the tank content: the paint table (twenty paints, four per model), the five hulls and the
five turrets. Run from the repository root after changing the tables below; the output is committed
like any other content."""

import json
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
    "Wall": {"color": [0.55, 0.52, 0.48, 1]},
    "Track": {"color": [0.12, 0.12, 0.12, 1], "texture": "tracks", "mainTextureScale": [1, 4]},
    "Barrel": {"color": [0.15, 0.15, 0.15, 1]},
    "Dark": {"color": [0.1, 0.1, 0.1, 1]},
})
write("assets/paints.json", {"material": materials})

# Hulls: size grows with the model; model 5 is the big tank.
HULLS = {
    1: {"size": [1.8, 0.7, 2.6], "speed": 5.0},
    2: {"size": [2.0, 0.75, 2.8], "speed": 5.5},
    3: {"size": [2.1, 0.8, 3.0], "speed": 6.0},
    4: {"size": [2.2, 0.85, 3.1], "speed": 6.5},
    5: {"size": [2.8, 1.0, 3.8], "speed": 7.0},
}


def hull(n):
    sx, sy, sz = HULLS[n]["size"]
    track = {"name": "Tracks", "position": [0, -sy * 0.35, 0], "children": [
        {"name": side, "position": [x, 0, 0], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "Box", "size": [0.45, sy * 0.8, sz * 1.04],
                                                 "material": "Track"}}]}
        for side, x in (("Left", -sx / 2 - 0.1), ("Right", sx / 2 + 0.1))]}
    return {
        "tag": "Player", "layer": "Player",
        "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "Box", "size": [sx, sy, sz], "material": paint_name(n, 1)}},
            {"type": "Rigidbody", "fields": {"mass": 20, "useGravity": False, "freezeRotation": True}},
            {"type": "BoxCollider", "fields": {"size": [sx + 0.6, sy + 0.4, sz + 0.2]}},
            {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [sx + 0.9, sy + 1.2, sz + 0.5],
                                               "center": [0, 0.3, 0]}},
            {"type": "PlayerStats", "fields": {"playerHeathController": "."}},
            {"type": "PlayerHeathController", "fields": {"PlayerGO": "."}},
        ],
        "children": [
            {"name": "Body", "position": [0, 0.9, 0]},
            {"name": "TurretMount", "position": [0, sy / 2, 0]},
            track,
        ],
    }


# Turrets: model n has n-dependent size; 3 has two barrels, 5 (the big one) three.
BARRELS = {1: [0.0], 2: [0.0], 3: [-0.22, 0.22], 4: [0.0], 5: [-0.35, 0.0, 0.35]}


def turret(n):
    r = 0.55 + 0.07 * n + (0.25 if n == 5 else 0)
    h = 0.45 + 0.05 * n
    length = 1.5 + 0.15 * n
    barrels = []
    for i, x in enumerate(BARRELS[n]):
        barrels.append({"name": "Barrel%d" % (i + 1), "position": [x, h * 0.5, r + length / 2 - 0.1], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "Box", "size": [0.16 + 0.02 * n, 0.16 + 0.02 * n, length],
                                                 "material": "Barrel"}}]})
        barrels.append({"name": "Nozzle" + ("" if i == 0 else str(i)), "position": [x, h * 0.5, r + length]})
    return {
        "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "Cylinder", "size": [r * 2, h, r * 2], "material": paint_name(n, 1)}},
        ],
        "children": barrels,
    }


for n in range(1, 6):
    write("templates/tanks/Hull%d.json" % n, hull(n))
    write("templates/tanks/Turret%d.json" % n, turret(n))
print("tanks written")
