#!/usr/bin/env python3
"""Writes the pause screen, the in-level control tutorial overlay, the main menu's two daily buttons
and the few sprites and clips they use. Layout is in pixels of the 1920 x 1080 reference screen, as in
screens.py. Run from the repository root; the output is committed.

    content/templates/screens/PauseScreen.json        the pause screen (created by the HUD's pause button)
    content/templates/screens/GameplayTutorial.json   the tutorial overlay, a root of both level scenes
    content/templates/screens/DailyButtons.json       daily challenge and daily reward, a child of the main menu
    content/assets/overlays.json                      scheme button looks and the daily buttons' shake
"""

from layout import image, write

ORANGE = (0.95, 0.62, 0.12, 1)
GREEN = (0.25, 0.7, 0.3, 1)
BLUE = (0.2, 0.45, 0.85, 1)
PANEL = (0.08, 0.1, 0.14, 0.94)


def rect(anchor=(0.5, 0.5), size=(100, 100), stretch=False):
    if stretch:
        return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                 "sizeDelta": list(size)}}


def node(name, anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), stretch=False, components=(), children=(),
         active=True):
    n = {"name": name, "components": [rect(anchor, size, stretch)] + list(components)}
    if pos != (0, 0):
        n["position"] = [pos[0], pos[1], 0]
    if children:
        n["children"] = list(children)
    if not active:
        n["active"] = False
    return n


def text(s, size=36, color=(1, 1, 1, 1), bold=False):
    return {"type": "Text", "fields": {"text": s, "fontSize": size, "color": list(color), "alignment": "MiddleCenter",
                                        "bold": bold, "raycastTarget": False}}


def call(component, method, target=".", arg=None):
    c = {"target": target, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def label(s, size=40):
    return node("Label", stretch=True, components=[text(s, size, bold=True)])


def button(name, caption, calls, size=(360, 110), pos=(0, 0), sprite="Button", color=ORANGE, font=40):
    return node(name, size=size, pos=pos, components=[image(sprite, color), {"type": "Button", "fields": {"onClick": calls}}],
                children=[label(caption, font)])


def canvas(order):
    return {"type": "Canvas", "fields": {"referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5,
                                          "sortingOrder": order}}


# ---- sprites and clips --------------------------------------------------------------------------
def shake_keys():
    # A short wobble that ends on the rest pose: it draws the eye without moving the layout.
    angles = [0, 9, -8, 6, -4, 2, 0]
    times = [0, 0.08, 0.18, 0.28, 0.38, 0.48, 0.6]
    rotate = [{"time": t, "value": [0, 0, a]} for t, a in zip(times, angles)]
    scale = [{"time": 0, "value": [1, 1, 1]}, {"time": 0.15, "value": [1.08, 1.08, 1]},
             {"time": 0.6, "value": [1, 1, 1]}]
    return [{"path": "", "property": "localEulerAngles", "keys": rotate},
            {"path": "", "property": "localScale", "keys": scale}]


write("assets/overlays.json", {
    "sprite": {
        "SchemeOn": {"shape": "RoundedRect", "cornerRadius": 22, "color": list(GREEN)},
        "SchemeOff": {"shape": "RoundedRect", "cornerRadius": 22, "color": [0.32, 0.34, 0.38, 1]},
    },
    "animation": {"ShakeAnimation": {"length": 0.6, "loop": False, "tracks": shake_keys()}},
})

# ---- pause screen -------------------------------------------------------------------------------
pause = {"components": [canvas(40), rect(stretch=True), {"type": "Pause", "fields": {
    "On": "SchemeOn", "Off": "SchemeOff", "TouchShoot": "Panel/TouchShoot",
    "JoystickSHoot": "Panel/JoystickShoot", "restart": "Panel/Retry"}}],
    "children": [
        # Takes every touch, so nothing of the frozen HUD below can be pressed.
        node("Dim", stretch=True, components=[image(None, (0, 0, 0, 0.6))]),
        node("Panel", size=(1100, 800), components=[image("Panel", PANEL)], children=[
            node("Title", (0.5, 1), (900, 110), (0, -85), components=[text("PAUSED", 72, bold=True)]),
            node("Scheme", (0.5, 1), (900, 60), (0, -180), components=[text("SHOOTING CONTROLS", 36)]),
            button("TouchShoot", "TAP TO SHOOT", [call("Pause", "switchAttack", arg=0)], (400, 120), (-220, 100),
                   sprite="SchemeOff", color=(1, 1, 1, 1), font=36),
            button("JoystickShoot", "STICK TO SHOOT", [call("Pause", "switchAttack", arg=1)], (400, 120), (220, 100),
                   sprite="SchemeOff", color=(1, 1, 1, 1), font=36),
            button("Resume", "RESUME", [call("Pause", "Resume")], (480, 120), (0, -60), color=GREEN, font=44),
            button("Retry", "RETRY", [call("Pause", "Retry")], pos=(-200, -230)),
            button("Menu", "MENU", [call("Pause", "MenuSelect")], pos=(200, -230)),
        ]),
    ]}
write("templates/screens/PauseScreen.json", pause)

# ---- gameplay tutorial --------------------------------------------------------------------------
# The overlay darkens everything below it (the HUD's canvas is order 0) and takes every tap while it
# is up: a tap advances the tutorial and fires nothing. The hands wait in a hidden holder until the tutorial lifts them into the overlay.
def hint_box(name, lines, children=(), pos=(0, 300), size=(1100, 220)):
    return node(name, size=size, pos=pos, active=False, components=[image("Panel", PANEL)],
                children=[node("Text", stretch=True, components=[text(lines, 46, bold=True)])] + list(children))


def hand(name, pos, anchor=(0.5, 0.5)):
    return node(name, anchor, (140, 140), pos, components=[image("Hand", (1, 1, 1, 0.95), raycast=False)])


tut_panels = [
    hint_box("Panel0", "WELCOME, COMMANDER!\nTap anywhere to start your training"),
    hint_box("Panel1", "TAP THE ARENA TO FIRE\nYour turret shoots where you tap"),
    hint_box("Panel2", "TAP NEAR AN ENEMY TO HIT IT\nShells fly straight to the point"),
    hint_box("Panel3", "EVERY SHOT COSTS A SHELL\nWatch the Bullets counter at the top"),
    hint_box("Panel4", "DRAG THE STICK TO DRIVE\nDestroy every enemy to win the level",
             children=[hand("StickHand", (-560, -640))]),
]
controls_info = node("ControlsInfo", (0.5, 0.5), (1100, 260), (0, -60), components=[image("Panel", PANEL)], children=[
    node("Text", stretch=True, components=[text(
        "Left stick: drive    Tap the arena: fire\nWhen the SP gauge is full, your next shot is special", 36)])])
fade = node("Fade", stretch=True, active=False, components=[
    image(None, (0, 0, 0, 0.6)),
    {"type": "PointerEvents", "fields": {"onPointerDown": [call("GameplayTutHandler", "OverlayPressed")],
                                         "onPointerUp": [call("GameplayTutHandler", "OverlayReleased")]}}],
    children=[node("Hands", stretch=True, active=False, children=[
        hand("Hand0", (-250, -150)), hand("Hand1", (300, 0)), hand("Hand2", (0, 120))]),
        controls_info] + tut_panels)
write("templates/screens/GameplayTutorial.json", {
    "components": [canvas(5), rect(stretch=True), {"type": "GameplayTutHandler", "fields": {
        "AllTuts": ["Fade/Panel%d" % i for i in range(5)],
        "JoyStickHandImage": "Fade/Panel4/StickHand",
        "ShootHand": ["Fade/Hands/Hand%d" % i for i in range(3)],
        "TutFadeImage": "Fade", "ControlsInfo": "Fade/ControlsInfo"}}],
    "children": [fade]})

# ---- daily buttons ------------------------------------------------------------------------------
# The challenge's countdown shakes its frame (the parent of the button); the reward's shakes itself.
def daily_face(title, with_bar_in_display):
    bar = node("Bar", (0.5, 0.5), (300, 22), (0, -28), components=[image("Bar", (0, 0, 0, 0.55), raycast=False)],
               children=[node("Fill", stretch=True, components=[image("Bar", (1, 0.85, 0.3, 1), False, "Horizontal")])])
    display = [node("Timer", (0.5, 0.5), (300, 50), (0, 10), components=[text("00:00:00", 40, bold=True)])]
    if with_bar_in_display:
        display.append(bar)
    children = [
        node("Title", (0.5, 1), (360, 60), (0, -40), components=[text(title, 30, bold=True)]),
        node("TimeLabel", (0.5, 0.5), (360, 50), (0, 10), components=[text("Checking Time", 32)]),
        node("Countdown", (0.5, 0), (360, 90), (0, 55), children=display),
    ]
    if not with_bar_in_display:
        bar = dict(bar, name="Progress")
        bar["position"] = [0, 30, 0]
        bar["components"] = [rect((0.5, 0), (300, 22))] + bar["components"][1:]
        children.append(bar)
    return children


def daily_reward(name, timer, progress, reward):
    return {"type": "DailyReward", "fields": {
        "RewardName": name, "timerButton": timer["button"], "timeLabel": timer["button"] + "/TimeLabel",
        "timer": timer["button"] + "/Countdown/Timer", "_progress": progress,
        "hours": 2, "minutes": 0, "seconds": 0, "RewardToEarn": reward}}


def shaker():
    return {"type": "Animator", "fields": {"states": [{"name": "ShakeAnimation", "clip": "ShakeAnimation"}]}}


def daily_button(name, path, components):
    return node(name, stretch=True, components=[
        image("Button", ORANGE), {"type": "Button", "fields": {"interactable": False, "onClick": [
            call("DailyReward", "rewardClicked", target=path)]}}] + components)


challenge_path = "ChallengeFrame/DailyChallange"
challenge = daily_button("DailyChallange", challenge_path, [daily_reward(
    "DailyChallange", {"button": challenge_path}, challenge_path + "/Countdown/Bar/Fill", 1000)])
challenge["children"] = daily_face("DAILY CHALLENGE", True)
reward = node("DailyReward", (0, 0.5), (400, 240), (250, -150), components=[
    image("Button", BLUE), {"type": "Button", "fields": {"interactable": False, "onClick": [
        call("DailyReward", "rewardClicked", target="DailyReward")]}},
    shaker(), daily_reward("DailyReward", {"button": "DailyReward"}, "DailyReward/Progress/Fill", 300)],
    children=daily_face("DAILY REWARD", False))
write("templates/screens/DailyButtons.json", {
    "components": [rect(stretch=True)],
    "children": [node("ChallengeFrame", (0, 0.5), (400, 240), (250, 130), components=[shaker()],
                      children=[challenge]), reward]})
print("pause, tutorial and daily buttons written")
