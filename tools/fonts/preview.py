#!/usr/bin/env python3
"""Draws sample lines of BDF fonts into a PNG, each pixel 2 wide and 3 tall like the EGA screen.

  preview.py out.png font.bdf "text" [font.bdf "text" ...]

Only for looking at fonts while making them; the game's own sample is tools/assetc's font-sample.
"""

import os
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))

import bdf
from png_writer import write_png


def text_pixels(font, text):
    asc = int(font.props.get("FONT_ASCENT", "0"))
    pen, pts = 0, []
    for ch in text:
        g = font.glyphs.get(ord(ch))
        if g is None:
            continue
        top = asc - g.top()
        for y, row in enumerate(g.rows):
            for x, b in enumerate(row):
                if b:
                    pts.append((pen + g.x_off + x, top + y))
        pen += g.advance
    return pts, pen


def main():
    out = sys.argv[1]
    pairs = list(zip(sys.argv[2::2], sys.argv[3::2]))
    lines = []
    for path, text in pairs:
        f = bdf.read_bdf(path)
        pts, w = text_pixels(f, text)
        h = int(f.props["FONT_ASCENT"]) + int(f.props["FONT_DESCENT"])
        lines.append((pts, w, h))
    sx, sy, margin = 2, 3, 4
    width = max(w for _, w, _ in lines) + 2 * margin
    height = sum(h + 4 for _, _, h in lines) + 2 * margin
    img = [[255] * (width * 3) for _ in range(height)]
    y0 = margin
    for pts, w, h in lines:
        for x in range(margin, margin + w):  # the line's box in light grey
            for y in (y0 - 1, y0 + h):
                img[y][x * 3:x * 3 + 3] = [200, 200, 255]
        for x, y in pts:
            if 0 <= y0 + y < height and 0 <= margin + x < width:
                img[y0 + y][(margin + x) * 3:(margin + x) * 3 + 3] = [0, 0, 0]
        y0 += h + 4
    big = []
    for r in img:
        wide = []
        for x in range(width):
            wide.extend(r[x * 3:x * 3 + 3] * sx)
        big.extend([wide] * sy)
    write_png(out, width * sx, height * sy, big)


if __name__ == "__main__":
    main()
