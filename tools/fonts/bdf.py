"""Small BDF reader/writer and glyph editing helpers for making Talvo's fonts.

Glyphs are kept as a list of rows (top row first), each row a list of 0/1 ints, plus the
BDF metrics: advance (DWIDTH x), x_off, y_off (bottom of the bitmap relative to the baseline).
"""

import re


class Glyph:
    def __init__(self, rows, advance, x_off=0, y_off=0, name=None):
        self.rows = [list(r) for r in rows]
        self.advance = advance
        self.x_off = x_off
        self.y_off = y_off
        self.name = name

    @property
    def width(self):
        return len(self.rows[0]) if self.rows else 0

    @property
    def height(self):
        return len(self.rows)

    def top(self):
        """Rows above the baseline that the bitmap reaches."""
        return self.y_off + self.height

    def copy(self):
        return Glyph(self.rows, self.advance, self.x_off, self.y_off, self.name)

    def ink(self):
        return sum(sum(r) for r in self.rows)

    def cropped(self):
        """The same glyph with its bitmap cut down to the inked pixels."""
        g = self.copy()
        if g.ink() == 0:
            g.rows, g.x_off, g.y_off = [], 0, 0
            return g
        while not any(g.rows[0]):
            g.rows.pop(0)
        while not any(g.rows[-1]):
            g.rows.pop()
            g.y_off += 1
        while not any(r[0] for r in g.rows):
            for r in g.rows:
                r.pop(0)
            g.x_off += 1
        while not any(r[-1] for r in g.rows):
            for r in g.rows:
                r.pop()
        return g

    def emboldened(self):
        """Every pixel also drawn one to the right: one pixel wider and one further advance."""
        g = self.copy()
        g.rows = [r + [0] for r in g.rows]
        for r in g.rows:
            for x in range(len(r) - 1, 0, -1):
                r[x] = r[x] | r[x - 1]
        if g.rows:
            g.advance += 1
        return g

    def art(self):
        return ["".join("#" if b else "." for b in r) for r in self.rows]


def glyph_from_art(lines, advance, x_off=0, y_off=0, name=None):
    """A glyph from rows of '#' (ink) and '.' (paper)."""
    width = max(len(l) for l in lines)
    rows = [[1 if c == "#" else 0 for c in l.ljust(width, ".")] for l in lines]
    return Glyph(rows, advance, x_off, y_off, name)


class Font:
    def __init__(self):
        self.props = {}  # property name -> raw value text (strings keep their quotes)
        self.glyphs = {}  # encoding -> Glyph
        self.comments = []


def read_bdf(path):
    font = Font()
    with open(path, encoding="latin-1") as f:
        lines = [l.rstrip("\n") for l in f]
    i = 0
    in_props = False
    while i < len(lines):
        line = lines[i].strip()
        i += 1
        if not line:
            continue
        key, _, rest = line.partition(" ")
        if key == "STARTPROPERTIES":
            in_props = True
        elif key == "ENDPROPERTIES":
            in_props = False
        elif in_props:
            font.props[key] = rest
        elif key == "STARTCHAR":
            name = rest
            enc, adv, bbx, rows = None, 0, None, []
            while True:
                line = lines[i].strip()
                i += 1
                k, _, r = line.partition(" ")
                if k == "ENCODING":
                    enc = int(r.split()[0])
                elif k == "DWIDTH":
                    adv = int(r.split()[0])
                elif k == "BBX":
                    bbx = [int(v) for v in r.split()]
                elif k == "BITMAP":
                    for _ in range(bbx[1]):
                        hexrow = lines[i].strip()
                        i += 1
                        val = int(hexrow, 16) if hexrow else 0
                        nbits = len(hexrow) * 4
                        rows.append([(val >> (nbits - 1 - x)) & 1 for x in range(bbx[0])])
                elif k == "ENDCHAR":
                    break
            g = Glyph(rows, adv, bbx[2], bbx[3], name)
            if bbx[1] == 0:
                g.rows = []
            if enc is not None and enc >= 0:
                font.glyphs[enc] = g
    return font


def _quote(s):
    return '"' + s.replace('"', '""') + '"'


def write_bdf(path, glyphs, *, game_name, family, weight, pixel_size, ascent, descent,
              copyright_text, notice, comments=(), default_char=None, spacing="P", extra_props=()):
    """Writes glyphs (dict code -> Glyph, codes 0..255) as a BDF 2.1 font."""
    codes = sorted(glyphs)
    xs, ys, xe, ye = [], [], [], []
    for c in codes:
        g = glyphs[c]
        if g.height:
            xs.append(g.x_off)
            ys.append(g.y_off)
            xe.append(g.x_off + g.width)
            ye.append(g.y_off + g.height)
    bx, by = min(xs), min(ys)
    bw, bh = max(xe) - bx, max(ye) - by
    avg = round(10 * sum(glyphs[c].advance for c in codes if 32 <= c < 127) /
                max(1, sum(1 for c in codes if 32 <= c < 127)))
    setwidth = "Normal"
    xlfd = "-Talvo-%s-%s-R-%s--%d-%d-75-75-%s-%d-Talvo-Game" % (
        family, weight, setwidth, pixel_size, pixel_size * 10, spacing, avg)
    out = ["STARTFONT 2.1"]
    for c in comments:
        out.append("COMMENT " + c)
    out.append("FONT " + xlfd)
    out.append("SIZE %d 75 75" % pixel_size)
    out.append("FONTBOUNDINGBOX %d %d %d %d" % (bw, bh, bx, by))
    props = [
        ("TALVO_NAME", _quote(game_name)),
        ("FOUNDRY", _quote("Talvo")),
        ("FAMILY_NAME", _quote(family)),
        ("WEIGHT_NAME", _quote(weight)),
        ("SLANT", _quote("R")),
        ("SETWIDTH_NAME", _quote(setwidth)),
        ("ADD_STYLE_NAME", _quote("")),
        ("PIXEL_SIZE", str(pixel_size)),
        ("POINT_SIZE", str(pixel_size * 10)),
        ("RESOLUTION_X", "75"),
        ("RESOLUTION_Y", "75"),
        ("SPACING", _quote(spacing)),
        ("AVERAGE_WIDTH", str(avg)),
        ("CHARSET_REGISTRY", _quote("Talvo")),
        ("CHARSET_ENCODING", _quote("Game")),
        ("FONT_ASCENT", str(ascent)),
        ("FONT_DESCENT", str(descent)),
        ("COPYRIGHT", _quote(copyright_text)),
        ("NOTICE", _quote(notice)),
    ]
    if default_char is not None:
        props.append(("DEFAULT_CHAR", str(default_char)))
    props.extend(extra_props)
    out.append("STARTPROPERTIES %d" % len(props))
    out.extend("%s %s" % p for p in props)
    out.append("ENDPROPERTIES")
    out.append("CHARS %d" % len(codes))
    for c in codes:
        g = glyphs[c]
        name = g.name if g.name and re.fullmatch(r"[A-Za-z0-9_.]+", g.name) else "C%02X" % c
        out.append("STARTCHAR " + name)
        out.append("ENCODING %d" % c)
        swidth = round(g.advance * 1000 / pixel_size)
        out.append("SWIDTH %d 0" % swidth)
        out.append("DWIDTH %d 0" % g.advance)
        if g.height:
            out.append("BBX %d %d %d %d" % (g.width, g.height, g.x_off, g.y_off))
        else:
            out.append("BBX 0 0 0 0")
        out.append("BITMAP")
        nbytes = (g.width + 7) // 8
        for r in g.rows:
            val = 0
            for b in r:
                val = (val << 1) | b
            val <<= nbytes * 8 - g.width
            out.append("%0*X" % (nbytes * 2, val))
        out.append("ENDCHAR")
    out.append("ENDFONT")
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")


def show(glyph):
    """Glyph as text, for looking at while editing."""
    return "\n".join(glyph.art())
