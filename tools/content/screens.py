#!/usr/bin/env python3
"""Writes the screen templates (the title screen, the HUD, the loading overlay, settings, the menu
screens, the dialogs, the result screens, the top bar...) in the one look of layout.py. Layout is in
pixels of a 1920 x 1080 reference screen; anchors are 0..1 of the parent. Run from the repository
root; output is committed."""

import json
import os

from layout import (BLUE, GOLD, GREEN, GREY, MUTED, ORANGE, PANEL, PURPLE, RED, ROOT, WHITE, button, call, canvas,
                    coins, dim, enters, image, inset, label, node, panel, picture, rect, round_button, screen,
                    slides_in, sprites, text, write)

# ---- sprites ------------------------------------------------------------------------------------
ui = sprites()
ui.update({
    # The test-ad break and the title screen: the title art over the whole screen.
    "Loading1": {"shape": "Picture", "picture": "splash", "cover": True},
    "Loading2": {"shape": "Picture", "picture": "splash", "cover": True, "color": [0.85, 0.9, 1, 1]},
    "Loading3": {"shape": "Picture", "picture": "splash", "cover": True, "color": [1, 0.92, 0.85, 1]},
    "Loading4": {"shape": "Picture", "picture": "splash", "cover": True, "color": [0.9, 1, 0.9, 1]},
    "TitleArt": {"shape": "Picture", "picture": "splash", "cover": True},
})
write("assets/ui.json", {"sprite": ui})


# ---- the title screen ---------------------------------------------------------------------------
def title(name="Title", pos=(0, 220), size=150):
    return node(name, size=(1700, 420), pos=pos, children=[
        label("Name", "TANK BATTLE", (0.5, 0.5), (1700, size * 1.3), (0, 60), size, GOLD, outline=9),
        label("Subtitle", "ARENA WARS", (0.5, 0.5), (900, 80), (0, -80), 56, WHITE, outline=4)])


# Shown while the start-up chain runs (the "Start" and "MyAds" scenes hold one each).
write("templates/screens/TitleScreen.json", screen([
    node("Art", stretch=True, components=[image("TitleArt", raycast=False)]),
    node("Shade", (0.5, 1), (4000, 520), (0, -260), components=[image(None, (0.02, 0.03, 0.08, 0.35), raycast=False)]),
    title(),
    label("Wait", "GETTING READY...", (0.5, 0), (900, 60), (0, 90), 36, MUTED, safe=True),
], order=0))

# ---- HUD ----------------------------------------------------------------------------------------
# One thin band along the top (health, special gauge, the counters, coins and pause), the sticks and
# the fire button in the bottom corners; the middle of the screen and its edges stay clear.
BAND_Y = -62  # the band's middle, from the top of the safe area


def stick(name, stick_name, anchor, pos, caption, active=True):
    return node(name, anchor, (300, 300), pos, safe=True, components=[
        image("Circle", (1, 1, 1, 0.16)),
        {"type": "VirtualJoystick", "fields": {"stickName": stick_name, "knob": name + "/Knob", "radius": 120,
                                               "heldScale": 1.25}}],
        children=[node("Knob", size=(140, 140), components=[image("Circle", (1, 1, 1, 0.55), raycast=False)]),
                  label("Caption", caption, (0.5, 0), (300, 44), (0, -26), 26, (1, 1, 1, 0.7))],
        active=active)


def hint(name, anchor, pos):
    return node(name, anchor, (140, 140), pos, safe=True, components=[image("Hand", (1, 1, 1, 0.95), raycast=False)],
                active=False)


def counter(name, icon, s, pos, width):
    """A counter of the band: its icon, then the text the game writes."""
    return node(name, (0.5, 1), (width, 60), pos, safe=True, components=[text(s, 30, WHITE, "MiddleLeft", True)],
                children=[picture("Icon", icon, (0, 0.5), (54, 54), (-34, 0))])


hud_refs = {"PlayerHealth": "HealthBar/Fill", "KILLS": "Kills", "Bullets": "Bullets", "Fire": "Fire",
            "Turrent": "Turrent", "Base": "Base", "Basetut": "Basetut", "Turrettut": "Turrettut",
            "Firetut": "Firetut", "SpecialAttackFiller": "Special/Fill", "ShootJoyStickNob": "Turrent/Knob",
            "Leveltxt": "Level"}
write("templates/screens/HUD.json", screen([
    node("TouchControl", stretch=True, components=[
        image(None, (0, 0, 0, 0)),
        {"type": "PointerEvents", "fields": {"onPointerDown": [call("HUDClass", "SetTouchDown")],
                                             "onPointerUp": [call("HUDClass", "UnSetTouchUp")]}}]),
    # A faint shade under the band keeps its white text readable over a bright arena.
    node("Band", (0.5, 1), (4000, 120), (0, -60), components=[image(None, (0, 0, 0, 0.22), raycast=False)]),
    stick("Base", "move", (0, 0), (230, 250), "MOVE"),
    stick("Turrent", "aim", (1, 0), (-230, 250), "AIM"),
    node("Fire", (1, 0), (170, 170), (-230, 520), safe=True, components=[
        image("RoundButton", (0.92, 0.26, 0.16, 0.92)),
        {"type": "VirtualKey", "fields": {"key": "Space"}},
        {"type": "PointerEvents", "fields": {"onPointerDown": [call("HUDClass", "SetTouchDown")],
                                             "onPointerUp": [call("HUDClass", "UnSetTouchUp")]}}],
        children=[label("Label", "FIRE", size=(170, 170), pos=(0, 5), font=40)]),
    round_button("Pause", "Pause", [call("HUDClass", "PauseButton")], None, (1, 1), 96, (-66, BAND_Y + 4), GREY,
                 safe=True),
    picture("HealthIcon", "Heart", (0, 1), (64, 64), (50, BAND_Y), safe=True),
    node("HealthBar", (0, 1), (300, 34), (96 + 150, BAND_Y), safe=True,
         components=[image("Bar", (0, 0, 0, 0.6), raycast=False)],
         children=[node("Fill", stretch=True, components=[image("Bar", (0.36, 0.86, 0.36, 1), False, "Horizontal")])]),
    node("Special", (0, 1), (84, 84), (450, BAND_Y), safe=True,
         components=[image("Circle", (0, 0, 0, 0.55), raycast=False)],
         children=[node("Fill", stretch=True, components=[image("Ring", (1, 0.72, 0.18, 1), False, "Radial360")]),
                   label("Label", "SP", size=(84, 84), font=28)]),
    counter("Kills", "TankIcon", "ENEMIES 0 / 0", (-250, BAND_Y), 250),
    label("Level", "LVL 1", (0.5, 1), (180, 64), (0, BAND_Y), 42, GOLD, safe=True),
    counter("Bullets", "Shell", "Bullets 0 / 0", (290, BAND_Y), 280),
    hint("Basetut", (0, 0), (310, 330)),
    hint("Turrettut", (1, 0), (-310, 330)),
    hint("Firetut", (1, 0), (-310, 600)),
], components=[{"type": "HUDClass", "fields": hud_refs}], order=0))

# ---- loading overlay ----------------------------------------------------------------------------
write("templates/screens/Loading.json", screen([
    node("Backdrop", stretch=True, components=[image("TitleArt", (0.55, 0.55, 0.62, 1))]),
    title(pos=(0, 200), size=120),
    node("Bar", (0.5, 0.5), (900, 44), (0, -170), components=[image("Bar", (0, 0, 0, 0.6), raycast=False)],
         children=[node("Fill", stretch=True, components=[image("Bar", ORANGE, False, "Horizontal")])]),
    label("Percent", "0%", (0.5, 0.5), (400, 60), (0, -240), 40),
    label("Caption", "LOADING", (0.5, 0.5), (600, 60), (0, -110), 36, MUTED),
], components=[{"type": "LevelLoader", "fields": {"slider": "Bar/Fill", "progressText": "Percent"}}], order=100))

# ---- settings -----------------------------------------------------------------------------------
# One row per switch: what it switches, its button (the sound switches' pictures show their state)
# and the state in words, each row's button calling its component's method. A fourth row would need
# a taller panel.
SETTINGS_ROWS = [("Sfx", "SOUND EFFECTS", "SoundOn", "SettingsScript", "SwitchSFX"),
                 ("Bgs", "MUSIC", "MusicOn", "SettingsScript", "SwitchBGS"),
                 # The window's own switch (the game never reads it): 30 pictures a second.
                 ("BatterySaver", "BATTERY SAVER", "Battery", "BatterySaverSwitch", "Switch")]
ROW_TOP, ROW_STEP = 170, 150


def switch_row(i, name, title, sprite, component, method):
    y = ROW_TOP - ROW_STEP * i
    return node(name + "Row", size=(800, 130), pos=(0, y), children=[
        label("Title", title, (0, 0.5), (420, 80), (230, 0), 40, align="MiddleLeft"),
        node(name, size=(150, 110), pos=(170, 0), components=[
            image("Button", BLUE), {"type": "Button", "fields": {"onClick": [call(component, method)]}}],
            children=[picture("Icon", sprite, size=(76, 76), pos=(0, 5))]),
        label("State", "ON", (0.5, 0.5), (140, 80), (330, 0), 40, GOLD),
    ])


write("templates/screens/Settings.json", screen([
    dim(),
    panel("Panel", [switch_row(i, *r) for i, r in enumerate(SETTINGS_ROWS)] + [
        button("Back", "BACK", [call("SettingsScript", "Back")], (0.5, 0), (320, 110), (0, 100), GREY,
               icon="BackIcon")], size=(960, 760), pos=(0, -40), title="SETTINGS"),
], components=[{"type": "SettingsScript", "fields": {
    "ONPIC": "SoundOn", "OFFPIC": "SoundOff", "ONMPIC": "MusicOn", "OFFMPIC": "MusicOff",
    "SFXImage": "Panel/SfxRow/Sfx/Icon", "BGSImage": "Panel/BgsRow/Bgs/Icon",
    "SFXState": "Panel/SfxRow/State", "BGSState": "Panel/BgsRow/State"}},
    {"type": "BatterySaverSwitch", "fields": {"label": "Panel/BatterySaverRow/State", "onText": "ON",
                                              "offText": "OFF"}}], order=20))


# ---- the level's numbers, on both result screens --------------------------------------------------
STATS = [("Enemies", "TankIcon", "ENEMIES"), ("Shots", "Shell", "SHOTS"), ("Accuracy", "Target", "ACCURACY"),
         ("Time", "Clock", "TIME")]


def stats_strip(pos, width=1040):
    step = width / len(STATS)
    cells = []
    for i, (name, icon, caption) in enumerate(STATS):
        x = -width / 2 + step * (i + 0.5)
        cells.append(node(name, size=(step - 10, 120), pos=(x, 0), children=[
            picture("Icon", icon, (0.5, 0.5), (56, 56), (-step / 2 + 48, 14)),
            label("Caption", caption, (0.5, 0.5), (step - 96, 36), (26, 28), 24, MUTED, align="MiddleLeft"),
            label("Value", "0", (0.5, 0.5), (step - 96, 54), (26, -18), 40, WHITE, align="MiddleLeft")]))
    return inset("Stats", (width, 130), pos, children=cells)


def result_fields(prefix):
    return {k: prefix + "Stats/" + k + "/Value" for k, _, _ in STATS}


# ---- level fail ---------------------------------------------------------------------------------
def offer(name, title, caption, method, icon):
    return panel(name, [
        label("Question", "Continue where you are?", (0.5, 1), (900, 60), (0, -175), 38, MUTED, bold=False),
        node("Count", size=(220, 220), pos=(0, 20), components=[image("Circle", (0, 0, 0, 0.5), raycast=False)],
             children=[node("Fill", stretch=True, components=[image("Ring", GOLD, False, "Radial360")]),
                       label("Seconds", "10", size=(220, 220), font=96)]),
        picture("Icon", icon, (0.5, 0.5), (96, 96), (86, -50)),  # what the offer gives, on its countdown
        button("Watch", caption, [call("LevelFailScript", method)], (0.5, 0), (520, 130), (0, 110), PURPLE,
               icon="Video"),
    ], size=(1000, 700), pos=(0, -40), title=title, accent=PURPLE, active=False)


fail_children = [
    dim(),
    offer("RevivePanel", "REVIVE?", "WATCH VIDEO", "OnReviveButtonClick", "Heart"),
    offer("BulletPanel", "OUT OF AMMO!", "GET AMMO", "OnMoreBulletsButtonClick", "Shell"),
    panel("FailPanel", [
        stats_strip((0, 150), 1100),
        button("Retry", "RETRY", [call("LevelFailScript", "Retry")], pos=(-290, -40), size=(440, 130), color=GREEN,
               icon="Retry", default=True),
        button("Tanks", "GARAGE", [call("LevelFailScript", "TankSelection")], pos=(290, -40), size=(440, 130),
               color=BLUE, icon="Wrench"),
        button("Menu", "MENU", [call("LevelFailScript", "Menu")], (0.5, 0), (360, 110), (0, 90), GREY, icon="Home"),
        label("ChallangeFailText", "Challenge lost. Try again tomorrow!", size=(1000, 120), pos=(0, -40), font=44,
              active=False),
    ], size=(1200, 740), pos=(0, -40), title="LEVEL FAILED", accent=RED),
]
write("templates/screens/LevelFailed.json", screen(fail_children, components=[
    {"type": "LevelFailScript", "fields": {"RevivePanel": "RevivePanel", "BulletPanel": "BulletPanel",
                                           "FailPanel": "FailPanel", "RestartButton": "FailPanel/Retry",
                                           "Tanks": "FailPanel/Tanks",
                                           "ChallangeFailText": "FailPanel/ChallangeFailText"}},
    {"type": "LevelResult", "fields": result_fields("FailPanel/")}], order=30))
# The countdowns sit on the offer panels (added after writing: the panels need paths first).
data = json.load(open(os.path.join(ROOT, "templates/screens/LevelFailed.json")))
for child in data["children"]:
    if child["name"] in ("RevivePanel", "BulletPanel"):
        child["components"].append({"type": "TimeHandler", "fields": {
            "TimerText": child["name"] + "/Count/Seconds", "CountDownImage": child["name"] + "/Count/Fill",
            "totalduration": 10}})
write("templates/screens/LevelFailed.json", data)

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
LEVEL_CARD = {"shape": "RoundedRect", "cornerRadius": 28, "bevel": 9}
write("assets/menus.json", {
    "sprite": {
        "Crack": {"shape": "Picture", "picture": "crack"},
        # The cross-promotion banner's pictures: a card per promoted app, its sign on a disc.
        **{f"Promo{i}": {"shape": "RoundedRect", "cornerRadius": 26, "bevel": 8, "color": app["color"]}
           for i, app in enumerate(PROMOTED_APPS)},
        **{f"PromoIcon{i}": {"shape": "Picture", "picture": app["icon"]} for i, app in enumerate(PROMOTED_APPS)},
        "LevelLocked": dict(LEVEL_CARD, color=[0.22, 0.25, 0.32, 1]),
        "LevelPlayed": dict(LEVEL_CARD, color=[0.24, 0.66, 0.32, 1]),
        "LevelCurrent": dict(LEVEL_CARD, color=[1.0, 0.6, 0.12, 1]),
        "ZoneMap1": {"shape": "RoundedRect", "cornerRadius": 44, "color": [0.17, 0.3, 0.22, 0.95]},
        "ZoneMap2": {"shape": "RoundedRect", "cornerRadius": 44, "color": [0.4, 0.3, 0.17, 0.95]},
        "ZoneMap3": {"shape": "RoundedRect", "cornerRadius": 44, "color": [0.38, 0.15, 0.14, 0.95]},
        "Card": {"shape": "RoundedRect", "cornerRadius": 30, "bevel": 10},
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
        # The reward pops in; the earned stars follow one by one (LevelResult shows them).
        "LevelEndEffect1": {"length": 0.6, "tracks": [
            {"path": "Panel/Earned", "property": "localScale", "keys": [
                {"time": 0, "value": [0.5, 0.5, 1]}, {"time": 0.45, "value": [1.1, 1.1, 1]},
                {"time": 0.6, "value": [1, 1, 1]}]}]},
    },
})

# Main menu: the title and a column of buttons on the left, the menu tank in the middle, the daily
# cards at the right, the free coins under the top bar's balance. The crack shows over the tank's aim.
COLUMN_X = 400
menu_children = [
    node("Shade", (0, 0.5), (820, 1500), (410, 0), components=[image(None, (0.03, 0.04, 0.08, 0.7), raycast=False)]),
    label("Title", "TANK BATTLE", (0, 1), (800, 130), (COLUMN_X, -150), 96, GOLD, outline=7, safe=True),
    label("Subtitle", "ARENA WARS", (0, 1), (720, 60), (COLUMN_X, -232), 40, MUTED, safe=True),
    button("Play", "PLAY", [call("MainMenu", "PressPlayButton")], (0, 0.5), (580, 160), (COLUMN_X, 120), GREEN,
           font=68, icon="PlayIcon", safe=True, default=True),
    button("Shop", "COIN SHOP", [call("MainMenu", "Shop")], (0, 0.5), (580, 120), (COLUMN_X, -35), ORANGE,
           icon="Cart", safe=True),
    round_button("Settings", "Gear", [call("MainMenu", "PressSettingsButton")], "SETTINGS", (0, 0.5), 124,
                 (COLUMN_X - 240, -200), BLUE, safe=True),
    round_button("Info", "InfoIcon", [call("MainMenu", "CallInfo")], "INFO", (0, 0.5), 124,
                 (COLUMN_X - 80, -200), BLUE, safe=True),
    round_button("Member", "Crown", [call("MainMenu", "OpenMemberDialog")], "MEMBER", (0, 0.5), 124,
                 (COLUMN_X + 80, -200), BLUE, safe=True),
    round_button("Exit", "Power", [call("MainMenu", "OnExitButtonClick")], "EXIT", (0, 0.5), 124,
                 (COLUMN_X + 240, -200), RED, safe=True),
    button("CoinButton", "FREE +10", [call("MainMenu", "buttoncoin")], (1, 1), (300, 84), (-300, -165), ORANGE,
           font=32, icon="Coin", safe=True),
    node("DailyRewardOrigin", (1, 0), (10, 10), (-300, 300)),
    # The cross-promotion banner in the bottom right corner, under the daily cards: one card at a time
    # (InHouseAds turns them every 3 s), a press opens its store page.
    node("CrossPromotion", (1, 0), (460, 196), (-260, 110), safe=True, children=[
        label("Title", "MORE GAMES", (0.5, 1), (460, 40), (0, -20), 26, MUTED),
        node("Promotion", (0.5, 0), (460, 150), (0, 75), components=[
            {"type": "InHouseAds", "fields": {"linkStr": [app["package"] for app in PROMOTED_APPS]}}],
            children=[node(str(i), stretch=True, active=i == 0, components=[
                image(f"Promo{i}"), {"type": "Button", "fields": {
                    "onClick": [call("InHouseAds", "OpenLink", target="CrossPromotion/Promotion")]}}], children=[
                node("Disc", (0, 0.5), (108, 108), (70, 5), components=[image("Circle", (0, 0, 0, 0.25), raycast=False)],
                     children=[picture("Icon", f"PromoIcon{i}", size=(72, 72))]),
                label("Name", app["title"], (0, 0.5), (310, 50), (289, 25), 30),
                label("Tagline", app["tagline"], (0, 0.5), (310, 36), (289, -18), 24, (1, 1, 1, 0.9), bold=False),
            ]) for i, app in enumerate(PROMOTED_APPS)]),
    ]),
    node("Crack", (0.6, 0.55), (560, 560), active=False, components=[
        {"type": "Animator", "fields": {"states": [{"name": "Crack", "clip": "CrackFade"}], "defaultState": "Crack"}}],
        children=[node("Shape", stretch=True, components=[image("Crack", raycast=False)])]),
]
if os.path.exists(os.path.join(ROOT, "templates/screens/DailyButtons.json")):
    menu_children.append({"template": "DailyButtons"})
# The main menu is the open-app ad placement: its banner (and rectangle, when switched on) come with it.
write("templates/screens/MainMenu.json", screen(menu_children, components=[
    {"type": "MainMenu", "fields": {"origin": "CoinButton", "DailyRewardOrigin": "DailyRewardOrigin",
                                    "CrackImage": "Crack", "CrackAnimation": "CrackFade", "MaxChallanges": 2}},
    {"type": "OpenAppAdHandler"}, slides_in((-60, 0))]))

# Level selection: three zones of ten levels side by side on a map three views wide, so the zones
# sit at map positions 0, 0.5 and 1. A level's card: its number; a padlock while locked; the best
# stars of a finished level under its number.
ZONE_W, ZONE_H = 1500, 660
ZONE_NAMES = ["GREEN VALLEY", "DUST RIDGE", "LAVA FIELDS"]
level_texts, lock_buttons, zones = [], [], []
zone_nodes = []


def best_stars(level, path):
    stars = [picture("Star%d" % (k + 1), "StarEmpty", (0.5, 0.5), (52, 52), (-56 + 56 * k, 0)) for k in range(3)]
    return node("Done", (0.5, 0), (190, 56), (0, -8), active=False, children=stars, components=[
        {"type": "BestStars", "fields": {"level": level, "Stars": [path + "/Star%d" % (k + 1) for k in range(3)],
                                         "Earned": "Star", "Missing": "StarEmpty"}}])


for z in range(3):
    buttons = []
    for k in range(10):
        j = z * 10 + k
        base = f"Map/Content/Zone{z + 1}/Level{j + 1}"
        level_texts.append(base + "/Number")
        lock_buttons.append(base + "/Lock")
        buttons.append(node(f"Level{j + 1}", size=(220, 200), pos=(-560 + (k % 5) * 280, 90 if k < 5 else -190),
                            components=[image("LevelLocked"), {"type": "Button", "fields": {
                                "interactable": False, "onClick": [call("LevelSelection", "LevelButtonPressed", j)]}}],
                            children=[
                                node("Number", (0.5, 0.5), (200, 110), (0, 38),
                                     components=[text(str(j + 1), 72, bold=True)],
                                     children=[best_stars(j, base + "/Number/Done")]),
                                # Closed levels show their padlock where a finished one shows its stars.
                                picture("Lock", "Lock", (0.5, 0), (64, 64), (0, 50))]))
    zones.append(f"Map/Content/Zone{z + 1}")
    zone_nodes.append(node(f"Zone{z + 1}", (0, 0.5), (ZONE_W - 60, ZONE_H), (ZONE_W * z + ZONE_W / 2, 0),
                           components=[image("ZoneMap1", raycast=False)],
                           children=[label("Name", f"ZONE {z + 1}  \u00b7  {ZONE_NAMES[z]}", (0.5, 1), (1000, 70),
                                           (0, -52), 44, GOLD)] + buttons))
map_content = node("Content", (0, 0.5), (ZONE_W * 3, ZONE_H), pivot=(0, 0.5), children=zone_nodes)
write("templates/screens/LevelSelection.json", screen([
    node("Backdrop", stretch=True, components=[image("TitleArt", (0.32, 0.34, 0.42, 1))]),
    label("Title", "SELECT LEVEL", (0.5, 1), (900, 100), (0, -150), 72, WHITE, outline=5, safe=True),
    node("Map", size=(ZONE_W, ZONE_H), pos=(0, -20), components=[
        image(None, (0, 0, 0, 0.001)), {"type": "RectMask"},
        {"type": "ScrollRect", "fields": {"content": "Map/Content", "horizontal": True, "vertical": False}}],
        children=[map_content]),
    round_button("LeftArrow", "LeftIcon", [call("LevelSelection", "Left")], None, (0.5, 0.5), 130,
                 (-ZONE_W / 2 - 105, -20), ORANGE),
    round_button("RightArrow", "RightIcon", [call("LevelSelection", "Right")], None, (0.5, 0.5), 130,
                 (ZONE_W / 2 + 105, -20), ORANGE),
    button("Back", "BACK", [call("LevelSelection", "GoBackToEpisodeSelection")], (0, 0), (300, 110), (170, 70), GREY,
           icon="BackIcon", safe=True),
], components=[{"type": "LevelSelection", "fields": {
    "LevelNumbertexts": level_texts, "LockButtons": lock_buttons, "Zones": zones, "scrollRect": "Map",
    "Max": [0, 0.5, 1], "ZonesCovered": 0, "LockImage": "LevelLocked", "PlayedLevelsImage": "LevelPlayed",
    "CurrentLevelImage": "LevelCurrent", "ArenaImages": zones, "Maps": ["ZoneMap1", "ZoneMap2", "ZoneMap3"],
    "LeftArrow": "LeftArrow", "RightArrow": "RightArrow"}}, slides_in((0, -40))], order=10))

# The episode screen: no road leads here (Play opens level selection straight away); kept for the
# component's two actions.
write("templates/screens/EpisodeSelection.json", screen([
    dim(),
    panel("Panel", [
        button("Episode", "EPISODE 1", [call("EpisodeSelection", "EpisodeButton")], pos=(0, 20), size=(520, 140),
               color=GREEN, icon="PlayIcon"),
        button("Back", "BACK", [call("EpisodeSelection", "BackButton")], (0.5, 0), (320, 110), (0, 100), GREY,
               icon="BackIcon"),
    ], size=(900, 640), title="EPISODES"),
], components=[{"type": "EpisodeSelection"}]))

write("templates/screens/ExitScreen.json", screen([
    dim(alpha=0.75),
    panel("Panel", [
        label("Question", "Leave the battle for today?", (0.5, 0.5), (900, 70), (0, 60), 42, MUTED, bold=False),
        button("Yes", "QUIT", [call("ExitHandler", "OnExitButtonClick")], pos=(-210, -110), size=(360, 120),
               color=RED, icon="Power"),
        button("No", "STAY", [call("ExitHandler", "OnBackButtonClick")], pos=(210, -110), size=(360, 120),
               color=GREEN, icon="Check"),
    ], size=(1000, 560), title="QUIT THE GAME?", accent=RED),
], components=[{"type": "ExitHandler"}], order=20))


# The dialog screen: one panel per reward kind, inactive until the screen picks one; the close button
# sits on the panels' header, at its right end.
def dialog(name, title, lines, buttons, extra=(), accent=BLUE, art=None):
    body = [label(f"Line{i + 1}", s, (0.5, 1), (1000, 60), (0, -190 - 62 * i), 38, bold=False)
            for i, s in enumerate(lines)]
    if art:
        body.append(picture("Art", art, (0.5, 0.5), (150, 150), (0, -40)))
    return panel(name, body + list(extra) + list(buttons), size=(1200, 720), title=title, accent=accent,
                 active=False)


challenge_reward = coins("Reward", "1000", pos=(0, -50), font=72, width=230)
write("templates/screens/DialogScreen.json", screen([
    dim(alpha=0.7),
    dialog("DoubleReward", "DOUBLE REWARD", ["Watch a short video to double", "the coins of this win."], [
        button("Shop", "COIN SHOP", [call("DialogScreenScript", "OpenShop")], (0.5, 0), (420, 120), (0, 100), ORANGE,
               icon="Cart")], accent=PURPLE, art="CoinStack"),
    dialog("GetCash", "NOT ENOUGH COINS", ["Watch a short video", "and get 300 coins."], [
        button("Watch", "WATCH VIDEO", [call("DialogScreenScript", "OnGetCashButtonClick")], (0.5, 0), (460, 130),
               (-250, 100), PURPLE, icon="Video"),
        button("Shop", "COIN SHOP", [call("DialogScreenScript", "OpenShop")], (0.5, 0), (460, 130), (250, 100),
               ORANGE, icon="Cart")], accent=ORANGE, art="CoinBag"),
    dialog("Info", "HOW TO PLAY", ["Drive with the left stick.", "Touch the arena to fire where you touch,",
                                   "or switch to the aiming stick in pause.",
                                   "Destroy every enemy tank to win the level."], [
        button("Rate", "RATE US", [call("DialogScreenScript", "RateUsScript")], (0.5, 0), (400, 120), (0, 90), BLUE,
               icon="Star")]),
    dialog("Member", "MEMBERSHIP", ["Members get new tanks first", "and a daily coin bonus.", "Coming soon!"], [
        button("Shop", "COIN SHOP", [call("DialogScreenScript", "OpenShop")], (0.5, 0), (420, 120), (0, 90), ORANGE,
               icon="Cart")], accent=PURPLE),
    node("Spare", size=(10, 10), active=False),
    dialog("Challenge", "DAILY CHALLENGE", ["Destroy every enemy of today's arena and win:"], [
        button("Start", "START", [call("DialogScreenScript", "StartChallangeLevel")], (0.5, 0), (440, 140),
               (-250, 100), GREEN, font=52, icon="PlayIcon", default=True),
        button("Back", "MENU", [call("DialogScreenScript", "BackFromDialog")], (0.5, 0), (440, 140), (250, 100), GREY,
               icon="Home")], extra=[challenge_reward, picture("Trophy", "Trophy", (0.5, 0.5), (130, 130),
                                                                (-420, -50))], accent=ORANGE),
    round_button("Close", "Close", [call("DialogScreenScript", "BackFromDialog")], None, (0.5, 0.5), 96, (536, 296),
                 GREY),
], components=[{"type": "DialogScreenScript", "fields": {
    "Dialogs": ["DoubleReward", "GetCash", "Info", "Member", "Spare", "Challenge"], "BackButton": "Close",
    "ChallangeLevelReward": "Challenge/Reward/Amount"}}], order=50))


# The coin shop: four pack cards in a row; each card is its pack's button and its coins' start point.
def pack(name, amount, art, color):
    return node(name, size=(320, 440), components=[image("Card", color), {"type": "Button", "fields": {}}],
                children=[picture("Art", art, (0.5, 1), (180, 180), (0, -120)),
                          coins("Coins", str(amount), (0.5, 0.5), (-4, -40), 56, 170, coin=56),
                          node("Price", (0.5, 0), (240, 80), (0, 70), components=[image("Pill", GREEN, False)],
                               children=[label("Label", "GET", size=(240, 80), font=40)])])


# Every pack credits its coins at once (no video, no payment), so no card promises either.
packs = [("Pack0", 100, "Coin", (0.2, 0.42, 0.3, 1)), ("Pack1", 100, "CoinStack", (0.2, 0.3, 0.46, 1)),
         ("Pack2", 500, "CoinBag", (0.32, 0.26, 0.5, 1)), ("Pack3", 1000, "CoinChest", (0.5, 0.26, 0.3, 1))]
pack_nodes = []
for i, (n, c, art, col) in enumerate(packs):
    card = pack(n, c, art, col)
    card["position"] = [-525 + 350 * i, 0, 0]
    pack_nodes.append(card)
write("templates/screens/Shop.json", screen([
    dim(alpha=0.75),
    panel("Panel", [
        node("Packs", size=(1420, 440), pos=(0, 10), children=pack_nodes),
        button("Back", "BACK", [call("ShopScript", "BackFromShop")], (0.5, 0), (320, 110), (0, 80), GREY,
               icon="BackIcon"),
    ], size=(1540, 780), pos=(0, -50), title="COIN SHOP", accent=ORANGE),
], components=[{"type": "ShopScript", "fields": {
    "ShopButtonOrgin": [f"Panel/Packs/Pack{i}" for i in range(4)]}}], order=60))

# Level complete: the stars the win earned, the coins of the win and the level's numbers, the two
# ways to collect the coins, then where to go; the daily challenge shows its own way back instead.
stars = []
for i in range(3):
    x, y = -190 + 190 * i, (-8 if i == 1 else 8)
    size = 170 if i == 1 else 140
    stars.append(node(f"Slot{i + 1}", size=(size, size), pos=(x, y), components=[image("StarEmpty", raycast=False)],
                      children=[picture("Star", "Star", size=(size, size), active=False,
                                        components=[enters(0.2, duration=0.35)])]))
write("templates/screens/LevelComplete.json", screen([
    dim(alpha=0.65),
    panel("Panel", [
        node("Stars", (0.5, 1), (600, 180), (0, -225), children=stars),
        coins("Earned", "X0$", (0.5, 1), (-20, -375), 84, 420, text_name="Amount"),
        stats_strip((0, -75)),
        node("RewardSection", size=(1000, 140), pos=(0, -220), children=[
            button("Collect", "COLLECT", [call("levelcompleteScript", "GetSimpleReward")], pos=(-250, 0),
                   size=(460, 130), color=ORANGE, icon="Coin"),
            button("CollectDoubled", "x2  WATCH VIDEO", [call("levelcompleteScript", "DoubleRewardCall")],
                   pos=(250, 0), size=(460, 130), color=PURPLE, icon="Video", font=36)]),
        node("WhatsNext", (0.5, 0), (1140, 110), (0, 86), children=[
            button("Menu", "MENU", [call("levelcompleteScript", "MenuSelect")], pos=(-427, 0), size=(270, 104),
                   color=GREY, icon="Home", font=32),
            button("Garage", "GARAGE", [call("levelcompleteScript", "ShopButton")], pos=(-142, 0), size=(270, 104),
                   color=BLUE, icon="Wrench", font=32),
            button("Rate", "RATE US", [call("levelcompleteScript", "RateUsScript")], pos=(142, 0), size=(270, 104),
                   color=BLUE, icon="Star", font=32),
            button("Next", "NEXT", [call("levelcompleteScript", "NextLevelButton")], pos=(427, 0), size=(270, 104),
                   color=GREEN, icon="NextIcon", font=32, default=True)]),
        # The challenge's way back takes the place of the reward and the ways on.
        node("ChallengeNext", (0.5, 0), (1100, 330), (0, 180), active=False,
             components=[image("Panel", PANEL, raycast=True)], children=[
                 label("Text", "Challenge won! Come back tomorrow.", (0.5, 1), (1000, 80), (0, -70), 44),
                 button("Continue", "CONTINUE", [call("levelcompleteScript", "NextLevelButton")], (0.5, 0),
                        (440, 130), (0, 90), GREEN, icon="NextIcon")]),
    ], size=(1200, 860), pos=(0, -60), title="LEVEL COMPLETE!", accent=GREEN),
], components=[
    {"type": "levelcompleteScript", "fields": {
        "max_level": 30, "EarnedDollar": "Panel/Earned/Amount", "RewardSection": "Panel/RewardSection",
        "UIAnim": ".", "ChallengeNext": "Panel/ChallengeNext", "origin": "Panel/Earned/Coin",
        "WhatsNExt": "Panel/WhatsNext", "PanelArea": "Panel", "RatePanel": "Panel/WhatsNext/Rate"}},
    {"type": "LevelResult", "fields": dict(result_fields("Panel/"), **{
        "Stars": ["Panel/Stars/Slot%d/Star" % (i + 1) for i in range(3)], "StarHealth": [0.35, 0.7]})},
    {"type": "Animator", "fields": {"states": [{"name": "LevelEndEffect1", "clip": "LevelEndEffect1"}]}}],
    order=30))

# The coin effect (kept for the whole run) flies its coins on a layer above the top bar.
write("templates/screens/FlyingCoin.json", node("FlyingCoin", size=(72, 72),
                                                components=[image("Coin", raycast=False)]))
write("templates/persistent/CoinsCollectFx.json", {
    "components": [canvas(95), rect(stretch=True), {"type": "CoinsCollectFx", "fields": {
        "coin": "@FlyingCoin", "parent": "Coins", "Easetype": "InOutQuad", "amount": 10, "time": 0.5,
        "rate": 0.2}}],
    "children": [node("Coins", stretch=True)]})
# The top bar: the balance in a pill at the top right, clear of the level's pause button in the
# corner; its strip hangs from the top of the safe area, resting 22 pixels below it (the garage puts
# it back there when it leaves). Nothing on it takes touches.
top_strip = node("Stats", (0.5, 1), (1920, 100), (0, -22), pivot=(0.5, 1), safe=True, children=[
        node("Pill", (1, 0.5), (300, 80), (-300, -2), components=[image("Pill", (0.03, 0.04, 0.08, 0.62), False)]),
        picture("HeadCoins", "Coin", (1, 0.5), (84, 84), (-412, -2)),
        node("Credits", (1, 0.5), (210, 70), (-257, -2), components=[text("0$", 44, WHITE, "MiddleLeft", True)])])
top_strip["components"][0]["fields"].update({"anchorMin": [0, 1], "anchorMax": [1, 1], "sizeDelta": [0, 100]})
write("templates/screens/TopBar.json", screen([top_strip], components=[{"type": "TopBarScript", "fields": {"CreditsText": "Stats/Credits", "HeadCoins": "Stats/HeadCoins",
                                                   "Stats": "Stats"}}], order=90))

# The save notice (kept for the whole run, over every screen): a card at the bottom centre, between
# the HUD's sticks and left of the menu's cross-promotion banner, shown once when progress cannot be
# saved. It takes no touches.
write("templates/persistent/SaveNotice.json", {
    "components": [canvas(250), rect(stretch=True), {"type": "SaveNotice", "fields": {"Panel": "Panel",
                                                                                    "ShowSeconds": 6}}],
    "children": [node("Panel", (0.5, 0), (860, 150), (0, 100), safe=True, active=False,
                      components=[image("Panel", (0.62, 0.16, 0.12, 0.96), raycast=False), enters()], children=[
        node("Badge", (0, 0.5), (96, 96), (78, 5), components=[image("Circle", (0, 0, 0, 0.28), raycast=False)],
             children=[picture("Icon", "InfoIcon", size=(64, 64))]),
        label("Message", "PROGRESS CANNOT BE SAVED", (0, 0.5), (680, 56), (476, 30), 36, GOLD,
              align="MiddleLeft"),
        label("Detail", "What you win lasts until the game closes", (0, 0.5), (680, 44), (476, -22), 28,
              bold=False, align="MiddleLeft")])]})
print("screens written")
