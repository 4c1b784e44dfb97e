#!/usr/bin/env python3
"""Takes the pictures of docs/screenshots: runs the desktop game with SDL's offscreen driver (no
display needed), taps its way to each screen with a scripted input (the taps are worked out from the
screen templates' layout, as the game lays them out) and keeps the last frame.

    python3 tools/screenshots.py                 every picture, into docs/screenshots
    python3 tools/screenshots.py main-menu shop  only these
    python3 tools/screenshots.py --list          the pictures it knows
    python3 tools/screenshots.py --out=DIR ...   somewhere else than docs/screenshots

Needs a release build (build/release/app/tankgame). Some pictures start from a save that the bot
plays into first (the garage tutorial done, a level won), made once per run in a scratch folder.
With pngquant installed (scripts/screenshots installs it) each picture is quantised to a few hundred
kilobytes. The pictures of levels in play (level*.png) are scripts/screenshots' own.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

REPO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CONTENT = os.path.join(REPO, "content")
GAME = os.path.join(REPO, "build", "release", "app", "tankgame")
OUT = os.path.join(REPO, "docs", "screenshots")
REFERENCE = (1920.0, 1080.0)


# ---- where a control shows: the game's layout (engine/ui), for Expand canvases -------------------
def game_area(window):
    w, h = window
    aw, ah = w, h
    if w / h < 4 / 3:
        ah = int(w / (4 / 3))
    elif w / h > 64 / 27:
        aw = int(h * 64 / 27)
    return aw, ah


def safe_insets(area):
    edge = 0.03 * min(area)
    notch = 0.04 * area[0] if area[0] / area[1] > 16 / 9 + 0.01 else 0.0
    return edge + notch, edge + notch, edge, edge  # left, right, bottom, top


def load(name):
    with open(os.path.join(CONTENT, "templates", "screens", name + ".json")) as f:
        return json.load(f)


def children(n):
    for c in n.get("children", []):
        if "template" in c:
            t = load(c["template"])
            t = dict(t, name=c.get("name", c["template"]))
            yield t
        else:
            yield c


def locate(template, path, window=(1280, 720)):
    """The middle of the object at `path` of a screen template, in pixels of the game's area from
    its bottom left (where a touch lands)."""
    area = game_area(window)
    k = min(area[0] / REFERENCE[0], area[1] / REFERENCE[1])
    node = load(template)
    # The canvas: the whole area, in canvas units, centre at the middle.
    lo, hi = (0.0, 0.0), (area[0] / k, area[1] / k)
    for name in path.split("/"):
        node = next(c for c in children(node) if c.get("name") == name)
        comps = {c["type"]: c.get("fields", {}) for c in node.get("components", [])}
        if "SafeArea" in comps:
            left, right, bottom, top = (v / k for v in safe_insets(area))
            lo, hi = (lo[0] + left, lo[1] + bottom), (hi[0] - right, hi[1] - top)
        rt = comps.get("RectTransform", {})
        amin, amax = rt.get("anchorMin", [0.5, 0.5]), rt.get("anchorMax", [0.5, 0.5])
        size, pivot = rt.get("sizeDelta", [100, 100]), rt.get("pivot", [0.5, 0.5])
        pos = node.get("position", [0, 0, 0])
        a0 = [lo[i] + amin[i] * (hi[i] - lo[i]) for i in (0, 1)]
        a1 = [lo[i] + amax[i] * (hi[i] - lo[i]) for i in (0, 1)]
        extent = [a1[i] - a0[i] + size[i] for i in (0, 1)]
        at = [a0[i] + (a1[i] - a0[i]) * pivot[i] + pos[i] for i in (0, 1)]
        lo = (at[0] - extent[0] * pivot[0], at[1] - extent[1] * pivot[1])
        hi = (lo[0] + extent[0], lo[1] + extent[1])
    return round((lo[0] + hi[0]) / 2 * k), round((lo[1] + hi[1]) / 2 * k)


# ---- the pictures ----------------------------------------------------------------------------------
def tap(template, path, at):
    return ("tap", template, path, at)


def fire(start, shots, every=0.7, at=(640, 430)):
    """Taps on the arena (touch-to-shoot mode): a shot each, until the level's shells run out."""
    return [("point", at, start + every * k) for k in range(shots)]


# name: (window, frames, game options, taps, save to start from)
SHOTS = {
    "title": ((1280, 720), 40, [], [], None),
    "main-menu": ((1280, 720), 300, [], [], None),
    "settings": ((1280, 720), 330, [], [tap("MainMenu", "Settings", 4.5)], None),
    "shop": ((1280, 720), 330, [], [tap("MainMenu", "Shop", 4.5)], None),
    "dialog-info": ((1280, 720), 330, [], [tap("MainMenu", "Info", 4.5)], None),
    "exit": ((1280, 720), 560, [], [tap("MainMenu", "Exit", 4.5)], None),
    "map": ((1280, 720), 420, [], [tap("MainMenu", "Play", 4.5)], "won"),
    "garage": ((1280, 720), 200, ["--scene", "TankSelection", "--level", "1"], [], "won"),
    "tablet-garage": ((1024, 768), 200, ["--scene", "TankSelection", "--level", "1"], [], "won"),
    "garage-tutorial": ((1280, 720), 200, ["--scene", "TankSelection", "--level", "0"], [], None),
    "hud": ((1280, 720), 240, ["--scene", "RealGamePlay", "--level", "2"], [], "won"),
    "pause": ((1280, 720), 330, ["--scene", "RealGamePlay", "--level", "2"], [tap("HUD", "Pause", 2.5)], "won"),
    "fail-offer": ((1280, 720), 1400, ["--scene", "RealGamePlay", "--level", "1"], fire(2, 40), "won"),
    "fail": ((1280, 720), 2100, ["--scene", "RealGamePlay", "--level", "1"], fire(2, 40), "won"),
    "portrait-menu": ((720, 1280), 300, [], [], None),
    "wide-hud": ((1680, 720), 240, ["--scene", "RealGamePlay", "--level", "4"], [], "won"),
}
# The win comes from the bot's own play (the same seed plays the same way in the window).
BOT = {
    "complete": ((1280, 720), "Won"),
}


def run(args, save, quiet=True):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    return subprocess.run([GAME] + args + ["--save-dir", save], env=env, capture_output=quiet, text=True)


def played_save(scratch):
    """A save the bot played into: the garage tutorial done and the first level won."""
    save = os.path.join(scratch, "played")
    if not os.path.exists(save):
        run(["--headless", "--autoplay", "--seconds", "90", "--seed", "3"], save)
    return save


def bot_frame(scratch, state, seed):
    """The first frame (of 1/60 s) at which the bot's run shows the result screen `state`."""
    save = os.path.join(scratch, "bot-%s-%d" % (state, seed))
    for seconds in range(4, 400, 2):
        shutil.rmtree(save, ignore_errors=True)
        report = os.path.join(scratch, "report.json")
        run(["--headless", "--autoplay", "--seconds", str(seconds), "--seed", str(seed), "--report", report], save)
        with open(report) as f:
            level = json.load(f).get("level") or {}
        if level.get("state") == state:
            return seconds * 60 + 150  # the screen up and its entrance over
    return None


def shoot(name, scratch, folder):
    out = os.path.join(folder, name + ".png")
    if name in BOT:
        window, state = BOT[name]
        for seed in (7, 3, 11, 5):
            frame = bot_frame(scratch, state, seed)
            if frame:
                save = os.path.join(scratch, "shot-" + name)
                shutil.rmtree(save, ignore_errors=True)
                run(["--window", "%dx%d" % window, "--autoplay", "--seed", str(seed), "--screenshot", out,
                     "--frames", str(frame)], save)
                return out
        return None
    window, frames, options, taps, start = SHOTS[name]
    save = os.path.join(scratch, "shot-" + name)
    shutil.rmtree(save, ignore_errors=True)
    if start == "won":
        shutil.copytree(played_save(scratch), save)
    args = ["--window", "%dx%d" % window, "--screenshot", out, "--frames", str(frames)] + options
    if taps:
        script = os.path.join(scratch, name + ".input")
        with open(script, "w") as f:
            for t in taps:
                if t[0] == "tap":
                    x, y = locate(t[1], t[2], window)
                    f.write("tap %d %d at %g\n" % (x, y, t[3]))
                else:
                    f.write("tap %d %d at %g\n" % (t[1][0], t[1][1], t[2]))
        args += ["--input", script]
    run(args, save)
    return out


def quantise(path):
    """Fewer colours, the same look: a screen with the 3D scene behind it is megabytes as it comes."""
    if not shutil.which("pngquant"):
        return False
    subprocess.run(["pngquant", "--force", "--quality", "70-90", "--speed", "1", "--output", path, path],
                   check=False, capture_output=True)
    return True


def main(argv):
    names = [a for a in argv if not a.startswith("--")] or list(SHOTS) + list(BOT)
    if "--list" in argv:
        print("\n".join(list(SHOTS) + list(BOT)))
        return 0
    unknown = [n for n in names if n not in SHOTS and n not in BOT]
    if unknown or not os.path.exists(GAME):
        print("screenshots.py: " + ("no picture named " + ", ".join(unknown) if unknown else
                                    "build the release preset first (" + GAME + ")"), file=sys.stderr)
        return 2
    folder = next((a.split("=", 1)[1] for a in argv if a.startswith("--out=")), OUT)
    os.makedirs(folder, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="tank-shots-")
    if not shutil.which("pngquant"):
        print("screenshots.py: no pngquant, the pictures stay as large as they come", file=sys.stderr)
    try:
        for name in names:
            out = shoot(name, scratch, folder)
            if out and os.path.exists(out):
                quantise(out)
            size = os.path.getsize(out) // 1024 if out and os.path.exists(out) else 0
            print("%-18s %s" % (name, "%d KB" % size if size else "FAILED"))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
