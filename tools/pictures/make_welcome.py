#!/usr/bin/env python3
"""Draws the two pictures of the welcome screen (run by hand; the build compiles the XPM files).

  python3 tools/pictures/make_welcome.py                 # writes both XPM files
  python3 tools/pictures/make_welcome.py --check         # writes nothing; exit 1 when one differs
  python3 tools/pictures/make_welcome.py --png view.png  # also a preview on the board's white

assets/pictures/welcome.xpm (129 x 74): a fan of four aces, hearts, clubs, diamonds and spades from
left to right, the ace of spades on top, with a stack of gold coins in front of it and two more
coins lying beside it. The screen shows only its columns 0 to 106 and rows 0 to 72 (it is cut at the
board's edge), so everything is drawn there and the rest is transparent.

assets/pictures/button_plate.xpm (95 x 75): the plate under the welcome screen's three buttons.
Three bars, one under each button; a bar's face (colour 2, the colour scheme's button colour) is
exactly the button's box, 85 x 17 at (5, 5), (5, 29) and (5, 53). Around each face a white line at
the top and left and a black one at the bottom and right, a black outline round that, and a black
shadow one pixel lower and further right; one pixel inside the face a second such bevel, where the
keyboard's highlight ring falls. Everything else is transparent.

Shapes are laid out in screen proportions: an EGA pixel is 1.37 times taller than wide, so each
pixel (x, y) is sampled at (x + 0.5, 1.37 (y + 0.5)) and a circle looks round on the screen. Colour
numbers are the ones no colour scheme changes (0 black, 4 red, 14 yellow, 15 white), apart from the
bars' faces, which are meant to follow the scheme.
"""

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

import argparse
import math
import os

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))

from png_writer import write_png as write_rgb_png
from xpm_writer import to_xpm, write_or_check

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets", "pictures")
ASPECT = 1.37

BLACK, GREEN, RED, YELLOW, WHITE = 0, 2, 4, 14, 15
NONE = None
RGB = {0: "#000000", 2: "#00AA00", 4: "#AA0000", 14: "#FFFF55", 15: "#FFFFFF"}
KEYS = {None: " ", 0: "#", 2: "g", 4: "r", 14: "y", 15: "."}

# --- The welcome picture ----------------------------------------------------------------------

WELCOME_W, WELCOME_H = 129, 74
SHOWN_W, SHOWN_H = 107, 73  # what the screen shows of it

# The fan: the cards turn about a point below them (screen-proportioned units).
PIVOT = (50.0, 86.0)
CARD_HALF_W = 19.0
CARD_BOTTOM, CARD_TOP = 12.0, 70.0  # distance from the pivot along the card
CARD_CORNER = 3.5
FAN_ANGLES = (-27.0, -9.0, 9.0, 27.0)  # degrees, clockwise from upright
SUITS = ("heart", "club", "diamond", "spade")


def heart(u, v):
    """A heart about 2 wide and 2 tall centred on (0, 0), point down (v up): two round lobes
    over a wedge."""
    if math.hypot(abs(u) - 0.48, v - 0.38) <= 0.52:
        return True
    return -1.0 <= v <= 0.38 and abs(u) <= 0.97 * (v + 1.0) / 1.38


def spade(u, v):
    """An upside-down heart, raised a little, on a thin stem that flares at its foot."""
    if heart(u / 0.95, -(v - 0.3) / 0.95):
        return True
    return -1.2 <= v <= -0.2 and abs(u) <= 0.17 + max(0.0, -0.5 - v) * 0.6


def diamond(u, v):
    return abs(u) / 0.78 + abs(v) / 1.12 <= 1.0


def club(u, v):
    """Three round leaves on a thin stem that flares at its foot."""
    r = 0.41
    for cu, cv in ((0.0, 0.6), (-0.58, -0.06), (0.58, -0.06)):
        if math.hypot(u - cu, v - cv) <= r:
            return True
    if abs(u) <= 0.14 and -0.2 <= v <= 0.5:
        return True
    return -1.2 <= v <= -0.2 and abs(u) <= 0.1 + (-0.2 - v) * 0.4


PIP = {"heart": heart, "club": club, "diamond": diamond, "spade": spade}
PIP_COLOUR = {"heart": RED, "club": BLACK, "diamond": RED, "spade": BLACK}


class Card:
    """A card of the fan: where a point lies on it, and its colour there."""

    def __init__(self, angle, suit, on_top):
        a = math.radians(angle)
        self.cos, self.sin = math.cos(a), math.sin(a)
        self.suit = suit
        self.on_top = on_top  # only the front card shows its large pip; the others their corners

    def local(self, x, y):
        # Into the card's own frame: u to the right along the card's width, v up along its length.
        dx, dy = x - PIVOT[0], PIVOT[1] - y
        u = dx * self.cos - dy * self.sin
        v = dx * self.sin + dy * self.cos
        return u, v

    def contains(self, x, y):
        u, v = self.local(x, y)
        if abs(u) > CARD_HALF_W or not CARD_BOTTOM <= v <= CARD_TOP:
            return False
        # Rounded corners.
        cu = abs(u) - (CARD_HALF_W - CARD_CORNER)
        cv = max(CARD_BOTTOM + CARD_CORNER - v, v - (CARD_TOP - CARD_CORNER))
        if cu > 0 and cv > 0:
            return math.hypot(cu, cv) <= CARD_CORNER
        return True

    def colour(self, x, y):
        u, v = self.local(x, y)
        pip = PIP[self.suit]
        # The ace's large pip in the middle, the small one and the "A" in the top-left corner.
        middle = (CARD_BOTTOM + CARD_TOP) / 2.0
        if self.on_top and pip(u / 9.0, (v - middle) / 9.0):
            return PIP_COLOUR[self.suit]
        if pip((u + 10.0) / 3.8, (v - (CARD_TOP - 15.5)) / 3.8):
            return PIP_COLOUR[self.suit]
        if ace_letter(u + 10.0, v - (CARD_TOP - 6.0)):
            return PIP_COLOUR[self.suit]
        return WHITE


def ace_letter(u, v):
    """An "A" about 5 wide and 7 tall, centred on (0, 0)."""
    if not -3.6 <= v <= 3.6:
        return False
    t = (3.6 - v) / 7.2  # 0 at the apex, 1 at the foot
    half = 0.3 + 2.3 * t
    stroke = 0.95
    if abs(abs(u) - half) <= stroke / 2.0 + 0.15:
        return True
    return abs(v + 0.9) <= 0.55 and abs(u) <= half


COIN_THICK = 4.2


class Coin:
    """A gold coin seen from a little above: its top face an ellipse, its edge a band below it."""

    def __init__(self, cx, top_y, face_shown=True, rx=10.0, ry=4.2, thick=COIN_THICK):
        self.cx, self.top_y, self.rx, self.ry, self.thick = cx, top_y, rx, ry, thick
        self.face_shown = face_shown  # False under another coin of a stack

    def _on_face(self, x, y):
        return ((x - self.cx) / self.rx) ** 2 + ((y - self.top_y) / self.ry) ** 2 <= 1.0

    def contains(self, x, y):
        if self._on_face(x, y):
            return True
        bottom = self.top_y + self.thick
        if ((x - self.cx) / self.rx) ** 2 + ((y - bottom) / self.ry) ** 2 <= 1.0:
            return True
        return abs(x - self.cx) <= self.rx and self.top_y <= y <= bottom

    def colour(self, x, y):
        # The face yellow; the edge yellow under a black line where it meets the face.
        if self._on_face(x, y):
            return YELLOW
        return BLACK if self.face_shown and self._on_face(x, y - ASPECT) else YELLOW


def welcome_objects():
    """Back to front."""
    objects = [Card(a, s, s == SUITS[-1]) for a, s in zip(FAN_ANGLES, SUITS)]
    # Two coins lying on the board left of the fan's foot, the stack in front on the right.
    objects.append(Coin(14.0, 89.0))
    objects.append(Coin(31.0, 93.0))
    for i in range(5):
        objects.append(Coin(88.0, 91.0 - COIN_THICK * i, face_shown=i == 4))
    return objects


def render(width, height, shown_w, shown_h, objects):
    """Each pixel takes the front-most object there; where an object meets the ground or one
    behind it, its own pixel becomes the black outline."""
    label = [[-1] * width for _ in range(height)]
    for y in range(shown_h):
        for x in range(shown_w):
            px, py = x + 0.5, (y + 0.5) * ASPECT
            for i in range(len(objects) - 1, -1, -1):
                if objects[i].contains(px, py):
                    label[y][x] = i
                    break
    grid = [[NONE] * width for _ in range(height)]
    for y in range(shown_h):
        for x in range(shown_w):
            i = label[y][x]
            if i < 0:
                continue
            edge = False
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if not (0 <= nx < shown_w and 0 <= ny < shown_h) or label[ny][nx] < i:
                    edge = True
                    break
            grid[y][x] = BLACK if edge else objects[i].colour(x + 0.5, (y + 0.5) * ASPECT)
    return grid


def welcome():
    return render(WELCOME_W, WELCOME_H, SHOWN_W, SHOWN_H, welcome_objects())


# --- The button plate ---------------------------------------------------------------------------

PLATE_W, PLATE_H = 95, 75
FACE_LEFT, FACE_W, FACE_H = 5, 85, 17
FACE_TOPS = (5, 29, 53)


def plate():
    grid = [[NONE] * PLATE_W for _ in range(PLATE_H)]

    def put(x, y, c):
        grid[y][x] = c

    for top in FACE_TOPS:
        l, t, r, b = FACE_LEFT, top, FACE_LEFT + FACE_W - 1, top + FACE_H - 1
        # The shadow, one pixel lower and further right than the outline.
        for x in range(l - 1, r + 4):
            put(x, b + 3, BLACK)
        for y in range(t - 1, b + 4):
            put(r + 3, y, BLACK)
        # The outline.
        for x in range(l - 2, r + 3):
            put(x, t - 2, BLACK)
            put(x, b + 2, BLACK)
        for y in range(t - 2, b + 3):
            put(l - 2, y, BLACK)
            put(r + 2, y, BLACK)
        # Light along the top and left, dark along the bottom and right.
        for x in range(l - 1, r + 2):
            put(x, t - 1, WHITE)
            put(x, b + 1, BLACK)
        for y in range(t - 1, b + 2):
            put(l - 1, y, WHITE)
        for y in range(t - 1, b + 2):
            put(r + 1, y, BLACK)
        for y in range(t, b + 1):
            for x in range(l, r + 1):
                put(x, y, GREEN)
        # A second, inner bevel one pixel inside the face: the keyboard's highlight ring inverts
        # exactly these pixels, and on the plain face it would turn colour 2 into 13, which every
        # scheme shows alike.
        for x in range(l + 1, r):
            put(x, t + 1, WHITE)
            put(x, b - 1, BLACK)
        for y in range(t + 1, b):
            put(l + 1, y, WHITE)
            put(r - 1, y, BLACK)
    return grid


# --- Files --------------------------------------------------------------------------------------


def write_png(path, pictures):
    """Both pictures side by side on the board's white, each pixel 4 wide and 5 tall (about the
    screen's proportions), the bars' faces in the default palette's green, the part the screen
    cuts off in light grey."""
    shades = {None: (255, 255, 255), 0: (0, 0, 0), 2: (0, 170, 0), 4: (170, 0, 0),
              14: (255, 255, 85), 15: (255, 255, 255)}
    sx, sy, gap = 4, 5, 8
    height = max(len(g) for g, _ in pictures) + 2 * gap
    width = sum(len(g[0]) for g, _ in pictures) + gap * (len(pictures) + 1)
    canvas = [[(128, 128, 128)] * width for _ in range(height)]
    left = gap
    for g, (shown_w, shown_h) in pictures:
        for y, row in enumerate(g):
            for x, c in enumerate(row):
                hidden = x >= shown_w or y >= shown_h  # cut off on the screen
                canvas[gap + y][left + x] = (200, 200, 200) if hidden else shades[c]
        left += len(g[0]) + gap
    rows = []
    for row in canvas:
        line = bytearray()
        for rgb in row:
            line.extend(bytes(rgb) * sx)
        rows.extend([line] * sy)
    write_rgb_png(path, width * sx, height * sy, rows)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true",
                    help="write nothing; exit 1 when a committed file differs from what this makes")
    ap.add_argument("--out", default=PICTURES,
                    help="folder for the XPM files (default: %(default)s)")
    ap.add_argument("--png", help="also write a preview PNG")
    args = ap.parse_args()

    pictures = [("welcome", welcome()), ("button_plate", plate())]
    stale = False
    for name, grid in pictures:
        path = os.path.join(args.out, name + ".xpm")
        stale |= write_or_check(path, to_xpm(name, grid, KEYS, RGB), args.check)
    if args.png:
        shown = {"welcome": (SHOWN_W, SHOWN_H), "button_plate": (PLATE_W - 1, PLATE_H - 1)}
        write_png(args.png, [(grid, shown[name]) for name, grid in pictures])
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
