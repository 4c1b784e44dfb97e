"""The title screen's art: two tanks trading fire on the arena's tiled floor at dusk, hills behind,
the sky left open above for the game's title. Drawn by tools/assets/icons.py into content/ui."""

import math

from ui_paint import (Picture, alpha, box, circle, ellipse, grow, hexcolor, linear, polygon, radial, segment,
                      shade, union)

W, H = 1024, 576
HORIZON = -0.12  # shape units: the picture spans y -1..1 and x about -1.78..1.78
INK = hexcolor("#10131c")


def hills(pic, base, top, amplitude, phase, color_top, color_bottom):
    """A ridge line as a height field (cheap: its distance is the height above it)."""
    def height(x):
        return (base + amplitude * (0.55 * math.sin(x * 1.7 + phase) + 0.3 * math.sin(x * 3.9 + phase * 2.1) +
                                    0.15 * math.sin(x * 8.3 + phase * 0.7)))

    def d(x, y):
        return (y - height(x)) * 0.9
    pic.fill(d, linear(0, top, color_top, 0, HORIZON, color_bottom), (-1.8, HORIZON - 0.02, 1.8, top))


def floor(pic):
    """The arena's floor: tiles in perspective toward a vanishing point on the horizon."""
    vx = 0.15
    tile, edge = hexcolor("#4c5a44"), hexcolor("#2f382c")
    far, near = hexcolor("#8a6672"), hexcolor("#2c3a2e")
    px, unit, w = pic.px, pic.unit, pic.w
    for j in range(pic.h):
        y = (pic.h / 2.0 - j - 0.5) / unit
        depth = HORIZON - y
        if depth <= 0.0:
            continue
        z = 0.55 / depth  # distance of the floor point from the eye
        fog = min(1.0, max(0.0, (z - 1.0) / 9.0))
        for i in range(w):
            x = (i + 0.5 - w / 2.0) / unit
            gx = (x - vx) * z * 0.9
            gz = z * 1.6
            fx, fz = gx - math.floor(gx), gz - math.floor(gz)
            # Line width in tile units that stays about a pixel and a half on screen.
            lw = min(0.5, 1.5 / unit * z)
            line = min(fx, 1 - fx) < lw or min(fz, 1 - fz) < lw * 1.6
            c = edge if line else tile
            c = tuple(c[k] * (1 - fog) + far[k] * fog for k in range(3))
            shadeup = 1.0 - 0.35 * max(0.0, min(1.0, depth / 0.9))
            k = (j * w + i) * 4
            px[k:k + 4] = [c[0] * shadeup + near[0] * (1 - shadeup) * 0.3,
                           c[1] * shadeup + near[1] * (1 - shadeup) * 0.3,
                           c[2] * shadeup + near[2] * (1 - shadeup) * 0.3, 1.0]


def tank(pic, cx, cy, s, facing, base, barrel_up=0.0):
    """A tank seen three-quarters from the side, `s` its half length, facing +1 (right) or -1."""
    def P(x, y):
        return (cx + x * s * facing, cy + y * s)

    track = polygon([P(-1.0, -0.05), P(1.0, -0.05), P(0.84, -0.42), P(-0.86, -0.42)])
    hull = polygon([P(-1.04, 0.02), P(0.95, 0.02), P(1.06, -0.12), P(-1.06, -0.12), P(-1.1, -0.02)])
    deck = polygon([P(-0.86, 0.02), P(0.7, 0.02), P(0.56, 0.2), P(-0.7, 0.2)])
    turret = union(polygon([P(-0.5, 0.18), P(0.3, 0.18), P(0.42, 0.36), P(0.2, 0.5), P(-0.36, 0.5),
                            P(-0.56, 0.34)]))
    mx, my = P(0.38, 0.34)
    ex, ey = P(1.25, 0.34 + barrel_up)
    barrel = segment(mx, my, ex, ey, 0.045 * s)
    everything = union(track, hull, deck, turret, barrel)
    box_all = (cx - 1.4 * s, cy - 0.6 * s, cx + 1.4 * s, cy + 0.7 * s)
    pic.fill(ellipse(cx, cy - 0.42 * s, 1.15 * s, 0.14 * s), (0, 0, 0, 0.45), box_all, soft=10.0)
    pic.fill(grow(everything, 0.012 * s / 0.3), INK, box_all)
    pic.fill(track, linear(0, cy, hexcolor("#3a3d46"), 0, cy - 0.42 * s, hexcolor("#1d2027")), box_all)
    for k in range(6):
        wx, wy = P(-0.7 + k * 0.3, -0.25)
        pic.fill(circle(wx, wy, 0.1 * s), hexcolor("#555a66"), box_all)
        pic.fill(circle(wx, wy, 0.04 * s), hexcolor("#2a2d35"), box_all)
    pic.fill(hull, linear(0, cy + 0.02 * s, shade(base, -0.05), 0, cy - 0.12 * s, shade(base, -0.45)), box_all)
    pic.fill(deck, linear(0, cy + 0.2 * s, shade(base, 0.15), 0, cy, shade(base, -0.2)), box_all)
    pic.fill(barrel, linear(0, my + 0.05 * s, shade(base, 0.05), 0, my - 0.05 * s, shade(base, -0.4)), box_all)
    pic.fill(turret, linear(0, cy + 0.5 * s, shade(base, 0.3), 0, cy + 0.18 * s, shade(base, -0.15)), box_all)
    hx, hy = P(-0.1, 0.44)
    pic.fill(ellipse(hx, hy, 0.28 * s, 0.04 * s), (1, 1, 1, 0.22), box_all, soft=3.0)
    return ex, ey


def glow(pic, cx, cy, r, color, strength=1.0):
    pic.fill(circle(cx, cy, r), radial(cx, cy, r, alpha(color, strength), alpha(color, 0.0)),
             (cx - r, cy - r, cx + r, cy + r))


def smoke(pic, cx, cy, r, a):
    for k in range(5):
        ox = math.cos(k * 2.1) * r * 0.6
        oy = math.sin(k * 1.7) * r * 0.35 + k * r * 0.12
        pic.fill(circle(cx + ox, cy + oy, r * (0.55 + 0.1 * k)), (0.75, 0.72, 0.7, a), None, soft=r * 120)


def splash():
    pic = Picture(W, H)
    pic.gradient_rows([(0.0, hexcolor("#141a36")), (0.3, hexcolor("#2c2f63")), (0.5, hexcolor("#8a4f78")),
                       (0.56, hexcolor("#f08a4b")), (0.6, hexcolor("#ffc070")), (1.0, hexcolor("#ffc070"))])
    glow(pic, -0.55, HORIZON + 0.12, 1.3, hexcolor("#ffb35c"), 0.55)
    pic.fill(circle(-0.55, HORIZON + 0.13, 0.17), linear(0, 0.05, hexcolor("#fff1c0"), 0, -0.1, hexcolor("#ffb35c")),
             (-0.8, -0.2, -0.3, 0.3))
    hills(pic, HORIZON + 0.2, 0.55, 0.09, 0.4, hexcolor("#5a4d86"), hexcolor("#a0628a"))
    hills(pic, HORIZON + 0.09, 0.4, 0.07, 2.2, hexcolor("#33335f"), hexcolor("#5b4a79"))
    hills(pic, HORIZON + 0.02, 0.25, 0.04, 4.0, hexcolor("#1f2340"), hexcolor("#2c2f52"))
    floor(pic)
    # A few first stars in the darker sky.
    for k in range(14):
        x = -1.7 + (k * 0.61) % 3.4
        y = 0.55 + ((k * 0.37) % 0.42)
        r = 0.004 + 0.003 * (k % 3)
        pic.fill(circle(x, y, r), (1, 1, 1, 0.5 + 0.1 * (k % 4)), (x - 0.02, y - 0.02, x + 0.02, y + 0.02), soft=1.5)
    # The enemy, farther off to the right, facing the hero; the hero, near and large, firing.
    tank(pic, 0.95, HORIZON - 0.16, 0.24, -1, hexcolor("#b7352e"), barrel_up=0.02)
    smoke(pic, 1.0, HORIZON - 0.02, 0.12, 0.18)
    mx, my = tank(pic, -0.72, -0.62, 0.62, 1, hexcolor("#5f8a3a"), barrel_up=0.06)
    # Muzzle flash and the shell on its way.
    glow(pic, mx + 0.05, my + 0.01, 0.3, hexcolor("#ffd37a"), 0.9)
    pic.fill(polygon([(mx, my + 0.04), (mx + 0.22, my + 0.02), (mx + 0.34, my + 0.01), (mx + 0.2, my - 0.02),
                      (mx, my - 0.03)]), hexcolor("#fff3c8"), (mx - 0.1, my - 0.1, mx + 0.4, my + 0.1))
    tx, ty = 0.55, HORIZON - 0.05
    pic.fill(segment(mx + 0.3, my + 0.01, tx, ty, 0.008), linear(mx, my, (1, 0.9, 0.6, 0.0), tx, ty,
                                                                (1, 0.95, 0.8, 0.85)),
             (mx, min(my, ty) - 0.05, tx + 0.05, max(my, ty) + 0.05))
    glow(pic, tx, ty, 0.06, hexcolor("#fff0c0"), 1.0)
    smoke(pic, -1.2, -0.45, 0.2, 0.12)
    # A dark edge all round draws the eye to the middle.
    vignette = radial(0, -0.1, 2.1, (0, 0, 0, 0.0), (0, 0, 0, 0.55))
    pic.fill(lambda x, y: -1.0, lambda x, y: vignette(x, y * 1.4), None)
    return pic.png()
