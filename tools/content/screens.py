#!/usr/bin/env python3
"""Writes the screen templates (HUD, loading overlay, settings, result screens, top bar...) from a
few layout helpers, so that every screen shares one look. Layout is in pixels of a 1920 x 1080
reference screen; anchors are 0..1 of the parent. Run from the repository root; output is committed."""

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


def call(component, method, arg=None, target="."):
    c = {"target": target, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def button(name, label, calls, anchor=(0.5, 0.5), size=(360, 110), pos=(0, 0), sprite="Button",
           color=(0.95, 0.62, 0.12, 1), active=True, font=40):
    return node(name, anchor, size, pos, components=[
        image(sprite, color), {"type": "Button", "fields": {"onClick": calls}}],
        children=[node("Label", stretch=True, components=[text(label, font, bold=True)])], active=active)


def canvas(order):
    return {"type": "Canvas", "fields": {"referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5,
                                          "sortingOrder": order}}


def screen(children, components=(), order=10):
    return {"components": [canvas(order), rect(stretch=True)] + list(components), "children": list(children)}


def panel(name, children, size=(1100, 760), pos=(0, 0), active=True, color=(0.08, 0.1, 0.14, 0.94)):
    return node(name, size=size, pos=pos, components=[image("Panel", color)], children=children, active=active)


def dim(name="Dim", alpha=0.6):
    return node(name, stretch=True, components=[image(None, (0, 0, 0, alpha))])


# ---- sprites ------------------------------------------------------------------------------------
write("assets/ui.json", {"sprite": {
    "Panel": {"shape": "RoundedRect", "cornerRadius": 28},
    "Button": {"shape": "RoundedRect", "cornerRadius": 22},
    "Bar": {"shape": "RoundedRect", "cornerRadius": 10},
    "Circle": {"shape": "Circle"},
    "Ring": {"shape": "Ring", "border": 10},
    "Coin": {"shape": "Circle", "color": [1, 0.82, 0.2, 1]},
    "Hand": {"shape": "Icon", "icon": "hand"},
    "SoundOn": {"shape": "Icon", "icon": "sound_on"},
    "SoundOff": {"shape": "Icon", "icon": "sound_off"},
    "MusicOn": {"shape": "Icon", "icon": "music_on"},
    "MusicOff": {"shape": "Icon", "icon": "music_off"},
    "Pause": {"shape": "Icon", "icon": "pause"},
    "Loading1": {"shape": "Icon", "icon": "tank", "color": [0.9, 0.7, 0.3, 1]},
    "Loading2": {"shape": "Icon", "icon": "shell", "color": [0.7, 0.8, 0.9, 1]},
    "Loading3": {"shape": "Icon", "icon": "star", "color": [1.0, 0.85, 0.3, 1]},
    "Loading4": {"shape": "Icon", "icon": "coin", "color": [1.0, 0.82, 0.2, 1]},
}})

ORANGE = (0.95, 0.62, 0.12, 1)
GREEN = (0.25, 0.7, 0.3, 1)
RED = (0.8, 0.22, 0.18, 1)

# ---- HUD ----------------------------------------------------------------------------------------
def stick(name, stick_name, anchor, pos, active=True):
    return node(name, anchor, (300, 300), pos, components=[
        image("Circle", (1, 1, 1, 0.18)),
        {"type": "VirtualJoystick", "fields": {"stickName": stick_name, "knob": name + "/Knob", "radius": 120,
                                               "heldScale": 1.25}}],
        children=[node("Knob", size=(140, 140), components=[image("Circle", (1, 1, 1, 0.55), raycast=False)])],
        active=active)


def hint(name, anchor, pos):
    return node(name, anchor, (140, 140), pos, components=[image("Hand", (1, 1, 1, 0.9), raycast=False)], active=False)


hud_refs = {"PlayerHealth": "HealthBar/Fill", "KILLS": "Kills", "Bullets": "Bullets", "Fire": "Fire",
            "Turrent": "Turrent", "Base": "Base", "Basetut": "Basetut", "Turrettut": "Turrettut",
            "Firetut": "Firetut", "SpecialAttackFiller": "Special/Fill", "ShootJoyStickNob": "Turrent/Knob",
            "Leveltxt": "Level"}
write("templates/screens/HUD.json", screen([
    node("TouchControl", stretch=True, components=[
        image(None, (0, 0, 0, 0)),
        {"type": "PointerEvents", "fields": {"onPointerDown": [call("HUDClass", "SetTouchDown")],
                                             "onPointerUp": [call("HUDClass", "UnSetTouchUp")]}}]),
    stick("Base", "move", (0, 0), (250, 250)),
    stick("Turrent", "aim", (1, 0), (-250, 250)),
    node("Fire", (1, 0), (170, 170), (-250, 520), components=[
        image("Circle", (0.9, 0.25, 0.15, 0.85)),
        {"type": "VirtualKey", "fields": {"key": "Space"}},
        {"type": "PointerEvents", "fields": {"onPointerDown": [call("HUDClass", "SetTouchDown")],
                                             "onPointerUp": [call("HUDClass", "UnSetTouchUp")]}}],
        children=[node("Label", stretch=True, components=[text("FIRE", 34, bold=True)])]),
    node("Pause", (1, 1), (110, 110), (-90, -90), components=[
        image("Pause", (1, 1, 1, 0.9)), {"type": "Button", "fields": {"onClick": [call("HUDClass", "PauseButton")]}}]),
    node("HealthBar", (0, 1), (440, 44), (270, -60), components=[image("Bar", (0, 0, 0, 0.55), raycast=False)],
         children=[node("Fill", stretch=True, components=[image("Bar", (0.3, 0.85, 0.35, 1), False, "Horizontal")])]),
    node("Special", (0, 1), (120, 120), (110, -170), components=[image("Circle", (0, 0, 0, 0.5), raycast=False)],
         children=[node("Fill", stretch=True, components=[image("Ring", (1, 0.75, 0.2, 1), False, "Radial360")]),
                   node("Label", stretch=True, components=[text("SP", 32, bold=True)])]),
    node("Level", (0.5, 1), (500, 70), (0, -55), components=[text("LVL 1", 48, bold=True)]),
    node("Kills", (0.5, 1), (500, 50), (-200, -120), components=[text("ENEMIES 0 / 0", 32)]),
    node("Bullets", (0.5, 1), (500, 50), (200, -120), components=[text("Bullets 0 / 0", 32)]),
    hint("Basetut", (0, 0), (330, 330)),
    hint("Turrettut", (1, 0), (-330, 330)),
    hint("Firetut", (1, 0), (-330, 600)),
], components=[{"type": "HUDClass", "fields": hud_refs}], order=0))

# ---- loading overlay ----------------------------------------------------------------------------
write("templates/screens/Loading.json", screen([
    node("Backdrop", stretch=True, components=[image(None, (0.05, 0.06, 0.09, 1))]),
    node("Title", (0.5, 0.6), (1200, 140), components=[text("LOADING", 96, (1, 0.8, 0.3, 1), bold=True)]),
    node("Bar", (0.5, 0.4), (900, 50), components=[image("Bar", (0.2, 0.2, 0.25, 1), raycast=False)],
         children=[node("Fill", stretch=True, components=[image("Bar", ORANGE, False, "Horizontal")])]),
    node("Percent", (0.5, 0.32), (400, 60), components=[text("0%", 44)]),
], components=[{"type": "LevelLoader", "fields": {"slider": "Bar/Fill", "progressText": "Percent"}}], order=100))

# ---- settings -----------------------------------------------------------------------------------
write("templates/screens/Settings.json", screen([
    dim(),
    panel("Panel", [
        node("Title", (0.5, 1), (800, 100), (0, -80), components=[text("SETTINGS", 64, bold=True)]),
        node("Sfx", size=(160, 160), pos=(-170, 20), components=[
            image("SoundOn"), {"type": "Button", "fields": {"onClick": [call("SettingsScript", "SwitchSFX")]}}]),
        node("Bgs", size=(160, 160), pos=(170, 20), components=[
            image("MusicOn"), {"type": "Button", "fields": {"onClick": [call("SettingsScript", "SwitchBGS")]}}]),
        button("Back", "BACK", [call("SettingsScript", "Back")], (0.5, 0), pos=(0, 110)),
    ], size=(900, 640)),
], components=[{"type": "SettingsScript", "fields": {
    "ONPIC": "SoundOn", "OFFPIC": "SoundOff", "ONMPIC": "MusicOn", "OFFMPIC": "MusicOff",
    "SFXImage": "Panel/Sfx", "BGSImage": "Panel/Bgs"}}], order=20))

# ---- level fail ---------------------------------------------------------------------------------
def offer(name, title, count_label):
    return panel(name, [
        node("Title", (0.5, 1), (900, 100), (0, -80), components=[text(title, 60, bold=True)]),
        node("Count", size=(220, 220), pos=(0, 40), components=[image("Circle", (0, 0, 0, 0.5), raycast=False)],
             children=[node("Fill", stretch=True, components=[image("Ring", ORANGE, False, "Radial360")]),
                       node("Seconds", stretch=True, components=[text("10", 90, bold=True)])]),
        button("Watch", count_label, [], (0.5, 0), (480, 120), (0, 110), color=GREEN),
    ], active=False)


fail_children = [
    dim(),
    offer("RevivePanel", "REVIVE?", "WATCH VIDEO"),
    offer("BulletPanel", "OUT OF AMMO!", "GET AMMO"),
    panel("FailPanel", [
        node("Title", (0.5, 1), (900, 120), (0, -90), components=[text("LEVEL FAILED", 72, RED, bold=True)]),
        button("Retry", "RETRY", [], pos=(-260, -40)),
        button("Tanks", "GARAGE", [], pos=(260, -40)),
        button("Menu", "MENU", [], (0.5, 0), pos=(0, 110)),
        node("ChallangeFailText", size=(900, 120), pos=(0, -40), active=False,
             components=[text("Challenge lost. Try again tomorrow!", 44)]),
    ]),
]
write("templates/screens/LevelFailed.json", screen(fail_children, components=[
    {"type": "LevelFailScript", "fields": {"RevivePanel": "RevivePanel", "BulletPanel": "BulletPanel",
                                           "FailPanel": "FailPanel", "RestartButton": "FailPanel/Retry",
                                           "Tanks": "FailPanel/Tanks",
                                           "ChallangeFailText": "FailPanel/ChallangeFailText"}}], order=30))
for offer_name in ("RevivePanel", "BulletPanel"):
    pass

# The countdowns sit on the offer panels (added after writing: the panels need paths first).
data = json.load(open(os.path.join(ROOT, "templates/screens/LevelFailed.json")))
for child in data["children"]:
    if child["name"] in ("RevivePanel", "BulletPanel"):
        child["components"].append({"type": "TimeHandler", "fields": {
            "TimerText": child["name"] + "/Count/Seconds", "CountDownImage": child["name"] + "/Count/Fill",
            "totalduration": 10}})
write("templates/screens/LevelFailed.json", data)

# ---- simple screens that later screens fill in ---------------------------------------------------
def titled(title, order=10):
    return screen([dim(), panel("Panel", [node("Title", (0.5, 1), (1000, 110), (0, -90),
                                               components=[text(title, 64, bold=True)])])], order=order)


write("templates/screens/MainMenu.json", screen([
    node("Backdrop", stretch=True, components=[image(None, (0.09, 0.12, 0.16, 1))]),
    node("Title", (0.5, 0.75), (1400, 200), components=[text("TANK BATTLE", 140, (1, 0.78, 0.25, 1), bold=True)]),
]))
write("templates/screens/LevelSelection.json", titled("SELECT LEVEL"))
write("templates/screens/Shop.json", titled("SHOP", 40))
write("templates/screens/PauseScreen.json", titled("PAUSED", 40))
write("templates/screens/LevelComplete.json", titled("LEVEL COMPLETE", 30))
write("templates/screens/DialogScreen.json", titled("", 50))
write("templates/screens/ExitScreen.json", titled("QUIT THE GAME?"))
# The top bar: the balance and the coin icon rewards fly to. Its strip hangs from the top edge, resting
# 22 pixels below it (the garage puts it back there when it leaves). Nothing on it takes touches.
write("templates/screens/TopBar.json", screen([
    node("Stats", (0.5, 1), (1920, 100), (0, -22), pivot=(0.5, 1),
         components=[image(None, (0, 0, 0, 0.25), raycast=False)],
         children=[node("HeadCoins", (1, 0.5), (70, 70), (-330, 0), components=[image("Coin", raycast=False)]),
                   node("Credits", (1, 0.5), (260, 70), (-160, 0), components=[text("0$", 44, bold=True, align="MiddleLeft")])]),
], components=[{"type": "TopBarScript", "fields": {"CreditsText": "Stats/Credits", "HeadCoins": "Stats/HeadCoins",
                                                   "Stats": "Stats"}}], order=90))
print("screens written")
