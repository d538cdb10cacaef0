#!/usr/bin/env python3
"""Draws the skull and crossbones of the "Sorry" window (assets/pictures/skull.xpm, 87 x 48).

  python3 tools/fonts/make_skull.py            # writes assets/pictures/skull.xpm
  python3 tools/fonts/make_skull.py --png x.png   # also a preview, 4 x 5 per pixel

The picture is built from simple shapes laid out in screen proportions: an EGA pixel is 1.37
times taller than wide, so every shape is evaluated at (x, 1.37 y) and looks round on the screen.
White (colour 15) shapes with black (colour 0) outlines, black holes, transparent elsewhere.
"""

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

import argparse
import math
import os

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))

from png_writer import write_png as write_rgb_png
from xpm_writer import xpm_text

W, H = 87, 48
ASPECT = 1.37
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets", "pictures", "skull.xpm")

CX = 43.5  # the picture's middle


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def bone(ax, ay, bx, by, shaft=2.9, knob=3.9):
    """A bone from (ax, ay) to (bx, by): a shaft with two round knobs at each end."""
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    nx, ny = -uy, ux
    knobs = []
    for (ex, ey, s) in ((ax, ay, 1), (bx, by, -1)):
        for side in (-1, 1):
            knobs.append((ex + side * nx * 3.6 + s * ux * 0.5, ey + side * ny * 3.6 + s * uy * 0.5))

    def inside(x, y):
        if seg_dist(x, y, ax + ux * 3, ay + uy * 3, bx - ux * 3, by - uy * 3) <= shaft:
            return True
        return any(math.hypot(x - kx, y - ky) <= knob for kx, ky in knobs)

    return inside


def skull_head(x, y):
    """The skull's outline: a round cranium over a narrower jaw."""
    if math.hypot((x - CX) / 19.5, (y - 25.0) / 18.5) <= 1.0:
        return True
    # Cheeks and upper jaw: a rounded box narrowing downwards.
    if 30.0 <= y <= 53.0:
        half = 15.5 - max(0.0, y - 40.0) * 0.45
        if abs(x - CX) <= half:
            corner_y = 53.0 - 3.0
            if y > corner_y and abs(x - CX) > half - 3.0:
                return math.hypot(abs(x - CX) - (half - 3.0), y - corner_y) <= 3.0
            return True
    return False


def eye(x, y, ex):
    # A rounded socket, a little wider at its outer top, leaning towards the nose.
    dx, dy = x - ex, y - 29.0
    lean = 0.25 if ex < CX else -0.25
    dx2 = dx + lean * dy
    return (dx2 / 5.8) ** 2 + (dy / 5.4) ** 2 <= 1.0


def nose(x, y):
    # An upside-down heart: two small lobes at the top meeting in a point below.
    top, bottom = 36.5, 43.0
    if not (top <= y <= bottom):
        return False
    t = (y - top) / (bottom - top)
    half = 3.4 * (1.0 - t) + 0.6
    if abs(x - CX) > half:
        return False
    return not (y < top + 1.6 and abs(x - CX) < 0.6)


def paint():
    """Returns rows of ' ' (transparent), '.' (white) and '#' (black)."""
    bones = [bone(7.5, 9.0, 79.5, 57.5), bone(79.5, 9.0, 7.5, 57.5)]
    grid = [[" "] * W for _ in range(H)]

    def sample(shape, px, py):
        return shape(px + 0.5, (py + 0.5) * ASPECT)

    def draw_outlined(shape):
        mask = [[sample(shape, x, y) for x in range(W)] for y in range(H)]
        for y in range(H):
            for x in range(W):
                if not mask[y][x]:
                    continue
                edge = any(not (0 <= x + dx < W and 0 <= y + dy < H) or not mask[y + dy][x + dx]
                           for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                grid[y][x] = "#" if edge else "."
        return mask

    for b in bones:
        draw_outlined(b)
    head = draw_outlined(skull_head)

    for y in range(H):
        for x in range(W):
            if not head[y][x]:
                continue
            px, py = x + 0.5, (y + 0.5) * ASPECT
            if eye(px, py, CX - 8.3) or eye(px, py, CX + 8.3) or nose(px, py):
                grid[y][x] = "#"

    # The teeth: a closed bite across the jaw with gaps between the teeth.
    jaw_rows = [y for y in range(H) if 46.0 <= (y + 0.5) * ASPECT <= 53.5]
    mid = jaw_rows[len(jaw_rows) // 2]
    left = min(x for x in range(W) if head[mid][x]) + 4
    right = max(x for x in range(W) if head[mid][x]) - 4
    for x in range(left, right + 1):
        grid[mid][x] = "#"
    for x in range(left, right + 1, 3):
        for y in jaw_rows:
            if head[y][x] and grid[y][x] == ".":
                grid[y][x] = "#"
    return ["".join(r) for r in grid]


def write_xpm(rows, path):
    text = xpm_text("skull", W, H, [(" ", "None"), (".", "#FFFFFF"), ("#", "#000000")], rows)
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


def write_png(rows, path):
    colours = {" ": [190, 190, 190], ".": [255, 255, 255], "#": [0, 0, 0]}
    sx, sy = 4, 5
    out = []
    for r in rows:
        line = []
        for ch in r:
            line.extend(colours[ch] * sx)
        out.extend([line] * sy)
    write_rgb_png(path, W * sx, H * sy, out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--png", help="also write a preview PNG")
    args = ap.parse_args()
    rows = paint()
    write_xpm(rows, OUT)
    if args.png:
        write_png(rows, args.png)
    print("\n".join(rows))


if __name__ == "__main__":
    main()
