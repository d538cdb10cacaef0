#!/usr/bin/env python3
"""Makes Talvo's bitmap fonts (assets/fonts/*.bdf) from fonts in Debian packages.

Run by hand when a font should change; the results are committed and the build only reads them.

  apt-get install xfonts-base xfonts-75dpi xfonts-100dpi console-setup-linux \
      fonts-gotico-antiqua fonts-comic-neue fonts-kaushanscript fonts-routed-gothic pcf2bdf otf2bdf
  python3 tools/fonts/make_fonts.py            # writes assets/fonts/
  python3 tools/fonts/make_fonts.py --check    # only tells whether the committed files are current

Every font keeps the game's 8-bit character codes: ASCII for 0x20-0x7E and, in the caption font, the
game's own symbols above 0x7F. See assets/fonts/README.md for what each font is made from.
"""

import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

import argparse
import filecmp
import gzip
import os
import shutil
import subprocess
import tempfile

import bdf
from bdf import glyph_from_art

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(REPO, "assets", "fonts")

X11 = "/usr/share/fonts/X11"
ASCII = range(0x20, 0x7F)

ADOBE_COPYRIGHT = ("Copyright (c) 1984, 1987 Adobe Systems Incorporated. All Rights Reserved. "
                   "Copyright (c) 1988, 1991 Digital Equipment Corporation. All Rights Reserved.")
ADOBE_NOTICE = ("Bitmaps derived from the Adobe/DEC X11 bitmap fonts (%s); "
                "see LICENSES/%s.copyright")


def run(*cmd):
    subprocess.run(cmd, check=True)


def from_pcf(work, path):
    out = os.path.join(work, os.path.basename(path).replace(".pcf.gz", ".bdf"))
    run("pcf2bdf", "-o", out, path)
    return bdf.read_bdf(out)


def from_outline(work, path, points, res_h, res_v):
    """Rasterises an outline font with FreeType (otf2bdf), one bit per pixel, ASCII only."""
    out = os.path.join(work, "%s-%d-%d-%d.bdf" % (os.path.basename(path), points, res_h, res_v))
    # otf2bdf's exit status is not meaningful (it is non-zero after a good run): check the file.
    subprocess.run(["otf2bdf", "-p", str(points), "-rh", str(res_h), "-rv", str(res_v),
                    "-l", "32_126", "-o", out, path])
    with open(out, encoding="latin-1") as f:
        if not f.read().rstrip().endswith("ENDFONT"):
            raise SystemExit("otf2bdf failed on " + path)
    return bdf.read_bdf(out)


def pick(font, codes):
    return {c: font.glyphs[c].copy() for c in codes if c in font.glyphs}


def fit(glyphs, ascent, descent):
    """Moves (or, if it cannot move, cuts) any glyph that would stick out of ascent/descent."""
    for c, g in glyphs.items():
        if not g.height:
            continue
        if g.top() > ascent:
            g.y_off -= g.top() - ascent
        if g.y_off < -descent:
            cut = -descent - g.y_off
            g.rows = g.rows[:-cut] if cut < g.height else []
            g.y_off = -descent
        glyphs[c] = g.cropped() if g.height else g


def tight_metrics(glyphs, codes):
    inked = [glyphs[c] for c in codes if c in glyphs and glyphs[c].height]
    return max(g.top() for g in inked), -min(g.y_off for g in inked)


# ---------------------------------------------------------------------------------------------
# The caption font: misc-fixed 6x12 with the game's card symbols.


# The card grid's suit signs, drawn anew: the source's are five pixels wide and eight rows high,
# which on the EGA's pixels (1.37 times taller than wide) are narrow blobs where a heart is hard to
# tell from a spade, or a club from a diamond. These fill the six-pixel cell and stand five or six
# rows high, about as tall as wide on the screen, and every mark of a suit is two pixels across so
# that it shows at 1x: the heart's notch and point, the spade's point and its stem standing clear
# on a foot, the club's round top lobe on a neck, its side lobes parted from the stem, the
# diamond's four points. All twelve rows of the line; the baseline lies under row 9.
SUIT_SIGNS = {
    0xDA: ("uni2665", [  # heart
        "......",
        "......",
        "......",
        "......",
        "##..##",
        "######",
        "######",
        ".####.",
        "..##..",
        "......",
        "......",
        "......",
    ]),
    0xDB: ("uni2663", [  # club
        "......",
        "......",
        "......",
        "......",
        "..##..",
        ".####.",
        "..##..",
        "######",
        "#.##.#",
        ".####.",
        "......",
        "......",
    ]),
    0xDC: ("uni2666", [  # diamond
        "......",
        "......",
        "......",
        "......",
        "..##..",
        ".####.",
        "######",
        ".####.",
        "..##..",
        "......",
        "......",
        "......",
    ]),
    0xDD: ("uni2660", [  # spade
        "......",
        "......",
        "......",
        "......",
        "..##..",
        ".####.",
        "######",
        "######",
        "..##..",
        ".####.",
        "......",
        "......",
    ]),
}


def caption_font(work):
    src = from_pcf(work, X11 + "/misc/6x12.pcf.gz")
    glyphs = pick(src, ASCII)
    for code, (name, art) in SUIT_SIGNS.items():
        glyphs[code] = glyph_from_art(art, 6, 0, -2, name)
    # 0xE6: the skull and crossbones of a lost deal.
    glyphs[0xE6] = src.glyphs[0x2620].copy()
    glyphs[0xE6].name = "uni2620"
    # 0xB3: a capital T underlined, the mark of Ctrl+T on the "Ticket" button.
    t = src.glyphs[ord("T")].copy()
    assert t.height == 12 and t.y_off == -2 and not any(t.rows[11])
    t.rows[11] = [1] * 5 + [0]
    t.name = "T_underlined"
    glyphs[0xB3] = t
    return dict(glyphs=glyphs, game_name="KVLSystem GU 8", family="KVLSystem GU", weight="Medium",
                pixel_size=12, ascent=10, descent=2, spacing="C",
                copyright_text="Public domain terminal emulator font.  Share and enjoy.",
                notice="Made from misc-fixed 6x12 (xfonts-base); see LICENSES/xfonts-base.copyright")


# ---------------------------------------------------------------------------------------------
# The Helv fonts: Adobe's X11 bitmaps, ASCII only.


def helv(work, path, game_name, weight, ascent=None, descent=None, edit=None):
    src = from_pcf(work, path)
    package = "xfonts-100dpi" if "/100dpi/" in path else "xfonts-75dpi"
    glyphs = pick(src, ASCII)
    if edit:
        edit(glyphs)
    asc = ascent if ascent is not None else int(src.props["FONT_ASCENT"])
    desc = descent if descent is not None else int(src.props["FONT_DESCENT"])
    fit(glyphs, asc, desc)
    return dict(glyphs=glyphs, game_name=game_name, family="Talvo Helv", weight=weight,
                pixel_size=int(src.props["PIXEL_SIZE"]), ascent=asc, descent=desc,
                copyright_text=ADOBE_COPYRIGHT, notice=ADOBE_NOTICE % (package, package))


def narrow_helv8(glyphs):
    """The narrow 8-point: "M" and "W" drawn narrower, and no glyph with more than one pixel of
    spacing on its left (helvR08 carries its spacing there)."""
    glyphs[ord("W")] = glyph_from_art([
        "#...#",
        "#...#",
        "#.#.#",
        "#.#.#",
        ".#.#.",
        ".#.#.",
    ], advance=6, x_off=1)
    for g in glyphs.values():
        if g.height and g.x_off > 1:
            g.advance -= g.x_off - 1
            g.x_off = 1


# ---------------------------------------------------------------------------------------------
# The display fonts, rasterised from OFL outline fonts.


# The credits' capitals drawn anew: in the source, "K" has a closed bowl like "R", "V" a loop like
# "D" and "T" the round back of "C". These keep the face's heavy stems and flags.
OLD_ENGLISH_CAPITALS = {  # character: (rows, x offset, advance)
    "K": ([
        "....##.......####.",
        "######......####..",
        "..####.....###....",
        "..####....###.....",
        "..####...###......",
        "..####..###.......",
        "..##########......",
        "..####...####.....",
        "..####....####....",
        "..####.....####...",
        "..####......####..",
        "..####.......####.",
        ".######.......####",
    ], 2, 24),
    "V": ([
        ".##..............####",
        "####..............##.",
        ".####.............##.",
        "..####...........##..",
        "..####...........##..",
        "...####.........##...",
        "...####.........##...",
        "....####.......##....",
        "....####.......##....",
        ".....####.....##.....",
        "......####...##......",
        ".......####.##.......",
        "........####.........",
    ], 1, 26),
    "T": ([
        "..#################",
        ".##.....####....##.",
        "##......####.......",
        "........####.......",
        "........####.......",
        "........####.......",
        "........####.......",
        "........####.......",
        "........####.......",
        "........####.......",
        "........####.......",
        ".........####...#..",
        "..........######...",
    ], 1, 21),
}


def old_english(work):
    # A gothic face with rounder, open letters than a textura, rasterised wide (128 x 70 dpi) for
    # the EGA's tall pixels: the opening's lines are drawn from fixed left edges, so the widths of
    # "KVL Software", "presents" and "Talvo" put each line's middle on the credits box's middle; the
    # line (13 + 5 rows) fits the boxes of 16 to 18 rows with the descenders of "presents".
    src = from_outline(work, "/usr/share/fonts/opentype/gotico-antiqua/Zainer-GoticoAntiqua96G.otf",
                       19, 128, 70)
    glyphs = pick(src, ASCII)
    # The face has letters, digits and the commonest punctuation only: the other signs of ASCII
    # come from Comic Neue Bold, rasterised alike (its capitals are as tall).
    signs = from_outline(work, "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
                         19, 128, 70)
    for c in ASCII:
        if c not in glyphs:
            glyphs[c] = signs.glyphs[c].copy()
    for ch, (art, x_off, advance) in OLD_ENGLISH_CAPITALS.items():
        glyphs[ord(ch)] = glyph_from_art(art, advance, x_off, 0, glyphs[ord(ch)].name)
    glyphs[ord(" ")].advance = 9  # a word space as wide as the capitals' spacing
    asc, desc = 13, 5  # the capitals' height and the descenders' depth; taller signs move down
    fit(glyphs, asc, desc)
    return dict(glyphs=glyphs, game_name="Old English 24", family="Talvo Old English",
                weight="Medium", pixel_size=19, ascent=asc, descent=desc,
                copyright_text="Copyright (c) 2019 Jerome Knebusch; signs Copyright (c) 2014-2016 "
                               "Craig Rozynski, Hrant Papazian, Brandon Schoech. "
                               "SIL Open Font License 1.1.",
                notice="Rasterised from Zainer-GoticoAntiqua96G.otf (fonts-gotico-antiqua), the "
                       "signs it lacks from ComicNeue-Bold.otf (fonts-comic-neue); see "
                       "LICENSES/fonts-gotico-antiqua.copyright and "
                       "LICENSES/fonts-comic-neue.copyright")


def gilligan(work):
    src = from_outline(work, "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf",
                       18, 96, 72)
    glyphs = pick(src, ASCII)
    asc, desc = tight_metrics(glyphs, ASCII)
    asc += 1  # a blank row on top: the titles' highlight is drawn one row higher than the face
    fit(glyphs, asc, desc)
    return dict(glyphs=glyphs, game_name="Gilligan 18 N", family="Talvo Gilligan",
                weight="Medium", pixel_size=18, ascent=asc, descent=desc,
                copyright_text="Copyright (c) 2014-2016 Craig Rozynski, Hrant Papazian, "
                               "Brandon Schoech. SIL Open Font License 1.1.",
                notice="Rasterised from ComicNeue-Regular.otf (fonts-comic-neue); "
                       "see LICENSES/fonts-comic-neue.copyright")


def beach(work):
    # A brush script whose capitals stay apart and plain at 12 rows: the titles are spaced-out
    # capitals ("S E L E C T  W A G E R  A N D  T I C K E T S" fills most of its 300-pixel box).
    src = from_outline(work, "/usr/share/fonts/opentype/kaushanscript/KaushanScript-Regular.otf",
                       15, 72, 72)
    glyphs = pick(src, ASCII)
    glyphs[ord("f")].advance += 1  # its long tail would reach 5 pixels into the next letter
    asc, desc = tight_metrics(glyphs, ASCII)
    asc += 1  # a blank row on top: the titles' highlight is drawn one row higher than the face
    fit(glyphs, asc, desc)
    return dict(glyphs=glyphs, game_name="Beach 18 B", family="Talvo Beach", weight="Bold",
                pixel_size=15, ascent=asc, descent=desc,
                copyright_text="Copyright (c) 2011 Pablo Impallari, Igino Marini. "
                               "SIL Open Font License 1.1.",
                notice="Rasterised from KaushanScript-Regular.otf (fonts-kaushanscript); "
                       "see LICENSES/fonts-kaushanscript.copyright")


def draftman(work):
    src = from_outline(work, "/usr/share/fonts/truetype/routed-gothic/routed-gothic.ttf",
                       14, 72, 72)
    glyphs = pick(src, ASCII)
    # Its "1" is a plain bar like "I" and "l": give it a flag and a foot.
    one = glyphs[ord("1")]
    glyphs[ord("1")] = glyph_from_art([
        "..#..",
        ".##..",
        "#.#..",
        "..#..",
        "..#..",
        "..#..",
        "..#..",
        "..#..",
        "..#..",
        "#####",
    ], advance=one.advance + 2, x_off=max(0, one.x_off - 1), y_off=0)
    # Its "0" is its "O": a narrower oval (drawn here with the final, bold pen).
    zero = glyphs[ord("0")]
    bold_zero = glyph_from_art([
        "..###..",
        ".##.##.",
        "##...##",
        "##...##",
        "##...##",
        "##...##",
        "##...##",
        "##...##",
        ".##.##.",
        "..###..",
    ], advance=zero.advance - 2, x_off=zero.x_off, y_off=0)
    for c, g in glyphs.items():
        # Drawn with a pen one pixel wider; the letters are spaced widely enough to keep their
        # advances.
        glyphs[c] = g.emboldened()
        glyphs[c].advance = g.advance
    glyphs[ord("0")] = bold_zero
    asc, desc = tight_metrics(glyphs, ASCII)
    fit(glyphs, asc, desc)
    return dict(glyphs=glyphs, game_name="Draftman 12 B", family="Talvo Draftman", weight="Bold",
                pixel_size=14, ascent=asc, descent=desc,
                copyright_text="Copyright (c) 2017 Darren Embry. SIL Open Font License 1.1.",
                notice="Rasterised from routed-gothic.ttf (fonts-routed-gothic); "
                       "see LICENSES/fonts-routed-gothic.copyright")


# ---------------------------------------------------------------------------------------------
# The screen driver's 8 x 8 cell font, in code page 437 order.

CP437 = [
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
] + list(range(0x20, 0x7F)) + [0x2302] + [
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
]
assert len(CP437) == 256


def read_psf(path):
    """Glyph bitmaps of a PSF1/PSF2 console font by Unicode code point."""
    data = gzip.open(path).read()
    if data[:2] == b"\x36\x04":
        mode, size = data[2], data[3]
        count = 512 if mode & 1 else 256
        height, width, start = size, 8, 4
        table = data[start + count * size:]
        seqs, pos = [], 0
        for _ in range(count):
            cps = []
            while True:
                v = table[pos] | (table[pos + 1] << 8)
                pos += 2
                if v == 0xFFFF:
                    break
                cps.append(v)
            seqs.append(cps)
    else:
        raise SystemExit("%s: only PSF1 fonts are read here" % path)
    by_cp = {}
    for i in range(count):
        rows = data[start + i * size:start + (i + 1) * size]
        bits = [[(r >> (7 - x)) & 1 for x in range(width)] for r in rows]
        for cp in seqs[i]:
            if cp != 0xFFFE:
                by_cp.setdefault(cp, bits)
    return by_cp, width, height


# Glyphs the console font lacks or draws with single lines: the double-line box pieces (double
# verticals in columns 1-2 and 5-6, double horizontals in rows 3 and 5; single lines are columns
# 3-4 and row 4, as the console font draws them) and a few symbols.
SYSTEM_DRAWN = {
    0x10: ["#.......", "###.....", "#####...", "#######.", "#####...", "###.....", "#.......",
           "........"],
    0x11: ["......#.", "....###.", "..#####.", "#######.", "..#####.", "....###.", "......#.",
           "........"],
    0x1E: ["........", "........", "...#....", "..###...", ".#####..", "#######.", "........",
           "........"],
    0x1F: ["........", "........", "#######.", ".#####..", "..###...", "...#....", "........",
           "........"],
    0x9E: ["####....", "##.##...", "##.##.#.", "####.###", "##....#.", "##....#.", "##.....#",
           "........"],
    0xA9: ["........", "........", "........", "#######.", "##......", "##......", "........",
           "........"],
    0xEC: ["........", "........", ".##..##.", "#..##..#", "#..##..#", ".##..##.", "........",
           "........"],
    0xEF: ["..####..", ".##..##.", ".##..##.", ".##..##.", ".##..##.", ".##..##.", ".##..##.",
           "........"],
    # The console font has no real Greek at 8 x 8 (it puts look-alikes there): ours.
    0xE0: ["........", "........", ".###.##.", "##.###..", "##..#...", "##.###..", ".###.##.",
           "........"],
    0xE1: [".####...", "##..##..", "##..##..", "#####...", "##..##..", "#####...", "##......",
           "##......"],
    0xE2: ["#######.", "##...##.", "##......", "##......", "##......", "##......", "##......",
           "........"],
    0xE3: ["........", "#######.", ".##.##..", ".##.##..", ".##.##..", ".##.##..", ".##.##..",
           "........"],
    0xE4: ["#######.", "##...##.", ".##.....", "..##....", ".##.....", "##...##.", "#######.",
           "........"],
    0xE5: ["........", "........", ".######.", "##.##...", "##.##...", "##.##...", ".###....",
           "........"],
    0xE6: ["........", "........", ".##..##.", ".##..##.", ".##..##.", ".##..##.", ".#####..",
           "##......"],
    0xE7: ["........", ".###.##.", "##.###..", "...##...", "...##...", "...##...", "...##...",
           "........"],
    0xE8: ["######..", "..##....", ".####...", "##..##..", "##..##..", ".####...", "..##....",
           "######.."],
    0xE9: ["..###...", ".##.##..", "##...##.", "#######.", "##...##.", ".##.##..", "..###...",
           "........"],
    0xEA: ["..###...", ".##.##..", "##...##.", "##...##.", ".##.##..", ".##.##..", "###.###.",
           "........"],
    0xEB: ["..####..", ".##.....", "..##....", ".#####..", "##..##..", "##..##..", ".####...",
           "........"],
    0xED: ["......##", ".....##.", ".######.", "##.##.##", "##.##.##", ".######.", ".##.....",
           "##......"],
    0xEE: ["..####..", ".##.....", "##......", "######..", "##......", ".##.....", "..####..",
           "........"],
    0xF0: ["........", ".######.", "........", ".######.", "........", ".######.", "........",
           "........"],
}

_V1, _V2, _E = "...##...", ".##..##.", "........"
_BOX = {  # code: rows 0-2 (above), 3, 4, 5, rows 6-7 (below)
    0xB5: (_V1, "#####...", _V1, "#####...", _V1),
    0xB6: (_V2, _V2, "###..##.", _V2, _V2),
    0xB7: (_E, _E, "#######.", _V2, _V2),
    0xB8: (_E, "#####...", _V1, "#####...", _V1),
    0xB9: (_V2, "###..##.", ".....##.", "###..##.", _V2),
    0xBA: (_V2, _V2, _V2, _V2, _V2),
    0xBB: (_E, "#######.", ".....##.", "###..##.", _V2),
    0xBC: (_V2, "###..##.", ".....##.", "#######.", _E),
    0xBD: (_V2, _V2, "#######.", _E, _E),
    0xBE: (_V1, "#####...", _V1, "#####...", _E),
    0xC6: (_V1, "...#####", _V1, "...#####", _V1),
    0xC7: (_V2, _V2, ".##..###", _V2, _V2),
    0xC8: (_V2, ".##..###", ".##.....", ".#######", _E),
    0xC9: (_E, ".#######", ".##.....", ".##..###", _V2),
    0xCA: (_V2, "###..###", _E, "########", _E),
    0xCB: (_E, "########", _E, "###..###", _V2),
    0xCC: (_V2, ".##..###", ".##.....", ".##..###", _V2),
    0xCD: (_E, "########", _E, "########", _E),
    0xCE: (_V2, "###..###", _E, "###..###", _V2),
    0xCF: (_V1, "########", _E, "########", _E),
    0xD0: (_V2, _V2, "########", _E, _E),
    0xD1: (_E, "########", _E, "########", _V1),
    0xD2: (_E, _E, "########", _V2, _V2),
    0xD3: (_V2, _V2, ".#######", _E, _E),
    0xD4: (_V1, "...#####", _V1, "...#####", _E),
    0xD5: (_E, "...#####", _V1, "...#####", _V1),
    0xD6: (_E, _E, ".#######", _V2, _V2),
    0xD7: (_V2, _V2, "########", _V2, _V2),
    0xD8: (_V1, "########", _V1, "########", _V1),
}
for _code, (_above, _r3, _r4, _r5, _below) in _BOX.items():
    SYSTEM_DRAWN[_code] = [_above] * 3 + [_r3, _r4, _r5] + [_below] * 2


def system_font(work):
    by_cp, width, height = read_psf("/usr/share/consolefonts/Uni2-VGA8.psf.gz")
    assert (width, height) == (8, 8)
    glyphs = {}
    missing = []
    for code, cp in enumerate(CP437):
        rows = by_cp.get(cp)
        if code in SYSTEM_DRAWN:
            rows = glyph_from_art(SYSTEM_DRAWN[code], 8).rows
        elif cp == 0 or cp == 0xA0:
            rows = [[0] * 8 for _ in range(8)]
        if rows is None:
            missing.append("%02X U+%04X" % (code, cp))
            continue
        glyphs[code] = bdf.Glyph(rows, 8, 0, -1, "uni%04X" % cp)
    if missing:
        raise SystemExit("Uni2-VGA8 lacks: " + ", ".join(missing))
    return dict(glyphs=glyphs, game_name="System 8x8", family="Talvo System", weight="Medium",
                pixel_size=8, ascent=7, descent=1, spacing="C",
                copyright_text="Public domain (Linux console font Uni2-VGA8).",
                notice="Made from Uni2-VGA8.psf.gz (console-setup-linux), reordered to code page "
                       "437; see LICENSES/console-setup-linux.copyright")


# ---------------------------------------------------------------------------------------------

FONTS = [
    ("kvlsystem-gu-8.bdf", caption_font),
    ("helv-normal-8.bdf", lambda w: helv(w, X11 + "/75dpi/helvR08-ISO8859-1.pcf.gz",
                                         "Helv Normal 8", "Medium")),
    ("helv-narrow-8pt.bdf", lambda w: helv(w, X11 + "/75dpi/helvR08-ISO8859-1.pcf.gz",
                                         "Helv Narrow 8pt", "Medium", ascent=7, descent=2,
                                         edit=narrow_helv8)),
    ("helv-normal-12.bdf", lambda w: helv(w, X11 + "/75dpi/helvR12-ISO8859-1.pcf.gz",
                                          "Helv Normal 12", "Medium")),
    # The "Sorry" heading is drawn in a box 15 rows high: helvB14 with one row above its capitals
    # fits the whole word, the "y" too (helvB18 would lose the tail of the "y").
    ("helv-18pt-bold.bdf", lambda w: helv(w, X11 + "/75dpi/helvB14-ISO8859-1.pcf.gz",
                                        "Helv 18pt Bold", "Bold", ascent=12, descent=3)),
    ("helv-bold-16.bdf", lambda w: helv(w, X11 + "/100dpi/helvB12-ISO8859-1.pcf.gz",
                                        "Helv Bold 16", "Bold")),
    ("old-english-24.bdf", old_english),
    ("gilligan-18-n.bdf", gilligan),
    ("beach-18-b.bdf", beach),
    ("draftman-12-b.bdf", draftman),
    ("system-8x8.bdf", system_font),
]

LICENSES = ["xfonts-base", "xfonts-75dpi", "xfonts-100dpi", "console-setup-linux",
            "fonts-gotico-antiqua", "fonts-comic-neue", "fonts-kaushanscript",
            "fonts-routed-gothic"]


def build(dest, work):
    os.makedirs(os.path.join(dest, "LICENSES"), exist_ok=True)
    for name, make in FONTS:
        font = make(work)
        for c, g in font["glyphs"].items():
            assert 0 <= c <= 255
            if g.height:
                assert g.top() <= font["ascent"] and g.y_off >= -font["descent"], (name, c)
        bdf.write_bdf(os.path.join(dest, name), font.pop("glyphs"), **font,
                      comments=["Made for Talvo by tools/fonts/make_fonts.py; "
                                "see README.md and LICENSES/ beside this file."])
    for pkg in LICENSES:
        shutil.copyfile("/usr/share/doc/%s/copyright" % pkg,
                        os.path.join(dest, "LICENSES", pkg + ".copyright"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true", help="compare with assets/fonts, write nothing")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as work:
        dest = os.path.join(work, "out") if args.check else OUT
        build(dest, work)
        if args.check:
            stale = [n for n, _ in FONTS
                     if not os.path.exists(os.path.join(OUT, n))
                     or not filecmp.cmp(os.path.join(dest, n), os.path.join(OUT, n), shallow=False)]
            if stale:
                print("out of date: " + ", ".join(stale))
                sys.exit(1)
            print("assets/fonts is current")


if __name__ == "__main__":
    main()
