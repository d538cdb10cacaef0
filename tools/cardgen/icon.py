#!/usr/bin/env python3
"""Draws the desktop icon from the card art: the ace of spades fanned over the card back.

  python3 tools/cardgen/icon.py --out DIR               # DIR/talvo-16.png .. DIR/talvo-256.png
  python3 tools/cardgen/icon.py --out DIR --sheet X.png # also a contact sheet of every size

The build runs it (nothing is committed): the icons are drawn from the committed card_back.xpm
and card_52.xpm, so they follow the cards the game shows. The two cards stand as the welcome
screen's fan has them, turned about a point below them, the back to the left and the ace on top.

A card is drawn as the screen shows it, its pixels 1.37 times taller than wide, in the game's
palette (black, red #AA0000, yellow #FFFF55, white). Every icon pixel is the average of a grid of
samples of the turned cards, so edges are smooth at every size; the cards' black border is kept
at least one icon pixel wide, so the white ace stays apart from a light background at 16 x 16.
"""

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

import argparse
import math
import os

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))

from png_writer import write_png
from sheet import GAME_SHOWS, read_xpm

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets", "pictures")

SIZES = (16, 32, 48, 64, 128, 256)
ASPECT = 1.37  # an EGA pixel's height over its width
BLACK = (0, 0, 0)

# The fan, in screen-proportioned units (one card pixel wide): each card turns about a point on
# its middle line, this far below its bottom edge, by this many degrees clockwise.
PIVOT_BELOW = 0.0
FAN = (("card_back", -15.0), ("card_52", 15.0))  # bottom card first
MARGIN = 1 / 32  # of the icon's side, left clear on the widest side


class Card:
    """One turned card: its picture and where a point of the icon falls on it."""

    def __init__(self, name, angle, folder):
        self.w, self.h, self.px = read_xpm(os.path.join(folder, name + ".xpm"))
        self.height = self.h * ASPECT  # in units
        a = math.radians(angle)
        self.cos, self.sin = math.cos(a), math.sin(a)

    def corners(self):
        """The card's four corners in fan coordinates (the pivot at (0, 0), y down)."""
        return [self.to_fan(u, v) for u in (0, self.w) for v in (0, self.height)]

    def to_fan(self, u, v):
        # u across the card from its left edge, v down from its top edge.
        x, y = u - self.w / 2, v - self.height - PIVOT_BELOW
        return x * self.cos - y * self.sin, x * self.sin + y * self.cos

    def colour_at(self, x, y, border):
        """The colour (R, G, B) at fan point (x, y), or None off the card or where its corner is
        cut off. The border is at least border units wide."""
        u = x * self.cos + y * self.sin
        v = -x * self.sin + y * self.cos
        u += self.w / 2
        v += self.height + PIVOT_BELOW
        if not (0 <= u < self.w and 0 <= v < self.height):
            return None
        c = self.px[int(v / ASPECT)][int(u)]
        if c is None:
            return None
        if min(u, self.w - u, v, self.height - v) < border:
            return BLACK
        return GAME_SHOWS[c]


def draw(size, cards):
    """The icon of size x size pixels: rows of R, G, B, A byte values."""
    xs, ys = zip(*[p for card in cards for p in card.corners()])
    span = max(max(xs) - min(xs), max(ys) - min(ys))
    scale = size * (1 - 2 * MARGIN) / span  # icon pixels per unit
    cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    border = max(1.0, 1.0 / scale)
    n = 8 if size <= 64 else 4  # samples a side
    offsets = [(i + 0.5) / n for i in range(n)]
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = covered = 0
            for oy in offsets:
                y = cy + (py + oy - size / 2) / scale
                for ox in offsets:
                    x = cx + (px + ox - size / 2) / scale
                    for card in reversed(cards):  # the top card first
                        c = card.colour_at(x, y, border)
                        if c is not None:
                            r += c[0]
                            g += c[1]
                            b += c[2]
                            covered += 1
                            break
            if covered:
                row += bytes((round(r / covered), round(g / covered), round(b / covered),
                              round(255 * covered / (n * n))))
            else:
                row += bytes(4)
        rows.append(row)
    return rows


def contact_sheet(icons, out):
    """Every size side by side, actual size, on a light and on a dark ground."""
    gap = 8
    width = sum(s for s, _ in icons) + gap * (len(icons) + 1)
    height = 2 * (max(s for s, _ in icons) + 2 * gap)
    grounds = ((0xEE, 0xEE, 0xEE), (0x30, 0x30, 0x30))
    canvas = [[grounds[0 if y < height // 2 else 1] for _ in range(width)] for y in range(height)]
    for half, ground in enumerate(grounds):
        x = gap
        for size, rows in icons:
            top = half * height // 2 + gap
            for j in range(size):
                for i in range(size):
                    r, g, b, a = rows[j][4 * i:4 * i + 4]
                    canvas[top + j][x + i] = tuple(
                        round((c * a + k * (255 - a)) / 255) for c, k in zip((r, g, b), ground))
            x += size + gap
    write_png(out, width, height, [bytes(v for rgb in row for v in rgb) for row in canvas])


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True, help="folder for talvo-SIZE.png")
    ap.add_argument("--pictures", default=PICTURES, help="folder of the card XPMs (%(default)s)")
    ap.add_argument("--sheet", help="also a contact sheet PNG of every size")
    args = ap.parse_args()
    cards = [Card(name, angle, args.pictures) for name, angle in FAN]
    os.makedirs(args.out, exist_ok=True)
    icons = []
    for size in SIZES:
        rows = draw(size, cards)
        write_png(os.path.join(args.out, "talvo-%d.png" % size), size, size, rows, alpha=True)
        icons.append((size, rows))
    if args.sheet:
        contact_sheet(icons, args.sheet)
    return 0


if __name__ == "__main__":
    sys.exit(main())
