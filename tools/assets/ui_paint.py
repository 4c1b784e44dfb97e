"""A small painter for the UI's pictures: shapes given as signed distance functions, filled with flat
colours or gradients, composited front to back into an RGBA picture and written as PNG with zlib.
Pure Python, so that the pictures build anywhere the repository does.

Shape space: x to the right, y up, in picture units where the picture spans -1..1 on its shorter
side (a square picture: -1..1 both ways). Distances are in the same units, negative inside.
"""

import math
import struct
import zlib


# ---- distances -------------------------------------------------------------------------------------
def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    # Not exact away from the edge, which is all a fill needs.
    def d(x, y):
        px, py = (x - cx) / rx, (y - cy) / ry
        k = math.hypot(px, py)
        return (k - 1.0) * min(rx, ry)
    return d


def box(cx, cy, hw, hh, r=0.0):
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return d


def segment(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9

    def d(x, y):
        h = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - ax - dx * h, y - ay - dy * h) - r
    return d


def polygon(points):
    """Any simple polygon (either winding): distance to the edges, signed by even-odd."""
    pts = list(points)
    n = len(pts)

    def d(x, y):
        best = 1e9
        inside = False
        j = n - 1
        for i in range(n):
            xi, yi = pts[i]
            xj, yj = pts[j]
            ex, ey = xj - xi, yj - yi
            wx, wy = x - xi, y - yi
            ll = ex * ex + ey * ey or 1e-9
            h = max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
            bx, by = wx - ex * h, wy - ey * h
            best = min(best, bx * bx + by * by)
            if (yi > y) != (yj > y) and x < xi + (y - yi) * ex / (ey or 1e-9):
                inside = not inside
            j = i
        s = math.sqrt(best)
        return -s if inside else s
    return d


def star_points(cx, cy, outer, inner, points=5, turn=0.0):
    pts = []
    for k in range(points * 2):
        a = math.pi / 2 + turn + k * math.pi / points
        r = outer if k % 2 == 0 else inner
        pts.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
    return pts


def star(cx, cy, outer, inner, points=5, turn=0.0):
    return polygon(star_points(cx, cy, outer, inner, points, turn))


def ring(cx, cy, r, width):
    c = circle(cx, cy, r)
    return lambda x, y: abs(c(x, y)) - width


def arc(cx, cy, r, width, a0, a1):
    """A ring's piece from angle a0 to a1 (radians, counter-clockwise), with round ends."""
    ends = [(cx + math.cos(a) * r, cy + math.sin(a) * r) for a in (a0, a1)]

    def d(x, y):
        a = math.atan2(y - cy, x - cx)
        t = (a - a0) % (2 * math.pi)
        if t <= (a1 - a0) % (2 * math.pi):
            return abs(math.hypot(x - cx, y - cy) - r) - width
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width
    return d


def union(*ds):
    return lambda x, y: min(f(x, y) for f in ds)


def intersect(*ds):
    return lambda x, y: max(f(x, y) for f in ds)


def cut(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def grow(a, r):
    return lambda x, y: a(x, y) - r


def shift(a, dx, dy):
    return lambda x, y: a(x - dx, y - dy)


def rotate(a, angle, cx=0.0, cy=0.0):
    c, s = math.cos(-angle), math.sin(-angle)
    return lambda x, y: a(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c)


def outline(a, width):
    """The band of `width` just outside a shape's edge and inside it (a stroke centred on the edge)."""
    return lambda x, y: abs(a(x, y)) - width


# ---- paints ----------------------------------------------------------------------------------------
def hexcolor(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)


def flat(color):
    return lambda x, y: color


def linear(x0, y0, c0, x1, y1, c1):
    dx, dy = x1 - x0, y1 - y0
    ll = dx * dx + dy * dy or 1e-9

    def p(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / ll))
        return tuple(c0[i] + (c1[i] - c0[i]) * t for i in range(4))
    return p


def radial(cx, cy, r, c0, c1):
    def p(x, y):
        t = max(0.0, min(1.0, math.hypot(x - cx, y - cy) / r))
        return tuple(c0[i] + (c1[i] - c0[i]) * t for i in range(4))
    return p


def shade(color, k):
    """The colour lightened (k > 0) toward white or darkened (k < 0) toward black."""
    r, g, b, a = color
    if k >= 0:
        return (r + (1 - r) * k, g + (1 - g) * k, b + (1 - b) * k, a)
    return (r * (1 + k), g * (1 + k), b * (1 + k), a)


def alpha(color, a):
    return (color[0], color[1], color[2], color[3] * a)


# ---- the picture -----------------------------------------------------------------------------------
class Picture:
    def __init__(self, width, height, margin=0.0):
        """`margin`: the part of the shorter side's half left clear around -1..1 (room for an
        outline and a shadow inside the picture)."""
        self.w, self.h = width, height
        self.px = [0.0] * (width * height * 4)  # premultiplied RGBA, top row first
        self.unit = min(width, height) / 2.0 * (1.0 - margin)  # pixels per shape unit

    def to_shape(self, i, j):
        return ((i + 0.5 - self.w / 2.0) / self.unit, (self.h / 2.0 - j - 0.5) / self.unit)

    def bounds(self, box):
        if box is None:
            return 0, self.w, 0, self.h
        x0, y0, x1, y1 = box
        i0 = max(0, int(math.floor(x0 * self.unit + self.w / 2.0)) - 1)
        i1 = min(self.w, int(math.ceil(x1 * self.unit + self.w / 2.0)) + 1)
        j0 = max(0, int(math.floor(self.h / 2.0 - y1 * self.unit)) - 1)
        j1 = min(self.h, int(math.ceil(self.h / 2.0 - y0 * self.unit)) + 1)
        return i0, i1, j0, j1

    def fill(self, dist, paint, box=None, soft=1.0, opacity=1.0):
        """Covers the shape with the paint, anti-aliased over `soft` pixels (more: a blurred edge).
        `box` (x0, y0, x1, y1 in shape units) limits the work to where the shape can be."""
        if not callable(paint):
            paint = flat(paint)
        i0, i1, j0, j1 = self.bounds(box)
        px, unit, w = self.px, self.unit, self.w
        half = 0.5 * soft
        for j in range(j0, j1):
            y = (self.h / 2.0 - j - 0.5) / unit
            row = j * w
            for i in range(i0, i1):
                x = (i + 0.5 - w / 2.0) / unit
                d = dist(x, y) * unit
                if d >= half:
                    continue
                cover = 1.0 if d <= -half else (half - d) / soft
                r, g, b, a = paint(x, y)
                a *= cover * opacity
                if a <= 0.0:
                    continue
                k = (row + i) * 4
                keep = 1.0 - a
                px[k] = r * a + px[k] * keep
                px[k + 1] = g * a + px[k + 1] * keep
                px[k + 2] = b * a + px[k + 2] * keep
                px[k + 3] = a + px[k + 3] * keep

    def gradient_rows(self, stops):
        """Fills the whole picture with a vertical gradient: stops of (t from top 0..1, colour)."""
        w = self.w
        for j in range(self.h):
            t = j / max(1, self.h - 1)
            for n in range(len(stops) - 1):
                if stops[n][0] <= t <= stops[n + 1][0]:
                    t0, c0 = stops[n]
                    t1, c1 = stops[n + 1]
                    u = (t - t0) / ((t1 - t0) or 1e-9)
                    c = tuple(c0[k] + (c1[k] - c0[k]) * u for k in range(4))
                    break
            for i in range(w):
                k = (j * w + i) * 4
                a = c[3]
                self.px[k:k + 4] = [c[0] * a, c[1] * a, c[2] * a, a]

    def png(self):
        """The picture as PNG bytes (8-bit RGBA, not premultiplied); the same picture gives the same
        bytes on every run."""
        raw = bytearray()
        for j in range(self.h):
            raw.append(1)  # "Sub" filter: smooth paintings compress far better
            prev = [0, 0, 0, 0]
            for i in range(self.w):
                k = (j * self.w + i) * 4
                a = self.px[k + 3]
                if a > 1e-6:
                    rgba = [self.px[k] / a, self.px[k + 1] / a, self.px[k + 2] / a, a]
                else:
                    rgba = [0.0, 0.0, 0.0, 0.0]
                cur = [max(0, min(255, int(round(v * 255)))) for v in rgba]
                raw.extend((cur[n] - prev[n]) & 0xFF for n in range(4))
                prev = cur

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                chunk(b"IEND", b""))
