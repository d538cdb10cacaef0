#!/usr/bin/env python3
"""Draws sample lines of BDF fonts into a PNG, each pixel 2 wide and 3 tall like the EGA screen.

  preview.py out.png font.bdf "text" [font.bdf "text" ...]

Only for looking at fonts while making them; the game's own sample is tools/assetc's font-sample.
"""

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

import struct
import zlib

import bdf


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


def write_png(path, width, height, rgb_rows):
    raw = b"".join(b"\0" + bytes(r) for r in rgb_rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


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
