#!/usr/bin/env python3
"""Draws the betting game's cards: card_1 .. card_52, card_back and money_bag (assets/pictures/).

  python3 tools/cardgen/cardgen.py                 # writes the 54 XPM files
  python3 tools/cardgen/cardgen.py --check         # exit 1 when the committed files differ
  python3 tools/cardgen/cardgen.py --sheet X.png   # also a contact sheet of the written files

Card n (1..52) is suit (n - 1) // 13 (hearts, clubs, diamonds, spades) and value (n - 1) % 13 + 2
(2..10, 11 Jack, 12 Queen, 13 King, 14 Ace).

An EGA pixel is 1.37 times taller than wide, so a 72 x 96 card looks tall and narrow on the screen
and every shape here is laid out for that: pips and letters are wider than tall in pixels.

The pictures use only colour numbers that no colour scheme changes: 0 black, 4 red, 14 yellow,
15 white, and None (transparent) for the rounded-off corners.
"""

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

import argparse
import os

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))

import art
import sheet
from xpm_writer import write_or_check

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets", "pictures")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true",
                    help="write nothing; exit 1 when a committed file differs from what this makes")
    ap.add_argument("--out", default=PICTURES, help="folder for the XPM files (default: %(default)s)")
    ap.add_argument("--sheet", help="write a contact sheet PNG of the XPM files in --out")
    ap.add_argument("--zoom", type=int, default=1,
                    help="contact sheet scale: each picture pixel is 2*zoom wide, 3*zoom tall")
    args = ap.parse_args()

    pictures = art.all_pictures()
    stale = False
    for name, canvas in pictures:
        path = os.path.join(args.out, name + ".xpm")
        stale |= write_or_check(path, art.to_xpm(name, canvas), args.check)
    if args.check:
        return 1 if stale else 0
    if args.sheet:
        sheet.contact_sheet(args.out, [name for name, _ in pictures], args.sheet, args.zoom)
    return 0


if __name__ == "__main__":
    sys.exit(main())
