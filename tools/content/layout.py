"""Helpers the screen generators share: writing content files and the UI building blocks
(RectTransform, objects, images, texts). Layout is in pixels of a 1920 x 1080 reference screen;
anchors are 0..1 of the parent."""

import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content")


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def rect(anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), stretch=False, pivot=(0.5, 0.5)):
    if stretch:
        return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0],
                                                      "pivot": [0.5, 0.5]}}
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                 "sizeDelta": list(size), "pivot": list(pivot)}}


def node(name, anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), stretch=False, components=(), children=(),
         active=True, pivot=(0.5, 0.5)):
    n = {"name": name, "components": [rect(anchor, size, pos, stretch, pivot)] + list(components)}
    if pos != (0, 0):
        n["position"] = [pos[0], pos[1], 0]
    if children:
        n["children"] = list(children)
    if not active:
        n["active"] = False
    return n


def image(sprite=None, color=(1, 1, 1, 1), raycast=True, filled=None):
    f = {"color": list(color), "raycastTarget": raycast}
    if sprite:
        f["sprite"] = sprite
    if filled:
        f["type"] = "Filled"
        f["fillMethod"] = filled
    return {"type": "Image", "fields": f}


def text(s, size=36, color=(1, 1, 1, 1), align="MiddleCenter", bold=False):
    return {"type": "Text", "fields": {"text": s, "fontSize": size, "color": list(color), "alignment": align,
                                        "bold": bold, "raycastTarget": False}}
