#!/usr/bin/env python3
"""Draws the UI's pictures into content/ui: the icons of the menus, the HUD and the result screens
(coloured objects with a dark outline and a soft shadow, and white glyphs that sit on coloured
buttons) and the title screen's art. Pure Python (tools/assets/ui_paint.py).

    python3 tools/assets/icons.py            write every picture
    python3 tools/assets/icons.py --check    report pictures that differ from what this script makes
    python3 tools/assets/icons.py NAME...    write only these (while drawing one)
"""

import math
import os
import sys
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(__file__))
from ui_paint import (Picture, alpha, arc, box, circle, cut, ellipse, flat, grow, hexcolor, intersect,  # noqa: E402
                      linear, outline, polygon, radial, ring, rotate, segment, shade, shift, star,
                      star_points, union)

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "ui")
SIZE = 160  # icons are drawn at up to about this many pixels on a 1080-line screen
MARGIN = 0.12  # clear around the drawing: its outline and its shadow stay inside the picture
EVERYWHERE = (-1.0, -1.0, 1.0, 1.0)

INK = hexcolor("#1b1f2a")  # the outline of every object
WHITE = (1.0, 1.0, 1.0, 1.0)
GOLD = hexcolor("#ffc22e")
SHADOW = (0.0, 0.0, 0.0, 0.38)


# ---- the two styles --------------------------------------------------------------------------------
def shadow(pic, shape, depth=0.07, blur=7.0, strength=1.0):
    pic.fill(shift(grow(shape, 0.02), 0.0, -depth), alpha(SHADOW, strength), EVERYWHERE, soft=blur)


def body(pic, shape, base, top=0.3, bottom=-0.2, y0=-0.9, y1=0.9, ink=0.075):
    """An object's part: its dark outline, then the part lit from above."""
    pic.fill(grow(shape, ink), INK, EVERYWHERE)
    pic.fill(shape, linear(0, y1, shade(base, top), 0, y0, shade(base, bottom)), EVERYWHERE)


def gloss(pic, shape, cx=-0.25, cy=0.45, rx=0.7, ry=0.4, strength=0.35):
    """The shine on the upper part of a part."""
    pic.fill(intersect(grow(shape, -0.08), ellipse(cx, cy, rx, ry)), (1, 1, 1, strength), EVERYWHERE, soft=3.0)


def obj(pic, shape, base, **kw):
    shadow(pic, shape)
    body(pic, shape, base, **kw)
    gloss(pic, shape)


def glyph(pic, shape, color=WHITE):
    """A white sign for a coloured button: a soft dark shadow below, the sign lit from above."""
    pic.fill(shift(shape, 0.0, -0.06), (0, 0, 0, 0.35), EVERYWHERE, soft=5.0)
    pic.fill(shape, linear(0, 0.8, color, 0, -0.8, shade(color, -0.12)), EVERYWHERE)


# ---- objects ---------------------------------------------------------------------------------------
def coin_face(pic, cx, cy, r):
    disc = circle(cx, cy, r)
    shadow(pic, disc, depth=0.06 * r / 0.85)
    pic.fill(grow(disc, 0.07 * r / 0.85), INK, EVERYWHERE)
    pic.fill(disc, linear(cx, cy + r, shade(GOLD, 0.25), cx, cy - r, hexcolor("#e08a12")), EVERYWHERE)
    inner = circle(cx, cy, r * 0.74)
    pic.fill(ring(cx, cy, r * 0.74, r * 0.035), alpha(hexcolor("#b86a0c"), 0.9), EVERYWHERE)
    pic.fill(inner, linear(cx, cy - r, shade(GOLD, 0.1), cx, cy + r, hexcolor("#f0a11e")), EVERYWHERE)
    emblem = star(cx, cy - r * 0.03, r * 0.46, r * 0.2)
    pic.fill(shift(emblem, 0, -r * 0.04), alpha(hexcolor("#a85d08"), 0.9), EVERYWHERE, soft=2.0)
    pic.fill(emblem, linear(cx, cy + r * 0.5, hexcolor("#fff2b0"), cx, cy - r * 0.5, shade(GOLD, 0.2)), EVERYWHERE)
    pic.fill(intersect(disc, ellipse(cx - r * 0.35, cy + r * 0.55, r * 0.55, r * 0.28)), (1, 1, 1, 0.4),
             EVERYWHERE, soft=3.0)


def coin(pic):
    coin_face(pic, 0, 0.03, 0.86)


def coin_edge(pic, cx, cy, rx, ry, thick):
    """A coin lying flat, seen from the side: its rim below, its face on top."""
    rim = union(ellipse(cx, cy - thick, rx, ry), box(cx, cy - thick / 2, rx, thick / 2))
    pic.fill(grow(rim, 0.06), INK, EVERYWHERE)
    pic.fill(rim, linear(cx - rx, 0, hexcolor("#c7750e"), cx + rx, 0, hexcolor("#f0a52a")), EVERYWHERE)
    top = ellipse(cx, cy, rx, ry)
    pic.fill(top, linear(cx, cy + ry, shade(GOLD, 0.3), cx, cy - ry, hexcolor("#f0a11e")), EVERYWHERE)
    pic.fill(outline(ellipse(cx, cy, rx * 0.72, ry * 0.72), 0.02), alpha(hexcolor("#b86a0c"), 0.8), EVERYWHERE)


def coin_stack(pic):
    shadow(pic, ellipse(0, -0.62, 0.7, 0.2), depth=0.02, blur=9)
    for k in range(5):
        coin_edge(pic, 0.0 + (0.03 if k % 2 else -0.03), -0.55 + k * 0.2, 0.66, 0.2, 0.12)
    coin_face(pic, 0.48, -0.4, 0.42)


def coin_bag(pic):
    sack = union(circle(0, -0.28, 0.66), polygon([(-0.34, 0.1), (0.34, 0.1), (0.2, 0.52), (-0.2, 0.52)]))
    neck_top = polygon([(-0.42, 0.78), (-0.2, 0.5), (0.2, 0.5), (0.42, 0.78), (0.1, 0.68), (-0.1, 0.68)])
    brown = hexcolor("#b9793a")
    shadow(pic, union(sack, neck_top))
    body(pic, union(sack, neck_top), brown)
    pic.fill(box(0, 0.47, 0.27, 0.06, 0.05), hexcolor("#6b3f1a"), EVERYWHERE)
    gloss(pic, sack, cx=-0.3, cy=0.0, rx=0.3, ry=0.35, strength=0.25)
    coin_face(pic, 0.0, -0.33, 0.36)


def coin_chest(pic):
    wood = hexcolor("#a55a26")
    base = box(0, -0.38, 0.86, 0.42, 0.08)
    lid = union(box(0, 0.14, 0.86, 0.16, 0.06), ellipse(0, 0.22, 0.86, 0.34))
    lid = intersect(lid, box(0, 0.22, 0.86, 0.34))
    shadow(pic, union(base, lid))
    # coins heaped in the open chest
    for cx, cy in ((-0.45, 0.38), (0.0, 0.5), (0.42, 0.36), (-0.2, 0.62), (0.24, 0.64)):
        coin_face(pic, cx, cy, 0.28)
    body(pic, base, wood)
    for x in (-0.58, 0.58):
        pic.fill(box(x, -0.38, 0.08, 0.42), hexcolor("#f2b233"), EVERYWHERE)
    pic.fill(box(0, -0.02, 0.88, 0.07), hexcolor("#f2b233"), EVERYWHERE)
    lock = box(0, -0.2, 0.14, 0.16, 0.04)
    pic.fill(grow(lock, 0.05), INK, EVERYWHERE)
    pic.fill(lock, hexcolor("#ffd24a"), EVERYWHERE)
    pic.fill(circle(0, -0.18, 0.045), INK, EVERYWHERE)


def star_icon(pic):
    s = star(0, -0.04, 0.98, 0.45)
    shadow(pic, s)
    pic.fill(grow(s, 0.08), INK, EVERYWHERE)
    pic.fill(s, linear(0, 0.9, hexcolor("#fff08a"), 0, -0.8, hexcolor("#ffab12")), EVERYWHERE)
    inner = star(0, -0.04, 0.62, 0.29)
    pic.fill(inner, alpha(hexcolor("#ffe36a"), 0.7), EVERYWHERE, soft=3.0)
    gloss(pic, s, cx=-0.2, cy=0.35, rx=0.5, ry=0.3, strength=0.45)


def star_empty(pic):
    s = star(0, -0.04, 0.98, 0.45)
    pic.fill(grow(s, 0.08), alpha(INK, 0.9), EVERYWHERE)
    pic.fill(s, linear(0, 0.9, hexcolor("#2b3140"), 0, -0.8, hexcolor("#3c4458")), EVERYWHERE)
    pic.fill(outline(grow(s, -0.1), 0.02), (1, 1, 1, 0.08), EVERYWHERE)


def lock(pic):
    shackle = cut(intersect(ring(0, 0.22, 0.4, 0.11), box(0, 0.5, 1, 0.5)),
                  box(0, -0.5, 1, 0.5))
    shackle = union(shackle, box(-0.4, 0.1, 0.11, 0.14), box(0.4, 0.1, 0.11, 0.14))
    steel = hexcolor("#b9c3cf")
    shadow(pic, shackle)
    body(pic, shackle, steel)
    case = box(0, -0.35, 0.68, 0.5, 0.14)
    shadow(pic, case)
    body(pic, case, hexcolor("#f2b233"))
    gloss(pic, case, cy=-0.05, rx=0.55, ry=0.2)
    hole = union(circle(0, -0.28, 0.13), polygon([(-0.08, -0.32), (0.08, -0.32), (0.05, -0.58), (-0.05, -0.58)]))
    pic.fill(hole, INK, EVERYWHERE)


def trophy(pic):
    cup = union(intersect(circle(0, 0.42, 0.62), box(0, 0.12, 0.62, 0.36)), box(0, 0.6, 0.62, 0.14))
    handles = union(ring(-0.62, 0.36, 0.2, 0.07), ring(0.62, 0.36, 0.2, 0.07))
    stem = polygon([(-0.1, -0.15), (0.1, -0.15), (0.18, -0.5), (-0.18, -0.5)])
    foot = box(0, -0.62, 0.46, 0.14, 0.05)
    shape = union(cup, handles, stem, foot)
    shadow(pic, shape)
    body(pic, shape, GOLD, top=0.35, bottom=-0.25)
    pic.fill(star(0, 0.32, 0.22, 0.1), hexcolor("#fff4b8"), EVERYWHERE)
    gloss(pic, cup, cx=-0.25, cy=0.55, rx=0.25, ry=0.18, strength=0.5)


def gift(pic):
    red = hexcolor("#e8423a")
    boxshape = box(0, -0.34, 0.74, 0.5, 0.06)
    lid = box(0, 0.22, 0.84, 0.16, 0.06)
    bows = union(ellipse(-0.3, 0.52, 0.3, 0.2), ellipse(0.3, 0.52, 0.3, 0.2))
    shadow(pic, union(boxshape, lid, bows))
    body(pic, bows, hexcolor("#ffd23a"))
    body(pic, boxshape, red)
    body(pic, lid, shade(red, 0.1))
    pic.fill(box(0, -0.14, 0.14, 0.7), hexcolor("#ffd23a"), EVERYWHERE)
    gloss(pic, lid, cy=0.28, rx=0.6, ry=0.08)


def heart(pic):
    shape = union(circle(-0.36, 0.22, 0.46), circle(0.36, 0.22, 0.46),
                  polygon([(-0.79, 0.08), (0.79, 0.08), (0, -0.85)]))
    obj(pic, shape, hexcolor("#ef3e4a"))


def shell(pic):
    tip = union(intersect(ellipse(0, 0.2, 0.3, 0.75), box(0, 0.5, 0.3, 0.5)), box(0, 0.1, 0.3, 0.12))
    case = box(0, -0.45, 0.3, 0.45, 0.04)
    rim = box(0, -0.88, 0.36, 0.06, 0.02)
    shape = union(tip, case, rim)
    shadow(pic, rotate(shape, -0.5))
    body(pic, rotate(union(case, rim), -0.5), hexcolor("#e3a93a"))
    body(pic, rotate(tip, -0.5), hexcolor("#9aa4b0"))
    gloss(pic, rotate(case, -0.5), cx=-0.1, cy=-0.1, rx=0.12, ry=0.5, strength=0.4)


def tank(pic):
    red = hexcolor("#d8463c")
    hull = polygon([(-0.9, -0.18), (0.9, -0.18), (0.72, -0.62), (-0.72, -0.62)])
    wheels = [circle(x, -0.45, 0.12) for x in (-0.52, -0.18, 0.16, 0.5)]
    turret = union(box(-0.08, 0.12, 0.42, 0.22, 0.12))
    barrel = box(0.6, 0.16, 0.38, 0.07, 0.03)
    whole = union(hull, turret, barrel)
    shadow(pic, whole)
    body(pic, barrel, shade(red, -0.2))
    body(pic, turret, red)
    body(pic, hull, shade(red, -0.1))
    for w in wheels:
        pic.fill(w, hexcolor("#3a3f4c"), EVERYWHERE)
    gloss(pic, turret, cx=-0.2, cy=0.25, rx=0.3, ry=0.08)


def clock(pic):
    face = circle(0, 0, 0.82)
    shadow(pic, face)
    body(pic, face, hexcolor("#5aa0ff"))
    pic.fill(circle(0, 0, 0.64), linear(0, 0.6, WHITE, 0, -0.6, hexcolor("#dfe7f5")), EVERYWHERE)
    for k in range(12):
        a = k * math.pi / 6
        pic.fill(segment(math.cos(a) * 0.5, math.sin(a) * 0.5, math.cos(a) * 0.58, math.sin(a) * 0.58, 0.025),
                 INK, EVERYWHERE)
    pic.fill(union(segment(0, 0, 0, 0.44, 0.05), segment(0, 0, 0.3, -0.12, 0.05)), INK, EVERYWHERE)
    pic.fill(circle(0, 0, 0.07), hexcolor("#ef3e4a"), EVERYWHERE)


def target(pic):
    outer = circle(0, 0, 0.84)
    shadow(pic, outer)
    pic.fill(grow(outer, 0.07), INK, EVERYWHERE)
    for r, c in ((0.84, "#ef3e4a"), (0.64, "#ffffff"), (0.44, "#ef3e4a"), (0.22, "#ffffff")):
        pic.fill(circle(0, 0, r), hexcolor(c), EVERYWHERE)
    cross = union(box(0, 0, 0.025, 0.92), box(0, 0, 0.92, 0.025))
    pic.fill(cut(cross, circle(0, 0, 0.1)), INK, EVERYWHERE)
    gloss(pic, outer, cx=-0.3, cy=0.45, rx=0.45, ry=0.25, strength=0.25)


def bolt(pic):
    shape = polygon([(0.2, 0.95), (-0.58, -0.08), (-0.06, -0.08), (-0.28, -0.95), (0.58, 0.14), (0.06, 0.14)])
    obj(pic, shape, hexcolor("#ffd12e"))


def firerate(pic):
    for k, x in enumerate((-0.5, 0.0, 0.5)):
        tip = intersect(ellipse(x, 0.1 + k * 0.0, 0.16, 0.5), box(x, 0.35, 0.16, 0.3))
        case = box(x, -0.35, 0.16, 0.42, 0.03)
        shadow(pic, union(tip, case), strength=0.6)
        body(pic, case, hexcolor("#e3a93a"), ink=0.06)
        body(pic, tip, hexcolor("#ff7a3a"), ink=0.06)


def damage(pic):
    burst = star(0, 0, 0.95, 0.55, points=9, turn=0.1)
    shadow(pic, burst)
    body(pic, burst, hexcolor("#ff6a2a"))
    pic.fill(star(0, 0, 0.62, 0.36, points=9, turn=0.3), hexcolor("#ffc02e"), EVERYWHERE)
    pic.fill(circle(0, 0, 0.24), hexcolor("#fff3b0"), EVERYWHERE, soft=4.0)


def hand(pic):
    finger = box(-0.16, 0.32, 0.14, 0.55, 0.14)
    palm = box(0.12, -0.38, 0.5, 0.42, 0.22)
    knuckles = union(*[box(x, -0.06, 0.12, 0.16, 0.12) for x in (0.1, 0.34, 0.56)])
    thumb = segment(-0.36, -0.25, -0.66, 0.08, 0.14)
    shape = union(finger, palm, knuckles, thumb)
    shadow(pic, shape)
    body(pic, shape, hexcolor("#ffe2c4"), top=0.2, bottom=-0.1)


def video(pic):
    screen = box(0, 0.04, 0.86, 0.62, 0.16)
    obj(pic, screen, hexcolor("#8a56e8"))
    pic.fill(polygon([(-0.22, -0.3), (0.4, 0.04), (-0.22, 0.38)]), WHITE, EVERYWHERE)


def crack(pic):
    """Glass struck from behind: jagged cracks running out of a point, a ring of shorter ones."""
    import random
    rnd = random.Random(7)  # the same cracks every run
    parts = []
    for k in range(9):
        a = k * 2 * math.pi / 9 + rnd.uniform(-0.2, 0.2)
        x, y, r = 0.0, 0.0, 0.0
        while r < 0.95:
            step = rnd.uniform(0.12, 0.22)
            a += rnd.uniform(-0.35, 0.35)
            nx, ny = x + math.cos(a) * step, y + math.sin(a) * step
            parts.append(segment(x, y, nx, ny, 0.012 * (1.2 - r)))
            x, y, r = nx, ny, math.hypot(nx, ny)
    for k in range(14):
        a0 = k * 2 * math.pi / 14 + rnd.uniform(0, 0.2)
        r0 = rnd.uniform(0.28, 0.42)
        parts.append(segment(math.cos(a0) * r0, math.sin(a0) * r0, math.cos(a0 + 0.42) * r0 * 1.08,
                             math.sin(a0 + 0.42) * r0 * 1.08, 0.008))
    lines = union(*parts)
    pic.fill(grow(lines, 0.012), (0, 0, 0, 0.35), EVERYWHERE, soft=2.0)
    pic.fill(lines, (1, 1, 1, 0.92), EVERYWHERE)
    pic.fill(circle(0, 0, 0.06), (1, 1, 1, 0.5), EVERYWHERE, soft=6.0)


# ---- glyphs ----------------------------------------------------------------------------------------
def g_play(pic):
    glyph(pic, grow(polygon([(-0.45, -0.7), (0.72, 0.0), (-0.45, 0.7)]), 0.08))


def g_pause(pic):
    glyph(pic, union(box(-0.32, 0, 0.17, 0.7, 0.07), box(0.32, 0, 0.17, 0.7, 0.07)))


def g_close(pic):
    glyph(pic, union(segment(-0.55, -0.55, 0.55, 0.55, 0.16), segment(-0.55, 0.55, 0.55, -0.55, 0.16)))


def chevron(dx):
    return union(segment(0.25 * dx, 0.62, -0.3 * dx, 0.0, 0.17), segment(-0.3 * dx, 0.0, 0.25 * dx, -0.62, 0.17))


def g_left(pic):
    glyph(pic, chevron(1))


def g_right(pic):
    glyph(pic, chevron(-1))


def g_back(pic):
    glyph(pic, union(segment(-0.6, 0, 0.65, 0, 0.14), segment(-0.62, 0, -0.1, 0.5, 0.14),
                     segment(-0.62, 0, -0.1, -0.5, 0.14)))


def g_next(pic):
    glyph(pic, union(shift(chevron(-1), -0.28, 0), shift(chevron(-1), 0.3, 0)))


def g_gear(pic):
    def teeth(x, y):
        a = math.atan2(y, x)
        r = math.hypot(x, y)
        wave = max(-1.0, min(1.0, math.cos(a * 8) * 2.6))
        return r - (0.68 + 0.14 * wave)
    glyph(pic, cut(teeth, circle(0, 0, 0.27)))


def speaker():
    return union(box(-0.58, 0, 0.16, 0.22, 0.04),
                 polygon([(-0.5, -0.22), (-0.08, -0.62), (-0.08, 0.62), (-0.5, 0.22)]))


def g_sound_on(pic):
    waves = union(arc(-0.08, 0, 0.38, 0.075, -0.9, 0.9), arc(-0.08, 0, 0.68, 0.075, -0.9, 0.9))
    glyph(pic, union(speaker(), waves))


def g_sound_off(pic):
    x = union(segment(0.2, -0.3, 0.72, 0.3, 0.1), segment(0.2, 0.3, 0.72, -0.3, 0.1))
    glyph(pic, union(speaker(), x))


def note():
    heads = union(ellipse(-0.42, -0.5, 0.24, 0.19), ellipse(0.46, -0.36, 0.24, 0.19))
    stems = union(box(-0.22, 0.06, 0.065, 0.56), box(0.66, 0.2, 0.065, 0.56))
    beam = polygon([(-0.29, 0.5), (0.73, 0.66), (0.73, 0.86), (-0.29, 0.7)])
    return union(heads, stems, beam)


def g_music_on(pic):
    glyph(pic, note())


def g_music_off(pic):
    slash = segment(-0.78, -0.78, 0.78, 0.78, 0.1)
    glyph(pic, union(cut(note(), segment(-0.78, -0.78, 0.78, 0.78, 0.2)), slash))


def g_info(pic):
    glyph(pic, union(circle(0, 0.52, 0.15), box(0, -0.2, 0.13, 0.45, 0.05), box(-0.08, -0.6, 0.26, 0.07, 0.03),
                     box(-0.1, 0.17, 0.2, 0.07, 0.03)))


def g_crown(pic):
    pts = [(-0.75, -0.45), (-0.85, 0.45), (-0.4, 0.05), (0, 0.65), (0.4, 0.05), (0.85, 0.45), (0.75, -0.45)]
    glyph(pic, union(polygon(pts), box(0, -0.6, 0.75, 0.1, 0.04)))


def g_power(pic):
    glyph(pic, union(arc(0, -0.08, 0.55, 0.13, -4.2 + 2 * math.pi, 1.07 + 0.0), box(0, 0.35, 0.13, 0.38, 0.13)))


def g_home(pic):
    roof = polygon([(-0.8, 0.02), (0, 0.75), (0.8, 0.02)])
    house = cut(box(0, -0.35, 0.55, 0.42, 0.05), box(0, -0.5, 0.16, 0.28, 0.04))
    glyph(pic, union(roof, house))


def g_retry(pic):
    glyph(pic, union(arc(0, 0, 0.58, 0.14, 0.7, 0.7 + 5.0),
                     polygon([(0.22, 0.4), (0.78, 0.9), (0.84, 0.22)])))


def g_wrench(pic):
    head = cut(circle(0.42, 0.42, 0.36), union(box(0.6, 0.6, 0.16, 0.26), rotate(box(0.6, 0.6, 0.12, 0.3), 0.8, 0.6, 0.6)))
    glyph(pic, union(head, segment(0.3, 0.3, -0.6, -0.6, 0.15)))


def g_cart(pic):
    basket = polygon([(-0.62, 0.45), (0.78, 0.45), (0.6, -0.2), (-0.44, -0.2)])
    handle = segment(-0.62, 0.45, -0.82, 0.72, 0.08)
    glyph(pic, union(basket, handle, circle(-0.34, -0.52, 0.15), circle(0.46, -0.52, 0.15)))


def g_check(pic):
    glyph(pic, union(segment(-0.6, 0.02, -0.16, -0.46, 0.16), segment(-0.16, -0.46, 0.66, 0.5, 0.16)))


def g_plus(pic):
    glyph(pic, union(box(0, 0, 0.16, 0.66, 0.06), box(0, 0, 0.66, 0.16, 0.06)))


def g_battery(pic):
    shell = cut(box(-0.08, 0, 0.72, 0.46, 0.12), box(-0.08, 0, 0.56, 0.3, 0.05))
    terminal = box(0.72, 0, 0.1, 0.2, 0.04)
    charge = box(-0.36, 0, 0.22, 0.2, 0.03)  # half full: the saver keeps it so
    glyph(pic, union(shell, terminal, charge))


ICONS = {
    "coin": coin, "coin_stack": coin_stack, "coin_bag": coin_bag, "coin_chest": coin_chest,
    "star": star_icon, "star_empty": star_empty, "lock": lock, "trophy": trophy, "gift": gift,
    "heart": heart, "shell": shell, "tank": tank, "clock": clock, "target": target, "bolt": bolt,
    "firerate": firerate, "damage": damage, "hand": hand, "video": video, "crack": crack,
    "play": g_play, "pause": g_pause, "close": g_close, "left": g_left, "right": g_right, "back": g_back,
    "next": g_next, "gear": g_gear, "sound_on": g_sound_on, "sound_off": g_sound_off, "music_on": g_music_on,
    "music_off": g_music_off, "info": g_info, "crown": g_crown, "power": g_power, "home": g_home,
    "retry": g_retry, "wrench": g_wrench, "cart": g_cart, "check": g_check, "plus": g_plus,
    "battery": g_battery,
}


LARGE = {"crack": 384}  # drawn bigger than an icon


def draw(name):
    if name == "splash":
        from splash_art import splash
        return splash()
    pic = Picture(LARGE.get(name, SIZE), LARGE.get(name, SIZE), MARGIN)
    ICONS[name](pic)
    return pic.png()


def main(args):
    check = "--check" in args
    names = [a for a in args if not a.startswith("--")] or sorted(ICONS) + ["splash"]
    unknown = [n for n in names if n not in ICONS and n != "splash"]
    if unknown:
        print("icons.py: no picture named " + ", ".join(unknown), file=sys.stderr)
        return 2
    os.makedirs(OUT, exist_ok=True)
    with ProcessPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        made = dict(zip(names, pool.map(draw, names)))
    differ = []
    for name, data in made.items():
        path = os.path.join(OUT, name + ".png")
        if check:
            old = open(path, "rb").read() if os.path.exists(path) else None
            if old != data:
                differ.append(path)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if check:
        for path in differ:
            print("differs from what tools/assets/icons.py makes: " + os.path.relpath(path))
        return 1 if differ else 0
    print("%d pictures written to %s" % (len(made), os.path.relpath(OUT)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
