#!/usr/bin/env python3
"""Writes the level content: the arenas of the thirty regular and two challenge levels and the two
level scenes with their level records and spawn points. Run from the repository root after changing
the tables below; the output is committed like any other content."""

import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content")


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def paint_name(model, colour):
    return "Paint%d_%d" % (model, colour)


# Levels: three zones of ten, getting bigger and harder. The enemies themselves are placed by the
# arena layouts; here each level gets its counters.
def level_numbers(i):
    zone = i // 10
    enemies = 2 + i // 2 + zone
    return {"Alive": enemies, "TotalBullets": enemies * 8 + 12 - zone * 2, "LevelReward": 100 + 25 * i}


def arena(size, stats):
    half = size / 2
    wall = lambda name, pos, sz: {"name": name, "layer": "Obstacle", "position": pos, "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "Box", "size": sz, "material": "Wall"}},
        {"type": "BoxCollider", "fields": {"size": sz}}]}
    return {
        "components": [{"type": "LevelStats", "fields": stats}],
        "children": [
            {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
                {"type": "MeshRenderer", "fields": {"mesh": "Box", "size": [size, 1, size], "material": "Ground"}},
                {"type": "BoxCollider", "fields": {"size": [size, 1, size]}}]},
            wall("WallNorth", [0, 1.5, half + 0.5], [size + 2, 3, 1]),
            wall("WallSouth", [0, 1.5, -half - 0.5], [size + 2, 3, 1]),
            wall("WallEast", [half + 0.5, 1.5, 0], [1, 3, size]),
            wall("WallWest", [-half - 0.5, 1.5, 0], [1, 3, size]),
        ],
    }


def level_scene(name, arenas):
    records, spawns = [], []
    for i, (arena_name, size) in enumerate(arenas):
        spawns.append({"name": "Spawn%d" % (i + 1), "position": [0, 0.85, -size / 2 + 6]})
        records.append({"levelPrefeb": "@" + arena_name, "playerSpawnPoint": "SpawnPoints/Spawn%d" % (i + 1)})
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
        {"name": "VFX", "components": [{"type": "VFXmanager"}]},
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 16, -14], "rotation": [50, 0, 0],
         "components": [{"type": "Camera", "fields": {"fieldOfView": 55}}]},
        {"name": "PlayerCam", "rotation": [50, 0, 0], "components": [
            {"type": "VirtualCamera", "fields": {"priority": 10, "followOffset": [0, 16, -12], "fieldOfView": 55}},
            {"type": "KamorShake"}]},
        {"name": "Sun", "rotation": [50, -30, 0], "components": [
            {"type": "Light", "fields": {"intensity": 1.0, "ambientIntensity": 0.45, "shadows": True}}]},
    ]}


regular = []
for i in range(30):
    size = 50 + 10 * (i // 10)
    write("templates/arenas/Arena%d.json" % (i + 1), arena(size, level_numbers(i)))
    regular.append(("Arena%d" % (i + 1), size))
challenge = []
for i in range(2):
    size = 60
    stats = {"Alive": 6 + 2 * i, "TotalBullets": 70 + 10 * i, "LevelReward": 1000 + 500 * i}
    write("templates/arenas/ChallengeArena%d.json" % (i + 1), arena(size, stats))
    challenge.append(("ChallengeArena%d" % (i + 1), size))
write("scenes/RealGamePlay.json", level_scene("RealGamePlay", regular))
write("scenes/DailyBonus.json", level_scene("DailyBonus", challenge))
print("content written")
