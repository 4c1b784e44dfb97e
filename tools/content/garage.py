#!/usr/bin/env python3
"""Writes the garage: the scene "TankSelection" (turntable, camera views, customization panel, price
panel, tutorial overlays) and its assets (materials and animation clips). Layout is in pixels of a
1920 x 1080 reference screen, centre-relative unless an anchor says otherwise; the helpers and the
look follow screens.py. Run from the repository root; the output is committed."""

from layout import image, node, text, write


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
    {"name": "HullView", "position": [5.5, 4.5, -9.5], "fov": 40},
    {"name": "TurretView", "position": [-3.5, 5.2, -6.0], "fov": 34},
    {"name": "ColorView", "position": [-8.5, 3.0, -5.0], "fov": 38},
]
LOOK_AT = [0, 1.3, 0]
PIVOT_HEIGHT = 0.85  # the hull's centre above the floor: the big hull's tracks just clear the platform

ORANGE = (0.95, 0.62, 0.12, 1)
GREEN = (0.25, 0.7, 0.3, 1)
GOLD = (1, 0.82, 0.3, 1)
PANEL = (0.08, 0.1, 0.14, 0.9)
TAB = (0.22, 0.42, 0.62, 1)


# ---- UI helpers of the garage (the shared ones are in layout.py) -------------------------------------------------------------
def rect(anchor=(0.5, 0.5), size=(100, 100), stretch=False, pivot=(0.5, 0.5)):
    if stretch:
        return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0],
                                                      "pivot": [0.5, 0.5]}}
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                 "sizeDelta": list(size), "pivot": list(pivot)}}


def call(target, component, method, arg=None):
    c = {"target": target, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def button(name, label, calls, size=(360, 110), pos=(0, 0), color=ORANGE, active=True, font=40,
           anchor=(0.5, 0.5), interactable=True):
    fields = {"onClick": calls}
    if not interactable:
        fields["interactable"] = False
    return node(name, anchor, size, pos, components=[
        image("Button", color), {"type": "Button", "fields": fields}],
        children=[node("Label", stretch=True, components=[text(label, font, bold=True)])], active=active)


def label(name, s, pos, size=(200, 50), font=32, align="MiddleCenter", color=(1, 1, 1, 1), bold=False):
    return node(name, size=size, pos=pos, components=[text(s, font, color, align, bold)])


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
    # Each view looks at the tank; the left and right arrow keys walk it round the tank (CameraMove).
    {"name": "Views", "children": [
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
UI = "GarageUI"
CUSTOMIZE_AT = (-630, -20)  # centre of the customization panel on the screen
PRICE_AT = (630, -20)       # centre of the price panel
TABS_Y, ROW_Y = 180, {"Hull": 50, "Turret": -80, "Color": -210, "Tracks": -290}
TAB_X = {"Hull": -175, "Turret": 0, "Color": 175}
NEXT_X = 190
BUY_Y = -285


SELECTED_ROWS = ("Hull", "Turret", "Color")


def tab(name, title, part, view):
    others = [call("%s/Customize/Tabs/%s" % (UI, t), "Image", "setAlpha", 1.0 if t == name else 0.5)
              for t in SELECTED_ROWS]
    # Only the row of the tab in force can be stepped: the buy button charges that part alone, and
    # a tab switch puts every part the player does not own back to option 1.
    rows = [call("%s/Customize/%sSelector/%s" % (UI, t, b), "Button", "setInteractable", t == name)
            for t in SELECTED_ROWS for b in ("Prev", "Next")]
    return button(name, title, [call(UI + "/Customize/Tabs", "CustomizationSelector", "SetSelectedPart", part),
                                call(UI + "/PricePanel", "BuyTank", "ChangeCamera", view)] + others + rows,
                  size=(165, 90), pos=(TAB_X[name], 0), color=TAB, font=30)


def selector(name, title, max_option, active=True, stepping=False):
    path = "%s/Customize/%sSelector" % (UI, name)
    return node(name + "Selector", size=(520, 100), pos=(0, ROW_Y[name]), active=active, components=[
        {"type": "UIIntSelector", "fields": {"selectedOptionNumberLabel": path + "/Value",
                                             "previousOptionButton": path + "/Prev",
                                             "nextOptionButton": path + "/Next",
                                             "minOptionNumber": 1, "maxOptionNumber": max_option}}],
        children=[
            label("Label", title, (-175, 0), (170, 60), 32, "MiddleLeft", bold=True),
            button("Prev", "<", [], size=(90, 90), pos=(-30, 0), color=(0.3, 0.34, 0.4, 1), font=48,
                   interactable=stepping),
            label("Value", "1", (80, 0), (110, 70), 48, bold=True),
            button("Next", ">", [], size=(90, 90), pos=(NEXT_X, 0), color=(0.3, 0.34, 0.4, 1), font=48,
                   interactable=stepping),
        ])


customize = node("Customize", (0, 0.5), (560, 660), (CUSTOMIZE_AT[0] + 960, CUSTOMIZE_AT[1]),
                 components=[image("Panel", PANEL, raycast=False)], children=[
    label("Title", "CUSTOMIZE", (0, 280), (520, 70), 44, color=GOLD, bold=True),
    node("Tabs", size=(520, 96), pos=(0, TABS_Y), components=[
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


def stat(name, title, y):
    return node(name, size=(520, 50), pos=(0, y), children=[
        label("Label", title, (-160, 0), (200, 50), 28, "MiddleLeft"),
        node("Bar", size=(300, 26), pos=(95, 0), components=[image("Bar", (0, 0, 0, 0.5), raycast=False)],
             children=[node("Fill", stretch=True, components=[image("Bar", GREEN, False, "Horizontal")])]),
    ])


def part_price(name, title, y):
    return node(name, size=(520, 50), pos=(0, y), children=[
        label("Label", title, (-140, 0), (220, 50), 30, "MiddleLeft"),
        label("Value", "0$", (140, 0), (220, 50), 30, "MiddleRight", GOLD, bold=True),
    ])


P = UI + "/PricePanel"
price_panel = node("PricePanel", (1, 0.5), (560, 740), (PRICE_AT[0] - 960, PRICE_AT[1]), components=[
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
        label("TankName", NAMES[0], (0, 305), (520, 80), 56, color=GOLD, bold=True),
        stat("Speed", "SPEED", 225), stat("FireRate", "FIRE RATE", 170), stat("Damage", "DAMAGE", 115),
        part_price("HullPrice", "HULL", 30), part_price("TurretPrice", "TURRET", -25),
        part_price("ColorPrice", "COLOUR", -80),
        node("Price", size=(520, 80), pos=(0, -165), children=[
            label("Label", "PRICE", (-150, 0), (200, 70), 36, "MiddleLeft", bold=True),
            label("Value", "0$", (110, 0), (280, 80), 64, "MiddleRight", GOLD, bold=True)]),
        button("Buy", "BUY", [call(P, "BuyTank", "BuyTankButton")], size=(440, 120), pos=(0, BUY_Y), color=GREEN,
               active=False, font=48),
        button("Start", "START", [call(P, "BuyTank", "StartGame")], size=(440, 120), pos=(0, BUY_Y), font=48),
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
        node("Box", size=(680, 130), pos=(0, box_y), components=[image("Panel", (0.1, 0.12, 0.18, 1.0), raycast=False)],
             children=[node("Text", stretch=True, components=[text(say, 42, bold=True)])]),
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

garage_ui = {"name": UI, "components": [
    {"type": "Canvas", "fields": {"referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortingOrder": 5}},
    rect(stretch=True)], "children": [
    tutorial,
    label("Title", "GARAGE", (0, 360), (800, 90), 64, color=GOLD, bold=True),
    customize,
    price_panel,
    button("Back", "BACK", [call(P, "BuyTank", "BackToLevelSelection")], size=(240, 100), pos=(170, 85),
           anchor=(0, 0), color=(0.35, 0.38, 0.45, 1)),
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
