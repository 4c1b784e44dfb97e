#!/usr/bin/env python3
"""Writes the garage: the scene "TankSelection" (turntable, camera views, customization panel, price
panel, tutorial overlays) and its assets (materials and animation clips). Layout is in pixels of a
1920 x 1080 reference screen, centre-relative unless an anchor says otherwise; the helpers and the
look follow screens.py. Run from the repository root; the output is committed."""

from layout import (BLUE, GOLD, GREEN, GREY, MUTED, ORANGE, PANEL, WHITE, button, call, canvas, coins, image,
                    inset, label, node, picture, rect, round_button, text, write)


# ---- prices, names, views: the numbers a designer tunes ------------------------------------------
# Model 1 and colour 1 are free (a tab switch shows "0 $" after putting unowned parts back to 1).
# The first run starts with 200 coins and a level pays 100 + 25 per level (twice that with the video):
# colour 2 is affordable at once (the tutorial ends on that purchase), turret 2 and hull 2 after the
# first level or two, the big tank after about ten levels.
HULL_PRICES = [0, 300, 600, 1000, 1800]
TURRET_PRICES = [0, 250, 500, 900, 1600]
COLOR_PRICES = [0, 150, 250, 400]
NAMES = ["SCOUT", "RANGER", "WARDEN", "STRIKER", "GOLIATH"]
# One view per tab: the whole tank, the turret close up, the paint from the side.
VIEWS = [
    {"name": "HullView", "position": [5.5, 4.5, -9.5], "fov": 30},
    {"name": "TurretView", "position": [-3.5, 5.2, -6.0], "fov": 30},
    {"name": "ColorView", "position": [-8.5, 3.0, -5.0], "fov": 30},
]
LOOK_AT = [0, 1.3, 0]
PIVOT_HEIGHT = 0.85  # the hull's centre above the floor: the big hull's tracks just clear the platform



# ---- UI helpers of the garage (the shared ones are in layout.py) -------------------------------------------------------------
def target(path, component, method, arg=None):
    c = call(component, method, arg, target=path)
    return c


# ---- assets -------------------------------------------------------------------------------------
def key(t, value=None, active=None):
    k = {"time": t}
    if value is not None:
        k["value"] = value
    if active is not None:
        k["active"] = active
    return k


write("assets/garage.json", {
    "material": {
        "GarageFloor": {"color": [0.16, 0.17, 0.2, 1], "texture": "grid", "mainTextureScale": [10, 10]},
        "Turntable": {"color": [0.3, 0.32, 0.36, 1]},
        "TurntableRim": {"color": [0.95, 0.55, 0.12, 1], "emission": [0.9, 0.45, 0.1, 1]},
        "SwapRing": {"color": [0.4, 0.85, 1, 1], "emission": [0.3, 0.7, 0.9, 1]},
        "Halo": {"color": [1, 0.85, 0.3, 1], "emission": [1, 0.75, 0.2, 1]},
    },
    "animation": {
        # Every change of part: a ring sweeps out from under the tank, then switches itself off.
        "GarageSwap": {"length": 0.8, "loop": False, "tracks": [
            {"path": "Ring", "property": "localScale",
             "keys": [key(0, [0.6, 1, 0.6]), key(0.5, [1.1, 1, 1.1]), key(0.8, [1.2, 1, 1.2])]},
            {"path": "Ring", "property": "localEulerAngles", "keys": [key(0, [0, 0, 0]), key(0.8, [0, 120, 0])]}],
            "events": [{"time": 0.8, "method": "DisableRotationEffect"}]},
        # A purchase: a golden halo and a burst of confetti, then both go.
        "GarageCelebrate": {"length": 2.0, "loop": False, "tracks": [
            {"path": "Halo", "property": "localScale",
             "keys": [key(0, [0.5, 1, 0.5]), key(0.6, [7.5, 1, 7.5]), key(2.0, [0.01, 1, 0.01])]},
            {"path": "Confetti", "property": "active", "keys": [key(0, active=False), key(0.15, active=True)]}],
            "events": [{"time": 2.0, "method": "HappyTankDisableEffect"}]},
    },
})


def renderer(mesh, size, material):
    return {"type": "MeshRenderer", "fields": {"mesh": mesh, "size": size, "material": material}}


def animator(state, clip):
    return {"type": "Animator", "fields": {"states": [{"name": state, "clip": clip}], "defaultState": state}}


# ---- the 3D garage ------------------------------------------------------------------------------
garage = {"name": "Garage", "children": [
    {"name": "Floor", "components": [renderer("Plane", [40, 1, 40], "GarageFloor")]},
    # The platform turns for ever (TankRotate at the scene's RotateManager speed), slowly enough to
    # read the tank.
    {"name": "Turntable", "children": [
        {"name": "Rim", "position": [0, 0.1, 0], "components": [renderer("Cylinder", [7.4, 0.2, 7.4], "TurntableRim")]},
        {"name": "Platform", "position": [0, 0.15, 0],
         "components": [renderer("Cylinder", [7, 0.3, 7], "Turntable"), {"type": "TankRotate"}],
         "children": [{"name": "TankSpawnPivot", "position": [0, PIVOT_HEIGHT - 0.15, 0]}]},
    ]},
    {"name": "RotationEffect", "active": False, "position": [0, 0.32, 0],
     "components": [animator("Swap", "GarageSwap"), {"type": "HappyTankAfterBuy"}],
     "children": [{"name": "Ring", "components": [renderer("Cylinder", [6.4, 0.02, 6.4], "SwapRing")]}]},
    {"name": "Celebration", "active": False, "position": [0, 0.34, 0],
     "components": [animator("Celebrate", "GarageCelebrate"), {"type": "HappyTankAfterBuy"}],
     "children": [
         {"name": "Halo", "components": [renderer("Cylinder", [1, 0.02, 1], "Halo")]},
         {"name": "Confetti", "active": False, "position": [0, 2.2, 0], "rotation": [-90, 0, 0],
          "components": [{"type": "ParticleSystem", "fields": {
              "looping": False, "duration": 1.5, "startLifetime": 1.4, "startSpeed": 7, "startSize": 0.18,
              "startColor": [1, 0.8, 0.25, 1], "emissionRate": 0, "burstCount": 80, "gravity": 0.7,
              "shape": "Cone", "shapeRadius": 0.6, "coneAngle": 40, "maxParticles": 120}}]},
     ]},
    {"name": "LookTarget", "position": LOOK_AT},
    # Each view looks at the tank; the left and right arrow keys walk it round the tank (CameraMove),
    # and GarageFraming keeps it at the distance that frames the tank between the panels.
    {"name": "Views", "components": [{"type": "GarageFraming", "fields": {
        "views": ["Garage/Views/" + v["name"] for v in VIEWS], "lookAt": "Garage/LookTarget",
        "tank": "Garage/Turntable/Platform/TankSpawnPivot", "leftPanel": "GarageUI/Customize",
        "rightPanel": "GarageUI/PricePanel"}}], "children": [
        {"name": v["name"], "position": v["position"], "active": i == 0, "components": [
            {"type": "VirtualCamera", "fields": {"priority": 10, "lookAt": "Garage/LookTarget",
                                                 "fieldOfView": v["fov"]}},
            {"type": "CameraMove", "fields": {"camSpeed": 45, "tank": "Garage/LookTarget"}}]}
        for i, v in enumerate(VIEWS)]},
]}

tank_creator = {"name": "TankCreator", "components": [{"type": "TankCreator", "fields": {
    "Hull": ["@Hull%d" % n for n in range(1, 6)],
    "Turret": ["@Turret%d" % n for n in range(1, 6)],
    "TankColor": ["Paint%d_%d" % (m, c) for m in range(1, 6) for c in range(1, 5)],
    "buyTank": "GarageUI/PricePanel"}}]}

# ---- the garage screen --------------------------------------------------------------------------
# A narrow panel at each side and the turntable between them, clear of both: the customization
# panel (tabs and the three selectors) at the left, the price panel (name, stats, prices, buy or
# start) at the right.
UI = "GarageUI"
PANEL_W, PANEL_H = 500, 720
CUSTOMIZE_AT = (-680, -10)  # centre of the customization panel on the screen
PRICE_AT = (680, -10)       # centre of the price panel
TABS_Y, ROW_Y = 215, {"Hull": 60, "Turret": -80, "Color": -220, "Tracks": -300}
TAB_X = {"Hull": -158, "Turret": 0, "Color": 158}
NEXT_X = 165
BUY_Y = -275
TAB = (0.22, 0.45, 0.72, 1)

SELECTED_ROWS = ("Hull", "Turret", "Color")
TAB_ICONS = {"Hull": "TankIcon", "Turret": "Target", "Color": "Star"}


def tab(name, title, part, view):
    others = [target("%s/Customize/Tabs/%s" % (UI, t), "Image", "setAlpha", 1.0 if t == name else 0.5)
              for t in SELECTED_ROWS]
    # Only the row of the tab in force can be stepped: the buy button charges that part alone, and
    # a tab switch puts every part the player does not own back to option 1.
    rows = [target("%s/Customize/%sSelector/%s" % (UI, t, b), "Button", "setInteractable", t == name)
            for t in SELECTED_ROWS for b in ("Prev", "Next")]
    return button(name, title, [target(UI + "/Customize/Tabs", "CustomizationSelector", "SetSelectedPart", part),
                                target(UI + "/PricePanel", "BuyTank", "ChangeCamera", view)] + others + rows,
                  size=(150, 96), pos=(TAB_X[name], 0), color=TAB, font=26)


def selector(name, title, max_option, active=True, stepping=False):
    path = "%s/Customize/%sSelector" % (UI, name)
    prev = round_button("Prev", "LeftIcon", [], None, size=96, pos=(-20, 0), color=GREY)
    nxt = round_button("Next", "RightIcon", [], None, size=96, pos=(NEXT_X, 0), color=GREY)
    if not stepping:
        for b in (prev, nxt):
            next(c for c in b["components"] if c["type"] == "Button")["fields"]["interactable"] = False
    return node(name + "Selector", size=(460, 110), pos=(0, ROW_Y[name]), active=active, components=[
        {"type": "UIIntSelector", "fields": {"selectedOptionNumberLabel": path + "/Value",
                                             "previousOptionButton": path + "/Prev",
                                             "nextOptionButton": path + "/Next",
                                             "minOptionNumber": 1, "maxOptionNumber": max_option}}],
        children=[
            label("Label", title, (0.5, 0.5), (160, 60), (-150, 0), 30, align="MiddleLeft"),
            prev,
            label("Value", "1", (0.5, 0.5), (90, 70), ((NEXT_X - 20) / 2, 0), 52, GOLD),
            nxt,
        ])


customize = node("Customize", (0.5, 0.5), (PANEL_W, PANEL_H), CUSTOMIZE_AT,
                 components=[image("Panel", PANEL, raycast=False)], children=[
    label("Title", "CUSTOMIZE", (0.5, 1), (PANEL_W - 40, 70), (0, -55), 44, GOLD),
    node("Tabs", size=(480, 96), pos=(0, TABS_Y), components=[
        {"type": "CustomizationSelector", "fields": {
            "Hull": UI + "/Customize/HullSelector", "Turret": UI + "/Customize/TurretSelector",
            "Color": UI + "/Customize/ColorSelector"}}],
        children=[tab("Hull", "HULL", "hull", 0), tab("Turret", "TURRET", "turret", 1),
                  tab("Color", "COLOUR", "color", 2)]),
    selector("Hull", "HULL", 5, stepping=True),  # the hull tab is in force when the garage opens
    selector("Turret", "TURRET", 5),
    selector("Color", "COLOUR", 4),
    # The tracks colour changes nothing on the tank, so its selector is kept off the screen.
    selector("Tracks", "TRACKS", 3, active=False),
])

# The stats: five steps a bar. The price panel fills its bars 0.5 to 0.9 from model 1 to model 5;
# each fill picture runs twice the window's width, placed so that the window shows fills 0.4 to 0.9
# as one to five steps. Beside it, what the part shown would change on the tank now saved.
BAR_W, BAR_H = 230, 30
STAT_COLOURS = {"Speed": (1.0, 0.8, 0.2, 1), "FireRate": (1.0, 0.55, 0.2, 1), "Damage": (0.95, 0.3, 0.25, 1)}


def stat(name, title, icon, part, y):
    colour = STAT_COLOURS[name]
    window = [node(k, size=(BAR_W * 2, BAR_H), pos=(-0.3 * BAR_W, 0),
                   components=[image("Bar", c, False, "Horizontal")])
              for k, c in (("Under", (0.95, 0.3, 0.25, 1)), ("Fill", colour), ("Over", colour))]
    ticks = [node("Tick%d" % k, size=(4, BAR_H), pos=(-BAR_W / 2 + BAR_W * k / 5, 0),
                  components=[image(None, (0.05, 0.07, 0.1, 0.9), raycast=False)]) for k in range(1, 5)]
    path = P + "/" + name
    return node(name, size=(460, 60), pos=(0, y), components=[{"type": "StatBar", "fields": {
        "source": path + "/Bar/Fill", "under": path + "/Bar/Under", "over": path + "/Bar/Over",
        "delta": path + "/Delta", "part": part, "gain": [0.35, 0.9, 0.4, 1], "loss": [0.95, 0.3, 0.25, 1]}}],
        children=[
            picture("Icon", icon, (0.5, 0.5), (46, 46), (-205, 0)),
            label("Label", title, (0.5, 0.5), (150, 50), (-102, 0), 24, MUTED, align="MiddleLeft"),
            node("Bar", size=(BAR_W, BAR_H), pos=(85, 0), components=[image("Bar", (0, 0, 0, 0.55), raycast=False),
                                                                       {"type": "RectMask"}],
                 children=window + ticks),
            label("Delta", "", (0.5, 0.5), (60, 50), (228, 0), 26, (0.4, 0.95, 0.45, 1)),
        ])


def part_price(name, title, y):
    return node(name, size=(440, 50), pos=(0, y), children=[
        label("Label", title, (0.5, 0.5), (200, 50), (-120, 0), 28, MUTED, bold=False, align="MiddleLeft"),
        picture("Coin", "Coin", (0.5, 0.5), (40, 40), (70, 0)),
        label("Value", "0$", (0.5, 0.5), (120, 50), (160, 0), 30, GOLD, align="MiddleRight"),
    ])


P = UI + "/PricePanel"
price_panel = node("PricePanel", (0.5, 0.5), (PANEL_W, PANEL_H), PRICE_AT, components=[
    image("Panel", PANEL, raycast=False),
    {"type": "BuyTank", "fields": {
        "HullPrices": HULL_PRICES, "TurretPrices": TURRET_PRICES, "ColorPrices": COLOR_PRICES, "Names": NAMES,
        "SpeedImg": P + "/Speed/Bar/Fill", "FireRateImg": P + "/FireRate/Bar/Fill", "DamageImg": P + "/Damage/Bar/Fill",
        "Price": P + "/Price/Value", "HullPrice": P + "/HullPrice/Value", "TurretPrice": P + "/TurretPrice/Value",
        "ColorPrice": P + "/ColorPrice/Value", "PriceButton": P + "/Buy", "StartBUtton": P + "/Start",
        "TankName": P + "/TankName", "Cam": "Main Camera", "CamFov": [float(v["fov"]) for v in VIEWS],
        "VirtualCam": ["Garage/Views/" + v["name"] for v in VIEWS],
        "TabsButtons": [UI + "/Customize/Tabs/" + t for t in ("Hull", "Turret", "Color")],
        "BuyTankAnimation": "Garage/Celebration", "HappyTankParticle": "Garage/Celebration/Confetti",
        "TankRotationAnimation": "Garage/RotationEffect"}}],
    children=[
        label("TankName", NAMES[0], (0.5, 1), (PANEL_W - 40, 80), (0, -58), 54, GOLD),
        stat("Speed", "SPEED", "Bolt", "hull", 225), stat("FireRate", "FIRE RATE", "FireRate", "turret", 160),
        stat("Damage", "DAMAGE", "Damage", "turret", 95),
        inset("Parts", (460, 190), (0, -25)),
        part_price("HullPrice", "HULL", 30), part_price("TurretPrice", "TURRET", -25),
        part_price("ColorPrice", "COLOUR", -80),
        node("Price", size=(460, 80), pos=(0, -165), children=[
            label("Label", "PRICE", (0.5, 0.5), (160, 70), (-140, 0), 36, align="MiddleLeft"),
            picture("Coin", "Coin", (0.5, 0.5), (66, 66), (10, 0)),
            label("Value", "0$", (0.5, 0.5), (200, 80), (130, 0), 60, GOLD, align="MiddleRight")]),
        button("Buy", "BUY", [target(P, "BuyTank", "BuyTankButton")], size=(420, 130), pos=(0, BUY_Y), color=GREEN,
               active=False, font=52, icon="Cart"),
        button("Start", "START", [target(P, "BuyTank", "StartGame")], size=(420, 130), pos=(0, BUY_Y), font=52,
               color=ORANGE, icon="PlayIcon"),
    ])

# ---- tutorial -----------------------------------------------------------------------------------
# Where each step's control sits on the screen, and what the instruction says.
STEPS = [
    ((CUSTOMIZE_AT[0] + TAB_X["Turret"], CUSTOMIZE_AT[1] + TABS_Y), "Open the TURRET tab"),
    ((CUSTOMIZE_AT[0] + NEXT_X, CUSTOMIZE_AT[1] + ROW_Y["Turret"]), "Tap > to try another turret"),
    ((CUSTOMIZE_AT[0] + TAB_X["Color"], CUSTOMIZE_AT[1] + TABS_Y), "Now open the COLOUR tab"),
    ((CUSTOMIZE_AT[0] + NEXT_X, CUSTOMIZE_AT[1] + ROW_Y["Color"]), "Tap > to pick a new paint"),
    ((PRICE_AT[0], PRICE_AT[1] + BUY_Y), "Tap BUY to make it yours!"),
]


def step(i):
    (x, y), say = STEPS[i]
    box_y = 330 if i < 4 else -330
    return node("Step%d" % i, stretch=True, active=False, children=[
        # Between the two side panels, opaque over the dimmed title.
        node("Box", size=(760, 130), pos=(0, box_y), components=[image("Panel", (0.1, 0.12, 0.18, 1.0), raycast=False)],
             children=[label("Text", say, size=(720, 120), pos=(0, 5), font=42)]),
        node("Hand", size=(130, 130), pos=(x + 60, y - 80), components=[image("Hand", (1, 1, 1, 0.95), raycast=False)]),
    ])


def fade(name, steps):
    # A raycast target over the whole screen: touches that miss the lifted control stop here.
    return node(name, stretch=True, active=False, components=[image(None, (0, 0, 0, 0.72))],
                children=[step(i) for i in steps])


T = UI + "/"
tutorial = node("Tutorial", stretch=True, components=[{"type": "TankSelectioTutHandler", "fields": {
    "Tut1FadeImage": T + "Tut1FadeImage", "Tut2FadeImage": T + "Tut2FadeImage",
    "AllTuts": [T + ("Tut1FadeImage" if i < 4 else "Tut2FadeImage") + "/Step%d" % i for i in range(5)],
    "AllHands": [T + ("Tut1FadeImage" if i < 4 else "Tut2FadeImage") + "/Step%d/Hand" % i for i in range(5)],
    "TurretNextButton": UI + "/Customize/TurretSelector/Next", "ColorNextButton": UI + "/Customize/ColorSelector/Next"}}])

garage_ui = {"name": UI, "components": [canvas(5), rect(stretch=True)], "children": [
    tutorial,
    label("Title", "GARAGE", (0.5, 1), (800, 90), (0, -70), 64, GOLD, safe=True),
    customize,
    price_panel,
    button("Back", "BACK", [target(P, "BuyTank", "BackToLevelSelection")], size=(300, 110), pos=(170, 70),
           anchor=(0, 0), color=GREY, icon="BackIcon", safe=True),
    # Last, so they cover everything above.
    fade("Tut1FadeImage", range(4)),
    fade("Tut2FadeImage", [4]),
]}

# The tabs must start before the assembler's first build (so its first refresh prices the hull tab):
# the screen comes before the assembler, and components start in the order they were created.
assembler = {"name": "Assembler", "components": [{"type": "MyTanksAssembler", "fields": {
    "tankCreator": "TankCreator",
    "tankHullSelector": UI + "/Customize/HullSelector", "tankTowerSelector": UI + "/Customize/TurretSelector",
    "tankColorSelector": UI + "/Customize/ColorSelector", "tracksColorSelector": UI + "/Customize/TracksSelector",
    "tankSpawnPivot": "Garage/Turntable/Platform/TankSpawnPivot"}}]}

v0 = VIEWS[0]
write("scenes/TankSelection.json", {"name": "TankSelection", "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": v0["position"], "components": [
        {"type": "Camera", "fields": {"fieldOfView": v0["fov"], "clearColor": [0.07, 0.08, 0.11, 1]}}]},
    {"name": "Sun", "rotation": [50, -30, 0], "components": [
        {"type": "Light", "fields": {"intensity": 1.0, "ambientIntensity": 0.5, "shadows": True}}]},
    {"name": "Fill", "rotation": [20, 150, 0], "components": [{"type": "Light", "fields": {"intensity": 0.35}}]},
    # A showroom's dusk: the floor fades into a dark blue haze instead of ending in a flat colour.
    {"name": "Backdrop", "components": [{"type": "Environment", "fields": {
        "skyColor": [0.05, 0.07, 0.12], "horizonColor": [0.16, 0.2, 0.28], "groundColor": [0.1, 0.12, 0.16],
        "fogStart": 12, "fogEnd": 30, "fogMax": 0.9}}]},
    garage,
    {"name": "Rotate", "components": [{"type": "RotateManager", "fields": {"rotateSpeed": 22.5}}]},
    tank_creator,
    garage_ui,
    assembler,
]})
print("garage written")
