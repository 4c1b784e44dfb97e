#!/usr/bin/env python3
"""Writes the screen templates (HUD, loading overlay, settings, result screens, top bar...) from a
few layout helpers, so that every screen shares one look. Layout is in pixels of a 1920 x 1080
reference screen; anchors are 0..1 of the parent. Run from the repository root; output is committed."""

import json
import os

from layout import ROOT, image, node, rect, text, write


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
GOLD = (1, 0.78, 0.25, 1)
BLUE = (0.2, 0.45, 0.85, 1)
GREY = (0.35, 0.38, 0.45, 1)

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
        button("BatterySaver", "BATTERY SAVER: OFF", [call("BatterySaverSwitch", "Switch")], pos=(0, -110),
               size=(560, 80), color=GREY, font=32),
        button("Back", "BACK", [call("SettingsScript", "Back")], (0.5, 0), pos=(0, 110)),
    ], size=(900, 740)),
], components=[{"type": "SettingsScript", "fields": {
    "ONPIC": "SoundOn", "OFFPIC": "SoundOff", "ONMPIC": "MusicOn", "OFFMPIC": "MusicOff",
    "SFXImage": "Panel/Sfx", "BGSImage": "Panel/Bgs"}},
    {"type": "BatterySaverSwitch", "fields": {"label": "Panel/BatterySaver/Label"}}], order=20))

# ---- level fail ---------------------------------------------------------------------------------
def offer(name, title, count_label, method):
    return panel(name, [
        node("Title", (0.5, 1), (900, 100), (0, -80), components=[text(title, 60, bold=True)]),
        node("Count", size=(220, 220), pos=(0, 40), components=[image("Circle", (0, 0, 0, 0.5), raycast=False)],
             children=[node("Fill", stretch=True, components=[image("Ring", ORANGE, False, "Radial360")]),
                       node("Seconds", stretch=True, components=[text("10", 90, bold=True)])]),
        button("Watch", count_label, [call("LevelFailScript", method)], (0.5, 0), (480, 120), (0, 110), color=GREEN),
    ], active=False)


fail_children = [
    dim(),
    offer("RevivePanel", "REVIVE?", "WATCH VIDEO", "OnReviveButtonClick"),
    offer("BulletPanel", "OUT OF AMMO!", "GET AMMO", "OnMoreBulletsButtonClick"),
    panel("FailPanel", [
        node("Title", (0.5, 1), (900, 120), (0, -90), components=[text("LEVEL FAILED", 72, RED, bold=True)]),
        button("Retry", "RETRY", [call("LevelFailScript", "Retry")], pos=(-260, -40), color=GREEN),
        button("Tanks", "GARAGE", [call("LevelFailScript", "TankSelection")], pos=(260, -40), color=BLUE),
        button("Menu", "MENU", [call("LevelFailScript", "Menu")], (0.5, 0), pos=(0, 110), color=GREY),
        node("ChallangeFailText", size=(900, 120), pos=(0, -40), active=False,
             components=[text("Challenge lost. Try again tomorrow!", 44)]),
    ]),
]
write("templates/screens/LevelFailed.json", screen(fail_children, components=[
    {"type": "LevelFailScript", "fields": {"RevivePanel": "RevivePanel", "BulletPanel": "BulletPanel",
                                           "FailPanel": "FailPanel", "RestartButton": "FailPanel/Retry",
                                           "Tanks": "FailPanel/Tanks",
                                           "ChallangeFailText": "FailPanel/ChallangeFailText"}}], order=30))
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


# ---- menu screens -------------------------------------------------------------------------------
# The studio's other games, promoted on the main menu's banner: the store page opened for each is the
# ad settings' promotion address followed by its package identifier.
PROMOTED_APPS = [
    {"title": "ORBIT GARDEN", "tagline": "Grow plants in space", "icon": "star",
     "package": "com.tankbattle.orbitgarden", "color": [0.16, 0.52, 0.5, 1]},
    {"title": "HARBOR HOPPER", "tagline": "Ferry race puzzles", "icon": "play",
     "package": "com.tankbattle.harborhopper", "color": [0.45, 0.3, 0.68, 1]},
    {"title": "GEAR SMITH", "tagline": "Build clockwork robots", "icon": "gear",
     "package": "com.tankbattle.gearsmith", "color": [0.7, 0.36, 0.2, 1]},
]


# Sprites and clips of the menu screens, the menu tank and the level complete screen.
write("assets/menus.json", {
    "sprite": {
        "Crack": {"shape": "Star", "color": [1, 1, 1, 0.85], "border": 6},
        "Star": {"shape": "Icon", "icon": "star", "color": [1, 0.85, 0.3, 1]},
        "Lock": {"shape": "Icon", "icon": "lock", "color": [1, 1, 1, 0.8]},
        "Close": {"shape": "Icon", "icon": "close"},
        "Gear": {"shape": "Icon", "icon": "gear"},
        "PlayIcon": {"shape": "Icon", "icon": "play"},
        "CoinIcon": {"shape": "Icon", "icon": "coin", "color": [1, 0.82, 0.2, 1]},
        "TankIcon": {"shape": "Icon", "icon": "tank", "color": [0.9, 0.75, 0.4, 1]},
        # The cross-promotion banner's pictures: a card per promoted app, its glyph on a disc.
        **{f"Promo{i}": {"shape": "RoundedRect", "cornerRadius": 24, "color": app["color"]}
           for i, app in enumerate(PROMOTED_APPS)},
        **{f"PromoIcon{i}": {"shape": "Icon", "icon": app["icon"]} for i, app in enumerate(PROMOTED_APPS)},
        "LevelLocked": {"shape": "RoundedRect", "cornerRadius": 26, "color": [0.3, 0.32, 0.36, 1]},
        "LevelPlayed": {"shape": "RoundedRect", "cornerRadius": 26, "color": [0.25, 0.62, 0.32, 1]},
        "LevelCurrent": {"shape": "RoundedRect", "cornerRadius": 26, "color": [0.97, 0.6, 0.12, 1]},
        "ZoneMap1": {"shape": "RoundedRect", "cornerRadius": 40, "color": [0.2, 0.33, 0.2, 0.9]},
        "ZoneMap2": {"shape": "RoundedRect", "cornerRadius": 40, "color": [0.42, 0.33, 0.18, 0.9]},
        "ZoneMap3": {"shape": "RoundedRect", "cornerRadius": 40, "color": [0.36, 0.16, 0.14, 0.9]},
    },
    "animation": {
        # The crack grows in and stays up for the clip's length.
        "CrackFade": {"length": 0.8, "tracks": [
            {"path": "Shape", "property": "localScale", "keys": [
                {"time": 0, "value": [0.3, 0.3, 1]}, {"time": 0.12, "value": [1.05, 1.05, 1]},
                {"time": 0.8, "value": [1, 1, 1]}]}]},
        # The menu tank sways its turret and fires once a loop (the event at 1.2 s).
        "MenuTankFire": {"length": 3.0, "loop": True, "tracks": [
            {"path": "Turret", "property": "localEulerAngles", "keys": [
                {"time": 0, "value": [0, -12, 0]}, {"time": 1.2, "value": [0, 0, 0]},
                {"time": 3.0, "value": [0, -12, 0]}]},
            {"path": "Turret/Barrel", "property": "localPosition", "keys": [
                {"time": 0, "value": [0, 0.1, 1.3]}, {"time": 1.2, "value": [0, 0.1, 1.3]},
                {"time": 1.28, "value": [0, 0.1, 0.95]}, {"time": 1.7, "value": [0, 0.1, 1.3]}]}],
            "events": [{"time": 1.2, "method": "EnableParticleOnShoot"}]},
        # The reward pops in.
        "LevelEndEffect1": {"length": 0.6, "tracks": [
            {"path": "Panel/Stars", "property": "localScale", "keys": [
                {"time": 0, "value": [0.2, 0.2, 1]}, {"time": 0.35, "value": [1.15, 1.15, 1]},
                {"time": 0.6, "value": [1, 1, 1]}]},
            {"path": "Panel/Earned", "property": "localScale", "keys": [
                {"time": 0, "value": [0.5, 0.5, 1]}, {"time": 0.45, "value": [1.1, 1.1, 1]},
                {"time": 0.6, "value": [1, 1, 1]}]}]},
    },
})


def label(name, s, anchor=(0.5, 0.5), size=(600, 80), pos=(0, 0), font=40, color=(1, 1, 1, 1), bold=False,
          active=True):
    return node(name, anchor, size, pos, components=[text(s, font, color, bold=bold)], active=active)


def icon_button(name, sprite, calls, anchor, pos, size=(110, 110), caption=None):
    children = [label("Caption", caption, (0.5, 0), (220, 50), (0, -30), 30)] if caption else []
    return node(name, anchor, size, pos, components=[
        image(sprite), {"type": "Button", "fields": {"onClick": calls}}], children=children)


# Main menu: the title and a column of buttons on the left, the menu tank visible on the right, the
# coin button under the top bar's balance, quit in the corner. The crack shows over the tank's aim.
menu_children = [
    node("Shade", (0, 0.5), (760, 1080), (380, 0), components=[image(None, (0.04, 0.05, 0.08, 0.72), raycast=False)]),
    label("Title", "TANK BATTLE", (0, 1), (740, 130), (380, -180), 86, GOLD, bold=True),
    label("Subtitle", "ARENA WARS", (0, 1), (720, 60), (380, -265), 44, (0.85, 0.88, 0.95, 1)),
    button("Play", "PLAY", [call("MainMenu", "PressPlayButton")], (0, 0.5), (540, 150), (380, 110), color=GREEN,
           font=64),
    button("Shop", "COIN SHOP", [call("MainMenu", "Shop")], (0, 0.5), (540, 110), (380, -40), color=ORANGE),
    button("Settings", "SETTINGS", [call("MainMenu", "PressSettingsButton")], (0, 0.5), (250, 100), (245, -175),
           color=BLUE, font=34),
    button("Info", "INFO", [call("MainMenu", "CallInfo")], (0, 0.5), (250, 100), (515, -175), color=BLUE, font=34),
    button("Member", "MEMBER", [call("MainMenu", "OpenMemberDialog")], (0, 0.5), (250, 100), (245, -295),
           color=BLUE, font=34),
    button("Exit", "EXIT", [call("MainMenu", "OnExitButtonClick")], (0, 0.5), (250, 100), (515, -295), color=RED,
           font=34),
    icon_button("Quit", "Close", [call("MainMenu", "Quit")], (0, 1), (80, -70), (90, 90)),
    icon_button("CoinButton", "CoinIcon", [call("MainMenu", "buttoncoin")], (1, 1), (-720, -72), (90, 90)),
    label("CoinHint", "+10", (1, 1), (120, 50), (-630, -72), 34, GOLD, bold=True),
    node("DailyRewardOrigin", (1, 0), (10, 10), (-300, 300)),
    # The cross-promotion banner, under the daily buttons and clear of the ad banner at the bottom
    # centre: one card at a time (InHouseAds turns them every 3 s), a press opens its store page.
    node("CrossPromotion", (1, 0), (440, 206), (-290, 138), children=[
        label("Title", "MORE GAMES", (0.5, 1), (440, 40), (0, -18), 26, (0.85, 0.88, 0.95, 1), bold=True),
        node("Promotion", (0.5, 0), (440, 150), (0, 75), components=[
            {"type": "InHouseAds", "fields": {"linkStr": [app["package"] for app in PROMOTED_APPS]}}],
            children=[node(str(i), stretch=True, active=i == 0, components=[
                image(f"Promo{i}"), {"type": "Button", "fields": {
                    "onClick": [call("InHouseAds", "OpenLink", target="CrossPromotion/Promotion")]}}], children=[
                node("Disc", (0, 0.5), (110, 110), (72, 0), components=[image("Circle", (0, 0, 0, 0.25), raycast=False)],
                     children=[node("Icon", size=(74, 74), components=[image(f"PromoIcon{i}", raycast=False)])]),
                label("Name", app["title"], (0, 0.5), (300, 50), (287, 22), 28, bold=True),
                label("Tagline", app["tagline"], (0, 0.5), (300, 36), (287, -26), 22, (1, 1, 1, 0.85)),
            ]) for i, app in enumerate(PROMOTED_APPS)]),
    ]),
    node("Crack", (0.66, 0.55), (560, 560), active=False, components=[
        {"type": "Animator", "fields": {"states": [{"name": "Crack", "clip": "CrackFade"}], "defaultState": "Crack"}}],
        children=[node("Shape", stretch=True, components=[image("Crack", raycast=False)])]),
]
if os.path.exists(os.path.join(ROOT, "templates/screens/DailyButtons.json")):
    # The two daily buttons sit at the right edge, clear of the button column and the tank.
    menu_children.append({"template": "DailyButtons", "position": [1400, 0, 0]})
# The main menu is the open-app ad placement: its banner (and rectangle, when switched on) come with it.
write("templates/screens/MainMenu.json", screen(menu_children, components=[{"type": "MainMenu", "fields": {
    "origin": "CoinButton", "DailyRewardOrigin": "DailyRewardOrigin", "CrackImage": "Crack",
    "CrackAnimation": "CrackFade", "MaxChallanges": 2}}, {"type": "OpenAppAdHandler"}]))

# Level selection: three zones of ten levels side by side on a map 4500 wide behind a 1500 wide view,
# so the zones sit at map positions 0, 0.5 and 1.
ZONE_W, ZONE_H = 1500, 640
level_texts, lock_buttons, zones = [], [], []
zone_nodes = []
for z in range(3):
    buttons = []
    for k in range(10):
        j = z * 10 + k
        base = f"Map/Content/Zone{z + 1}/Level{j + 1}"
        level_texts.append(base + "/Number")
        lock_buttons.append(base + "/Lock")
        buttons.append(node(f"Level{j + 1}", size=(210, 180), pos=(-560 + (k % 5) * 280, 110 if k < 5 else -170),
                            components=[image("LevelLocked"), {"type": "Button", "fields": {
                                "interactable": False, "onClick": [call("LevelSelection", "LevelButtonPressed", j)]}}],
                            children=[
                                node("Number", stretch=True, components=[text(str(j + 1), 72, bold=True)], children=[
                                    node("Done", (1, 1), (64, 64), (-30, -30), active=False,
                                         components=[image("Star", raycast=False)])]),
                                # Where a played level's star goes: a closed level has none.
                                node("Lock", (1, 1), (52, 52), (-32, -32),
                                     components=[image("Lock", raycast=False)])]))
    zones.append(f"Map/Content/Zone{z + 1}")
    zone_nodes.append(node(f"Zone{z + 1}", (0, 0.5), (ZONE_W - 40, ZONE_H), (ZONE_W * z + ZONE_W / 2, 0),
                           components=[image("ZoneMap1", raycast=False)],
                           children=[label("Name", f"ZONE {z + 1}", (0.5, 1), (600, 70), (0, -50), 50, GOLD,
                                           bold=True)] + buttons))
map_content = node("Content", (0, 0.5), (ZONE_W * 3, ZONE_H), pivot=(0, 0.5), children=zone_nodes)
write("templates/screens/LevelSelection.json", screen([
    node("Backdrop", stretch=True, components=[image(None, (0.07, 0.09, 0.12, 1))]),
    label("Title", "SELECT LEVEL", (0.5, 1), (900, 100), (0, -170), 72, bold=True),
    node("Map", size=(ZONE_W, ZONE_H), pos=(0, -60), components=[
        image(None, (0, 0, 0, 0.001)), {"type": "RectMask"},
        {"type": "ScrollRect", "fields": {"content": "Map/Content", "horizontal": True, "vertical": False}}],
        children=[map_content]),
    button("LeftArrow", "<", [call("LevelSelection", "Left")], (0, 0.5), (130, 160), (105, -60), font=80),
    button("RightArrow", ">", [call("LevelSelection", "Right")], (1, 0.5), (130, 160), (-105, -60), font=80),
    button("Back", "BACK", [call("LevelSelection", "GoBackToEpisodeSelection")], (0, 0), (300, 100), (190, 80),
           color=GREY),
], components=[{"type": "LevelSelection", "fields": {
    "LevelNumbertexts": level_texts, "LockButtons": lock_buttons, "Zones": zones, "scrollRect": "Map",
    "Max": [0, 0.5, 1], "ZonesCovered": 0, "LockImage": "LevelLocked", "PlayedLevelsImage": "LevelPlayed",
    "CurrentLevelImage": "LevelCurrent", "ArenaImages": zones, "Maps": ["ZoneMap1", "ZoneMap2", "ZoneMap3"]}}],
    order=10))

# The episode screen: no road leads here (Play opens level selection straight away); kept for the
# component's two actions.
write("templates/screens/EpisodeSelection.json", screen([
    dim(),
    panel("Panel", [
        label("Title", "EPISODES", (0.5, 1), (900, 100), (0, -90), 64, bold=True),
        button("Episode", "EPISODE 1", [call("EpisodeSelection", "EpisodeButton")], pos=(0, 20), size=(520, 140),
               color=GREEN),
        button("Back", "BACK", [call("EpisodeSelection", "BackButton")], (0.5, 0), pos=(0, 100), color=GREY),
    ], size=(900, 600)),
], components=[{"type": "EpisodeSelection"}]))

write("templates/screens/ExitScreen.json", screen([
    dim(alpha=0.75),
    panel("Panel", [
        label("Title", "QUIT THE GAME?", (0.5, 1), (900, 110), (0, -110), 64, bold=True),
        button("Yes", "QUIT", [call("ExitHandler", "OnExitButtonClick")], pos=(-200, -60), color=RED),
        button("No", "STAY", [call("ExitHandler", "OnBackButtonClick")], pos=(200, -60), color=GREEN),
    ], size=(1000, 560)),
], components=[{"type": "ExitHandler"}], order=20))


# The dialog screen: one panel per reward kind, inactive until the screen picks one; the close button
# sits over the panels' top right corner.
def dialog(name, title, lines, buttons, extra=()):
    body = [label("Title", title, (0.5, 1), (1000, 100), (0, -80), 60, GOLD, bold=True)]
    body += [label(f"Line{i + 1}", s, (0.5, 1), (1000, 60), (0, -190 - 62 * i), 38) for i, s in enumerate(lines)]
    return panel(name, body + list(extra) + list(buttons), size=(1200, 720), active=False)


challenge_reward = node("Reward", size=(520, 110), pos=(0, -40), children=[
    node("Coin", (0, 0.5), (90, 90), (60, 0), components=[image("Coin", raycast=False)]),
    node("Amount", (0, 0.5), (380, 100), (310, 0), components=[text("1000", 72, GOLD, bold=True)])])
write("templates/screens/DialogScreen.json", screen([
    dim(alpha=0.7),
    dialog("DoubleReward", "DOUBLE REWARD", ["Watch a short video to double", "the coins of this win."], [
        button("Shop", "COIN SHOP", [call("DialogScreenScript", "OpenShop")], (0.5, 0), pos=(0, 110))]),
    dialog("GetCash", "NOT ENOUGH COINS", ["Watch a short video", "and get 300 coins."], [
        button("Watch", "WATCH VIDEO", [call("DialogScreenScript", "OnGetCashButtonClick")], (0.5, 0), (440, 120),
               (-240, 110), color=GREEN),
        button("Shop", "COIN SHOP", [call("DialogScreenScript", "OpenShop")], (0.5, 0), (440, 120), (240, 110))],
        extra=[node("Coin", size=(110, 110), pos=(0, -20), components=[image("Coin", raycast=False)])]),
    dialog("Info", "HOW TO PLAY", ["Drive with the left stick.", "Touch the arena to fire where you touch,",
                                   "or switch to the aiming stick in pause.",
                                   "Destroy every enemy tank to win the level."], [
        button("Rate", "RATE US", [call("DialogScreenScript", "RateUsScript")], (0.5, 0), pos=(0, 100),
               color=BLUE)]),
    dialog("Member", "MEMBERSHIP", ["Members get new tanks first", "and a daily coin bonus.", "Coming soon!"], [
        button("Shop", "COIN SHOP", [call("DialogScreenScript", "OpenShop")], (0.5, 0), pos=(0, 100))]),
    node("Spare", size=(10, 10), active=False),
    dialog("Challenge", "DAILY CHALLENGE", ["Destroy every enemy of today's arena", "and win:"], [
        button("Start", "START", [call("DialogScreenScript", "StartChallangeLevel")], (0.5, 0), (420, 130),
               (-240, 100), color=GREEN, font=52),
        button("Back", "MENU", [call("DialogScreenScript", "BackFromDialog")], (0.5, 0), (420, 130), (240, 100),
               color=GREY)], extra=[challenge_reward]),
    icon_button("Close", "Close", [call("DialogScreenScript", "BackFromDialog")], pos=(560, 320), anchor=(0.5, 0.5),
                size=(100, 100)),
], components=[{"type": "DialogScreenScript", "fields": {
    "Dialogs": ["DoubleReward", "GetCash", "Info", "Member", "Spare", "Challenge"], "BackButton": "Close",
    "ChallangeLevelReward": "Challenge/Reward/Amount"}}], order=50))


# The coin shop: four pack cards in a row; each card is its pack's button and its coins' start point.
def pack(name, coins, price, color):
    return node(name, size=(300, 380), components=[image("Panel", color), {"type": "Button", "fields": {}}],
                children=[node("Coin", (0.5, 1), (120, 120), (0, -100), components=[image("Coin", raycast=False)]),
                          label("Coins", str(coins), (0.5, 0.5), (280, 90), (0, -10), 72, GOLD, bold=True),
                          label("Price", price, (0.5, 0), (280, 70), (0, 60), 36, bold=True)])


# Every pack credits its coins at once (no video, no payment), so no card promises either.
packs = [("Pack0", 100, "GET", (0.2, 0.45, 0.28, 1)), ("Pack1", 100, "GET", (0.18, 0.22, 0.32, 1)),
         ("Pack2", 500, "GET", (0.18, 0.22, 0.32, 1)), ("Pack3", 1000, "GET", (0.3, 0.2, 0.36, 1))]
pack_nodes = []
for i, (n, c, p, col) in enumerate(packs):
    card = pack(n, c, p, col)
    card["position"] = [-495 + 330 * i, 0, 0]
    pack_nodes.append(card)
write("templates/screens/Shop.json", screen([
    dim(alpha=0.75),
    panel("Panel", [
        label("Title", "COIN SHOP", (0.5, 1), (900, 100), (0, -80), 64, GOLD, bold=True),
        node("Packs", size=(1400, 400), pos=(0, 0), children=pack_nodes),
        button("Back", "BACK", [call("ShopScript", "BackFromShop")], (0.5, 0), (320, 100), (0, 90), color=GREY),
    ], size=(1500, 800)),
], components=[{"type": "ShopScript", "fields": {
    "ShopButtonOrgin": [f"Panel/Packs/Pack{i}" for i in range(4)]}}], order=60))

# Level complete: the coins of the win, the two ways to collect them, then where to go; the daily
# challenge shows its own way back instead.
write("templates/screens/LevelComplete.json", screen([
    dim(alpha=0.65),
    panel("Panel", [
        label("Title", "LEVEL COMPLETE!", (0.5, 1), (1000, 110), (0, -80), 76, GOLD, bold=True),
        node("Stars", (0.5, 1), (520, 140), (0, -210), children=[
            node(f"Star{i + 1}", size=(130, 130), pos=(-170 + 170 * i, 0), components=[image("Star", raycast=False)])
            for i in range(3)]),
        node("CoinIcon", size=(100, 100), pos=(-190, 40), components=[image("Coin", raycast=False)]),
        node("Earned", size=(420, 110), pos=(60, 40), components=[text("X0$", 84, GOLD, bold=True)]),
        node("RewardSection", size=(1000, 140), pos=(0, -110), children=[
            button("Collect", "COLLECT", [call("levelcompleteScript", "GetSimpleReward")], pos=(-230, 0),
                   size=(420, 130), color=ORANGE, font=48),
            button("CollectDoubled", "x2 WATCH VIDEO", [call("levelcompleteScript", "DoubleRewardCall")],
                   pos=(230, 0), size=(420, 130), color=GREEN, font=38)]),
        node("WhatsNext", (0.5, 0), (1000, 110), (0, 90), children=[
            button("Menu", "MENU", [call("levelcompleteScript", "MenuSelect")], pos=(-330, 0), size=(280, 100),
                   color=GREY, font=36),
            button("Garage", "GARAGE", [call("levelcompleteScript", "ShopButton")], pos=(0, 0), size=(280, 100),
                   color=BLUE, font=36),
            button("Next", "NEXT", [call("levelcompleteScript", "NextLevelButton")], pos=(330, 0), size=(280, 100),
                   color=GREEN, font=36)]),
        icon_button("Rate", "Star", [call("levelcompleteScript", "RateUsScript")], (0, 1), (80, -80), (90, 90)),
        node("ChallengeNext", (0.5, 0), (1100, 330), (0, 165), active=False,
             components=[image("Panel", (0.08, 0.1, 0.14, 1))], children=[
                 label("Text", "Challenge won! Come back tomorrow.", (0.5, 1), (1000, 80), (0, -60), 44),
                 button("Continue", "CONTINUE", [call("levelcompleteScript", "NextLevelButton")], (0.5, 0),
                        (420, 120), (0, 90), color=GREEN, font=44)]),
    ], size=(1200, 860), pos=(0, -30)),
], components=[
    {"type": "levelcompleteScript", "fields": {
        "max_level": 30, "EarnedDollar": "Panel/Earned", "RewardSection": "Panel/RewardSection", "UIAnim": ".",
        "ChallengeNext": "Panel/ChallengeNext", "origin": "Panel/CoinIcon", "WhatsNExt": "Panel/WhatsNext",
        "PanelArea": "Panel", "RatePanel": "Panel/Rate"}},
    {"type": "Animator", "fields": {"states": [{"name": "LevelEndEffect1", "clip": "LevelEndEffect1"}]}}],
    order=30))

# The coin effect (kept for the whole run) flies its coins on a layer above the top bar.
write("templates/screens/FlyingCoin.json", node("FlyingCoin", size=(64, 64),
                                                components=[image("Coin", raycast=False)]))
write("templates/persistent/CoinsCollectFx.json", {
    "components": [canvas(95), rect(stretch=True), {"type": "CoinsCollectFx", "fields": {
        "coin": "@FlyingCoin", "parent": "Coins", "Easetype": "InOutQuad", "amount": 10, "time": 0.5,
        "rate": 0.2}}],
    "children": [node("Coins", stretch=True)]})
# The top bar: the balance and the coin icon rewards fly to. Its strip hangs from the top edge, resting
# 22 pixels below it (the garage puts it back there when it leaves). Nothing on it takes touches.
write("templates/screens/TopBar.json", screen([
    node("Stats", (0.5, 1), (1920, 100), (0, -22), pivot=(0.5, 1),
         components=[image(None, (0, 0, 0, 0.25), raycast=False)],
         # Clear of the level's pause button in the top right corner, room for six digits.
         children=[node("HeadCoins", (1, 0.5), (70, 70), (-470, 0), components=[image("Coin", raycast=False)]),
                   node("Credits", (1, 0.5), (260, 70), (-300, 0), components=[text("0$", 44, bold=True, align="MiddleLeft")])]),
], components=[{"type": "TopBarScript", "fields": {"CreditsText": "Stats/Credits", "HeadCoins": "Stats/HeadCoins",
                                                   "Stats": "Stats"}}], order=90))
print("screens written")
