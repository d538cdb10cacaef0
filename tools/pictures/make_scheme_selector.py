#!/usr/bin/env python3
"""Draws the options screen's scheme selector (assets/pictures/scheme_selector.xpm, 177 x 32).

  python3 tools/pictures/make_scheme_selector.py           # writes the XPM file
  python3 tools/pictures/make_scheme_selector.py --check   # exit 1 when the committed file differs

The game draws it at (413,253) and clips it to (588,284), so its last column never shows and is
left transparent. It is a raised plate holding, from left to right, a button with an arrow pointing
left, the sunken name box and a button with an arrow pointing right. In picture pixels:

  plate            (0,0)-(175,31)    black outline, white top and left edge, black bottom and right
  left arrow       (5,5)-(18,27)     the panel button UP: a raised button, a black arrow
  name box         (22,5)-(154,27)   sunken: black top and left, white bottom and right; its inside
                                     (23,6)-(153,26) is where the game writes the scheme's name
  right arrow      (158,5)-(171,27)  the panel button DOWN

The faces are colour 2, the colour the schemes give the buttons and panels, so the selector takes
the scheme's colours like the rest of the screen; the edges are 0 and 15 (black and white in every
scheme) and the arrows black. An EGA pixel is 1.37 times taller than wide, so an arrow 6 pixels
wide and 11 high looks about as wide as high.
"""

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

import argparse
import os

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))

from xpm_writer import to_xpm, write_or_check

W, H = 177, 32
NAME = "scheme_selector"
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets", "pictures", NAME + ".xpm")

BLACK, FACE, WHITE, NONE = 0, 2, 15, None
RGB = {BLACK: "#000000", FACE: "#00AA00", WHITE: "#FFFFFF"}
KEYS = {BLACK: "#", FACE: ".", WHITE: "o", NONE: " "}


def fill(canvas, left, top, right, bottom, colour):
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            canvas[y][x] = colour


def edges(canvas, left, top, right, bottom, top_left, bottom_right):
    """A one-pixel ring: the top and left edges in one colour, the bottom and right in another."""
    for x in range(left, right + 1):
        canvas[top][x] = top_left
        canvas[bottom][x] = bottom_right
    for y in range(top, bottom + 1):
        canvas[y][left] = top_left
        canvas[y][right] = bottom_right


def raised(canvas, left, top, right, bottom):
    """A black outline, a raised ring inside it, the face inside that."""
    edges(canvas, left, top, right, bottom, BLACK, BLACK)
    edges(canvas, left + 1, top + 1, right - 1, bottom - 1, WHITE, BLACK)
    fill(canvas, left + 2, top + 2, right - 2, bottom - 2, FACE)


def arrow(canvas, left, top, right, bottom, pointing_left):
    """A filled triangle 6 pixels wide and 11 high in the middle of the button's face."""
    mid_y = (top + bottom) // 2
    mid_x = (left + right + 1) // 2
    tip = mid_x - 3 if pointing_left else mid_x + 2
    for step in range(6):
        x = tip + step if pointing_left else tip - step
        for y in range(mid_y - step, mid_y + step + 1):
            canvas[y][x] = BLACK


def draw():
    canvas = [[NONE] * W for _ in range(H)]
    raised(canvas, 0, 0, W - 2, H - 1)

    raised(canvas, 5, 5, 18, 27)
    arrow(canvas, 5, 5, 18, 27, pointing_left=True)

    edges(canvas, 22, 5, 154, 27, BLACK, WHITE)
    fill(canvas, 23, 6, 153, 26, FACE)

    raised(canvas, 158, 5, 171, 27)
    arrow(canvas, 158, 5, 171, 27, pointing_left=False)
    return canvas


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true",
                    help="write nothing; exit 1 when the committed file differs from what this makes")
    ap.add_argument("--out", default=OUT, help="the XPM file (default: %(default)s)")
    args = ap.parse_args()

    return 1 if write_or_check(args.out, to_xpm(NAME, draw(), KEYS, RGB), args.check) else 0

if __name__ == "__main__":
    sys.exit(main())
