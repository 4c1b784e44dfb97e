#!/usr/bin/env python3
"""Writes the pause screen, the in-level control tutorial overlay, the main menu's two daily cards
and the few sprites and clips they use, in the look of layout.py. Layout is in pixels of the
1920 x 1080 reference screen. Run from the repository root; the output is committed.

    content/templates/screens/PauseScreen.json        the pause screen (created by the HUD's pause button)
    content/templates/screens/GameplayTutorial.json   the tutorial overlay, a root of both level scenes
    content/templates/screens/DailyButtons.json       daily challenge and daily reward, a child of the main menu
    content/assets/overlays.json                      scheme button looks and the daily cards' shake
"""

from layout import (BLUE, GOLD, GREEN, GREY, MUTED, ORANGE, PANEL, WHITE, button, call, canvas, dim, enters, image,
                    label, node, panel, picture, rect, write)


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
        "SchemeOn": {"shape": "RoundedRect", "cornerRadius": 26, "bevel": 10, "color": list(GREEN)},
        "SchemeOff": {"shape": "RoundedRect", "cornerRadius": 26, "bevel": 10, "color": [0.3, 0.33, 0.4, 1]},
    },
    "animation": {"ShakeAnimation": {"length": 0.6, "loop": False, "tracks": shake_keys()}},
})

# ---- pause screen -------------------------------------------------------------------------------
# The scheme buttons carry the selected or unselected look (the Pause component swaps them); the
# picture on each says which scheme it is.
def scheme(name, caption, arg, icon, x):
    b = button(name, caption, [call("Pause", "switchAttack", arg)], pos=(x, 100), size=(460, 130), font=30,
               color=WHITE, sprite="SchemeOff", icon=icon)
    return b


pause = {"components": [canvas(40), rect(stretch=True), {"type": "Pause", "fields": {
    "On": "SchemeOn", "Off": "SchemeOff", "TouchShoot": "Panel/TouchShoot",
    "JoystickSHoot": "Panel/JoystickShoot", "restart": "Panel/Retry"}}],
    "children": [
        # Takes every touch, so nothing of the frozen HUD below can be pressed.
        dim(),
        panel("Panel", [
            label("Scheme", "SHOOTING CONTROLS", (0.5, 1), (900, 60), (0, -180), 34, MUTED),
            scheme("TouchShoot", "TAP TO SHOOT", 0, "Hand", -240),
            scheme("JoystickShoot", "STICK TO SHOOT", 1, "Target", 240),
            button("Resume", "RESUME", [call("Pause", "Resume")], pos=(0, -70), size=(520, 140), color=GREEN,
                   icon="PlayIcon", font=50, default=True),
            button("Retry", "RETRY", [call("Pause", "Retry")], pos=(-210, -240), size=(380, 120), color=ORANGE,
                   icon="Retry"),
            button("Menu", "MENU", [call("Pause", "MenuSelect")], pos=(210, -240), size=(380, 120), color=GREY,
                   icon="Home"),
        ], size=(1100, 780), pos=(0, -40), title="PAUSED", accent=BLUE),
    ]}
write("templates/screens/PauseScreen.json", pause)

# ---- gameplay tutorial --------------------------------------------------------------------------
# The overlay darkens everything below it (the HUD's canvas is order 0) and takes every tap while it
# is up: a tap advances the tutorial and fires nothing. The hands wait in a hidden holder until the tutorial lifts them into the overlay.
def hint_box(name, lines, children=(), pos=(0, 300), size=(1100, 220)):
    title, _, rest = lines.partition("\n")
    return node(name, size=size, pos=pos, active=False, components=[image("Panel", PANEL), enters(0.9)],
                children=[label("Title", title, (0.5, 1), (size[0] - 60, 80), (0, -62), 46, GOLD),
                          label("Text", rest, (0.5, 0), (size[0] - 60, 80), (0, 62), 36, WHITE, bold=False)] +
                list(children))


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
    label("Text", "Left stick: drive    Tap the arena: fire\nWhen the SP gauge is full, your next shot is special",
          size=(1040, 220), font=36, bold=False)])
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

# ---- daily cards --------------------------------------------------------------------------------
# Two cards at the right of the main menu. The challenge's countdown shakes its frame (the parent of
# the button); the reward's shakes itself.
CARD = (460, 260)


def daily_face(title, art, with_bar_in_display):
    bar = node("Bar", (0.5, 0.5), (260, 22), (60, -28), components=[image("Bar", (0, 0, 0, 0.55), raycast=False)],
               children=[node("Fill", stretch=True, components=[image("Bar", (1, 0.85, 0.3, 1), False, "Horizontal")])])
    display = [label("Timer", "00:00:00", (0.5, 0.5), (260, 50), (60, 12), 38)]
    if with_bar_in_display:
        display.append(bar)
    children = [
        label("Title", title, (0.5, 1), (420, 60), (0, -44), 34),
        picture("Art", art, (0, 0.5), (120, 120), (85, -22)),
        label("TimeLabel", "Checking Time", (0.5, 0.5), (280, 80), (70, -8), 30, bold=False),
        node("Countdown", (0.5, 0), (400, 90), (0, 50), children=display),
    ]
    if not with_bar_in_display:
        bar = dict(bar, name="Progress")
        bar["position"] = [60, 30, 0]
        bar["components"] = [rect((0.5, 0), (260, 22))] + bar["components"][1:]
        children.append(bar)
    return children


def daily_reward(name, timer, progress, reward):
    return {"type": "DailyReward", "fields": {
        "RewardName": name, "timerButton": timer["button"], "timeLabel": timer["button"] + "/TimeLabel",
        "timer": timer["button"] + "/Countdown/Timer", "_progress": progress,
        "hours": 2, "minutes": 0, "seconds": 0, "RewardToEarn": reward}}


def shaker():
    return {"type": "Animator", "fields": {"states": [{"name": "ShakeAnimation", "clip": "ShakeAnimation"}]}}


def daily_button(name, path, components, color):
    return node(name, stretch=True, components=[
        image("Card", color), {"type": "Button", "fields": {"interactable": False, "onClick": [
            call("DailyReward", "rewardClicked", target=path)]}}] + components)


challenge_path = "ChallengeFrame/DailyChallange"
challenge = daily_button("DailyChallange", challenge_path, [daily_reward(
    "DailyChallange", {"button": challenge_path}, challenge_path + "/Countdown/Bar/Fill", 1000)], ORANGE)
challenge["children"] = daily_face("DAILY CHALLENGE", "Trophy", True)
reward = node("DailyReward", (0.5, 0.5), CARD, (0, -150), components=[
    image("Card", BLUE), {"type": "Button", "fields": {"interactable": False, "onClick": [
        call("DailyReward", "rewardClicked", target="DailyReward")]}},
    shaker(), daily_reward("DailyReward", {"button": "DailyReward"}, "DailyReward/Progress/Fill", 300)],
    children=daily_face("DAILY REWARD", "Gift", False))
# Set a little above the middle: the cross-promotion banner sits under them in the menu's corner.
daily = node("DailyButtons", (1, 0.5), (CARD[0], 600), (-CARD[0] / 2 - 30, -10), safe=True, children=[
    node("ChallengeFrame", (0.5, 0.5), CARD, (0, 150), components=[shaker()], children=[challenge]), reward])
del daily["name"]  # a template's root is named after its file
write("templates/screens/DailyButtons.json", daily)
print("pause, tutorial and daily buttons written")
