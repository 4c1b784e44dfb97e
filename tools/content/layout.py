"""What the screen generators share: writing content files, the UI building blocks (RectTransform,
objects, images, texts) and the game's one visual language: its colours, its button (a bevelled
face with a bold outlined label, and an icon where one helps), round icon buttons with a caption,
panels with a coloured header, coin amounts that always carry the coin.

Layout is in pixels of a 1920 x 1080 reference screen; anchors are 0..1 of the parent. Every canvas
scales in Expand mode, so that the whole 1920 x 1080 box shows on any screen from 4:3 to 21:9 and a
screen of another shape only adds room around it: a screen's controls belong inside that box, and
anything anchored to a corner or an edge is anchored inside the safe area."""

import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content")

# ---- colours ---------------------------------------------------------------------------------------
GREEN = (0.24, 0.74, 0.3, 1)     # the way on: play, start, next, collect
ORANGE = (1.0, 0.6, 0.12, 1)     # coins and the shop
BLUE = (0.2, 0.52, 0.94, 1)      # everything else a player may open
RED = (0.9, 0.26, 0.22, 1)       # leaving for good
PURPLE = (0.54, 0.34, 0.91, 1)   # a video for a reward
GREY = (0.36, 0.4, 0.5, 1)       # back, close
GOLD = (1.0, 0.8, 0.22, 1)       # amounts and titles
WHITE = (1, 1, 1, 1)
MUTED = (0.78, 0.82, 0.9, 1)     # secondary text
PANEL = (0.1, 0.13, 0.2, 0.97)
PANEL_INSET = (0.05, 0.07, 0.11, 0.7)
INK = (0.04, 0.05, 0.09, 0.7)    # outlines of labels


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# ---- building blocks -------------------------------------------------------------------------------
def rect(anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), stretch=False, pivot=(0.5, 0.5)):
    if stretch:
        return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0],
                                                      "pivot": [0.5, 0.5]}}
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                 "sizeDelta": list(size), "pivot": list(pivot)}}


def node(name, anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), stretch=False, components=(), children=(),
         active=True, pivot=(0.5, 0.5), safe=False):
    """`safe`: anchored inside the safe area of the screen (for what sits at a corner or an edge)."""
    comps = [rect(anchor, size, pos, stretch, pivot)] + list(components)
    if safe:
        comps.append({"type": "SafeArea"})
    n = {"name": name, "components": comps}
    if pos != (0, 0):
        n["position"] = [pos[0], pos[1], 0]
    if children:
        n["children"] = list(children)
    if not active:
        n["active"] = False
    return n


def image(sprite=None, color=(1, 1, 1, 1), raycast=True, filled=None, origin=None):
    f = {"color": list(color), "raycastTarget": raycast}
    if sprite:
        f["sprite"] = sprite
    if filled:
        f["type"] = "Filled"
        f["fillMethod"] = filled
    if origin is not None:
        f["fillOrigin"] = origin
    return {"type": "Image", "fields": f}


def text(s, size=36, color=(1, 1, 1, 1), align="MiddleCenter", bold=False, outline=None):
    f = {"text": s, "fontSize": size, "color": list(color), "alignment": align, "bold": bold, "raycastTarget": False}
    if outline is None:
        outline = max(2, round(size / 14)) if bold else 0
    if outline:
        f["outline"] = outline
        f["outlineColor"] = list(INK)
    return {"type": "Text", "fields": f}


def call(component, method, arg=None, target="."):
    c = {"target": target, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def canvas(order):
    return {"type": "Canvas", "fields": {"referenceResolution": [1920, 1080], "screenMatchMode": "Expand",
                                          "sortingOrder": order}}


def screen(children, components=(), order=10):
    return {"components": [canvas(order), rect(stretch=True)] + list(components), "children": list(children)}


def enters(scale=0.86, offset=(0, 0), duration=0.24, ease="OutBack"):
    """The panel pops in (and fades out when it goes)."""
    return {"type": "UiTransition", "fields": {"duration": duration, "fromScale": scale, "fromOffset": list(offset),
                                                "ease": ease, "leaveDuration": 0.14}}


def slides_in(offset=(0, -40)):
    """A whole screen drifts in and fades."""
    return enters(1.0, offset, 0.28, "OutCubic")


# ---- the game's look -------------------------------------------------------------------------------
def label(name, s, anchor=(0.5, 0.5), size=(600, 80), pos=(0, 0), font=40, color=WHITE, bold=True,
          align="MiddleCenter", active=True, safe=False, outline=None):
    return node(name, anchor, size, pos, components=[text(s, font, color, align, bold, outline)], active=active,
                safe=safe)


def picture(name, sprite, anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), color=WHITE, active=True, safe=False,
            components=()):
    return node(name, anchor, size, pos, components=[image(sprite, color, raycast=False)] + list(components),
                active=active, safe=safe)


def text_width(s, font):
    """About how wide a bold label is (the game's bold face averages near 0.78 em a capital)."""
    return sum(0.36 if c == " " else 0.78 if c.isupper() or c.isdigit() else 0.62 for c in s) * font


def button(name, caption, calls, anchor=(0.5, 0.5), size=(360, 110), pos=(0, 0), color=GREEN, font=None,
           icon=None, active=True, interactable=True, safe=False, sprite="Button", children=(), default=False):
    """The game's button: a bevelled face of its colour, a bold label, an icon before it if given.
    `default`: the screen's likely next choice, shown with the focused look while it is up."""
    font = font or max(28, min(56, int(size[1] * 0.38)))
    fields = {"onClick": calls}
    if not interactable:
        fields["interactable"] = False
    kids = []
    bevel = 10  # the lip under the face (the Button sprite's bevel): labels sit on the face above it
    if icon:
        # The icon just before the label, the two centred together on the face.
        side = int(size[1] * 0.6)
        gap = int(font * 0.3)
        room = size[0] - side - gap - 56
        while font > 22 and text_width(caption, font) > room:  # one line, whatever the caption
            font -= 2
        width = min(room, text_width(caption, font))
        left = -(side + gap + width) / 2
        kids.append(picture("Icon", icon, (0.5, 0.5), (side, side), (left + side / 2, bevel / 2)))
        kids.append(node("Label", size=(room, size[1]), pos=(left + side + gap + room / 2, bevel / 2),
                         components=[text(caption, font, align="MiddleLeft", bold=True)]))
    else:
        while font > 22 and text_width(caption, font) > size[0] - 36:
            font -= 2
        kids.append(node("Label", size=(size[0] - 24, size[1]), pos=(0, bevel / 2),
                         components=[text(caption, font, bold=True)]))
    comps = [image(sprite, color), {"type": "Button", "fields": fields}] + ([{"type": "SelectOnShow"}] if default else [])
    return node(name, anchor, size, pos, components=comps, children=kids + list(children), active=active, safe=safe)


def round_button(name, icon, calls, caption=None, anchor=(0.5, 0.5), size=120, pos=(0, 0), color=BLUE,
                 safe=False, caption_font=28, active=True):
    """A round button with a white sign, its caption under it."""
    kids = [picture("Icon", icon, size=(size * 0.6, size * 0.6), pos=(0, 5))]
    if caption:
        kids.append(label("Caption", caption, (0.5, 0), (max(size + 60, len(caption) * caption_font * 0.75), 44),
                          (0, -26), caption_font))
    return node(name, anchor, (size, size), pos, components=[
        image("RoundButton", color), {"type": "Button", "fields": {"onClick": calls}}], children=kids, safe=safe,
        active=active)


def coins(name, amount_text, anchor=(0.5, 0.5), pos=(0, 0), font=48, width=300, coin=None, color=GOLD,
          text_name="Amount", active=True, safe=False):
    """A coin amount: the coin, then its number (the text a script writes is the child `text_name`)."""
    coin = coin or int(font * 1.25)
    height = max(coin, int(font * 1.4))
    return node(name, anchor, (coin + 12 + width, height), pos, children=[
        picture("Coin", "Coin", (0, 0.5), (coin, coin), (coin / 2, 0)),
        node(text_name, (0, 0.5), (width, height), (coin + 12 + width / 2, 0),
             components=[text(amount_text, font, color, "MiddleLeft", bold=True)])], active=active, safe=safe)


def dim(name="Dim", alpha=0.62):
    """Darkens what lies below and takes every touch, so nothing under a dialog can be pressed."""
    return node(name, stretch=True, components=[image(None, (0.02, 0.03, 0.06, alpha))])


def panel(name, children, size=(1100, 760), pos=(0, 0), title=None, accent=BLUE, active=True, color=PANEL,
          motion=True, components=()):
    """A card: a coloured header with the title, the body below it."""
    kids = []
    if title:
        kids.append(node("Header", (0.5, 1), (size[0], 128), (0, -64), components=[image("PanelHeader", accent,
                                                                                           raycast=False)]))
        kids.append(label("Title", title, (0.5, 1), (size[0] - 80, 110), (0, -62), 60, WHITE, outline=4))
    comps = [image("Panel", color)] + ([enters()] if motion else []) + list(components)
    return node(name, size=size, pos=pos, components=comps, children=kids + list(children), active=active)


def inset(name, size, pos=(0, 0), anchor=(0.5, 0.5), children=(), color=PANEL_INSET):
    """A darker well inside a panel, for numbers and lists."""
    return node(name, anchor, size, pos, components=[image("Inset", color, raycast=False)], children=children)


# Sprites of the look: shapes the renderer draws, and the pictures of content/ui (tools/assets/icons.py).
PICTURES = {
    "Coin": "coin", "CoinStack": "coin_stack", "CoinBag": "coin_bag", "CoinChest": "coin_chest", "Star": "star",
    "StarEmpty": "star_empty", "Lock": "lock", "Trophy": "trophy", "Gift": "gift", "Heart": "heart",
    "Shell": "shell", "TankIcon": "tank", "Clock": "clock", "Target": "target", "Bolt": "bolt",
    "FireRate": "firerate", "Damage": "damage", "Hand": "hand", "Video": "video", "PlayIcon": "play",
    "Pause": "pause", "Close": "close", "LeftIcon": "left", "RightIcon": "right", "BackIcon": "back",
    "NextIcon": "next", "Gear": "gear", "SoundOn": "sound_on", "SoundOff": "sound_off", "MusicOn": "music_on",
    "MusicOff": "music_off", "InfoIcon": "info", "Crown": "crown", "Power": "power", "Home": "home",
    "Retry": "retry", "Wrench": "wrench", "Cart": "cart", "Check": "check", "Plus": "plus", "Battery": "battery",
    "Splash": "splash",
}


def sprites():
    s = {
        "Panel": {"shape": "RoundedRect", "cornerRadius": 34, "bevel": 10},
        "PanelHeader": {"shape": "RoundedRect", "cornerRadius": 34},
        "Inset": {"shape": "RoundedRect", "cornerRadius": 22},
        "Button": {"shape": "RoundedRect", "cornerRadius": 26, "bevel": 10},
        "RoundButton": {"shape": "RoundedRect", "cornerRadius": 999, "bevel": 9},
        "Pill": {"shape": "RoundedRect", "cornerRadius": 999},
        "Bar": {"shape": "RoundedRect", "cornerRadius": 12},
        "Circle": {"shape": "Circle"},
        "Ring": {"shape": "Ring", "border": 10},
    }
    for name, pic in PICTURES.items():
        s[name] = {"shape": "Picture", "picture": pic}
    return s
