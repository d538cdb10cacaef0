"""The contact sheet: the written XPM files read back and drawn as the game shows them.

Each picture pixel becomes 2 x 3 sheet pixels (times the zoom), as on the EGA screen whose pixels
are 1.37 times taller than wide. Colour numbers are shown in the game's palette: whatever the
colour scheme, 0, 5 and 10 are black, 4 red (#AA0000), 6, 7, 9, 11 and 15 white, and 14 yellow.
Transparent pixels show the table's colour.
"""

import os
import re

from png_writer import write_png

# The colour number an XPM colour value stands for (the standard EGA palette).
EGA_RGB = ["#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500",
           "#AAAAAA", "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF",
           "#FFFF55", "#FFFFFF"]

# What the game's palette shows for the colour numbers that no scheme changes.
GAME_SHOWS = {0: (0, 0, 0), 4: (0xAA, 0, 0), 5: (0, 0, 0), 6: (255, 255, 255),
              7: (255, 255, 255), 9: (255, 255, 255), 10: (0, 0, 0), 11: (255, 255, 255),
              14: (0xFF, 0xFF, 0x55), 15: (255, 255, 255)}
TABLE = (0x00, 0xAA, 0xAA)  # a table colour behind the cards, to show the transparent corners
PAPER = (0x55, 0x55, 0x55)  # between the pictures


def read_xpm(path):
    """(width, height, rows of colour numbers or None) of an XPM file written by cardgen."""
    with open(path, encoding="ascii") as f:
        strings = re.findall(r'"([^"]*)"', f.read())
    w, h, ncolours, cpp = (int(v) for v in strings[0].split()[:4])
    colours = {}
    for s in strings[1:1 + ncolours]:
        key, value = s[:cpp], s[cpp:].split()[-1]
        colours[key] = None if value == "None" else EGA_RGB.index(value.upper())
    rows = []
    for s in strings[1 + ncolours:1 + ncolours + h]:
        rows.append([colours[s[i:i + cpp]] for i in range(0, w * cpp, cpp)])
    return w, h, rows


def contact_sheet(folder, names, out, zoom=1):
    """The faces in rows of 13 (one suit a row), then the back and the bag."""
    pictures = [read_xpm(os.path.join(folder, n + ".xpm")) for n in names]
    faces = [p for n, p in zip(names, pictures) if n.startswith("card_") and n[5:].isdigit()]
    others = [p for n, p in zip(names, pictures) if not (n.startswith("card_") and n[5:].isdigit())]
    rows = [faces[i:i + 13] for i in range(0, len(faces), 13)] + ([others] if others else [])
    gap = 4
    width = max(sum(p[0] + gap for p in r) for r in rows) + gap
    height = sum(max(p[1] for p in r) + gap for r in rows) + gap
    canvas = [[PAPER] * width for _ in range(height)]
    y = gap
    for r in rows:
        x = gap
        for w, h, px in r:
            for j in range(h):
                for i in range(w):
                    c = px[j][i]
                    canvas[y + j][x + i] = TABLE if c is None else GAME_SHOWS[c]
            x += w + gap
        y += max(p[1] for p in r) + gap
    sx, sy = 2 * zoom, 3 * zoom
    out_rows = []
    for row in canvas:
        line = bytearray()
        for rgb in row:
            line += bytes(rgb) * sx
        out_rows.extend([line] * sy)
    write_png(out, width * sx, height * sy, out_rows)
