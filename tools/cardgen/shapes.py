"""The simple sources of the cards: the suit symbols (pips) at three sizes and the value glyphs.

Grids are written with '#' for ink and '.' for nothing. The pips of the number cards and the
aces are drawn from outlines (circles and straight edges) laid out in screen proportions; the
small pips of the corner index are too small for that and are drawn pixel by pixel.
"""

import math

BLACK, RED, YELLOW, WHITE = 0, 4, 14, 15
ASPECT = 1.37  # an EGA pixel is this much taller than wide


def grid(text, legend):
    """Rows of colour numbers (None: leave alone) from a text grid and a legend."""
    rows = [r.strip() for r in text.strip().splitlines()]
    assert len({len(r) for r in rows}) == 1, "ragged grid:\n" + text
    return [[legend[ch] for ch in r] for r in rows]


def ink(text, colour):
    return grid(text, {"#": colour, ".": None})


# The value glyphs of the corner index, 6 x 9 (the 1 of the 10 is 3 wide): two pixels thick up
# and down, one across, which looks even with the tall pixels.
RANK_GLYPHS = {
    "2": """
        .####.
        ##..##
        ....##
        ....##
        ...##.
        ..##..
        .##...
        ##....
        ######""",
    "3": """
        .####.
        ##..##
        ....##
        ....##
        ..###.
        ....##
        ....##
        ##..##
        .####.""",
    "4": """
        ...##.
        ..###.
        .####.
        ##.##.
        ##.##.
        ######
        ...##.
        ...##.
        ...##.""",
    "5": """
        ######
        ##....
        ##....
        #####.
        ....##
        ....##
        ....##
        ##..##
        .####.""",
    "6": """
        ..###.
        .##...
        ##....
        #####.
        ##..##
        ##..##
        ##..##
        ##..##
        .####.""",
    "7": """
        ######
        ....##
        ....##
        ...##.
        ...##.
        ..##..
        ..##..
        ..##..
        ..##..""",
    "8": """
        .####.
        ##..##
        ##..##
        ##..##
        .####.
        ##..##
        ##..##
        ##..##
        .####.""",
    "9": """
        .####.
        ##..##
        ##..##
        ##..##
        .#####
        ....##
        ....##
        ...##.
        .###..""",
    "1": """
        .##
        ###
        .##
        .##
        .##
        .##
        .##
        .##
        .##""",
    "0": """
        .####.
        ##..##
        ##..##
        ##..##
        ##..##
        ##..##
        ##..##
        ##..##
        .####.""",
    "J": """
        ..####
        ....##
        ....##
        ....##
        ....##
        ....##
        ##..##
        ##..##
        .####.""",
    "Q": """
        .####.
        ##..##
        ##..##
        ##..##
        ##..##
        ##..##
        ##.###
        .####.
        ....##""",
    "K": """
        ##..##
        ##..##
        ##.##.
        ####..
        ###...
        ####..
        ##.##.
        ##..##
        ##..##""",
    "A": """
        ..##..
        .####.
        .####.
        ##..##
        ##..##
        ######
        ##..##
        ##..##
        ##..##""",
}


def rank_glyph(text, colour):
    """The value as a glyph: characters side by side, one pixel apart."""
    parts = [ink(RANK_GLYPHS[ch], colour) for ch in text]
    rows = []
    for j in range(len(parts[0])):
        row = []
        for k, p in enumerate(parts):
            if k:
                row.append(None)
            row += p[j]
        rows.append(row)
    return rows


# The pips drawn pixel by pixel: the small ones of the corner index (8 wide) and the medium
# ones of the number cards (12 wide, the diamond 10), each wider than tall in pixels so that it
# looks as wide as tall on the screen.
PIP_GRIDS = {
    ("hearts", "small"): """
        .##..##.
        ########
        ########
        ########
        .######.
        ..####..
        ...##...""",
    ("diamonds", "small"): """
        ...##...
        ..####..
        .######.
        ########
        ########
        .######.
        ..####..
        ...##...""",
    ("spades", "small"): """
        ...##...
        ..####..
        .######.
        ########
        ########
        ##.##.##
        ...##...
        ..####..""",
    ("clubs", "small"): """
        ...##...
        ..####..
        ..####..
        ##.##.##
        ########
        ##.##.##
        ...##...
        ..####..""",
    ("hearts", "medium"): """
        .###....###.
        #####..#####
        ############
        ############
        ############
        .##########.
        ..########..
        ...######...
        ....####....
        .....##.....""",
    ("diamonds", "medium"): """
        ....##....
        ...####...
        ..######..
        .########.
        ##########
        ##########
        .########.
        ..######..
        ...####...
        ....##....""",
    ("spades", "medium"): """
        .....##.....
        ....####....
        ...######...
        ..########..
        .##########.
        ############
        ############
        .###.##.###.
        ....####....
        ...######...""",
    ("clubs", "medium"): """
        ....####....
        ...######...
        ...######...
        .##.####.##.
        ############
        ############
        .###.##.###.
        .....##.....
        ....####....
        ...######...""",
}


# The outlines, in a box from -1 to 1 across (u, left to right) and down (v, top to bottom).
def heart(u, v):
    for cx in (-0.5, 0.5):
        if math.hypot(u - cx, v + 0.45) <= 0.5:
            return True
    return v >= -0.45 and abs(u) <= 1.0 - (v + 0.45) / 1.45


def diamond(u, v):
    return abs(u) + abs(v) <= 1.0


def spade(u, v):
    for cx in (-0.5, 0.5):
        if math.hypot(u - cx, v - 0.15) <= 0.48:
            return True
    if v <= 0.15 and abs(u) <= 0.98 * (v + 1.0) / 1.15:
        return True
    if abs(u) <= 0.2 and 0.0 <= v <= 0.5:
        return True
    return 0.3 <= v <= 1.0 and abs(u) <= 0.1 + (v - 0.3) * 0.45


def club(u, v):
    r = 0.44
    for cx, cy in ((0.0, -0.5), (-0.53, 0.12), (0.53, 0.12)):
        if math.hypot(u - cx, v - cy) <= r:
            return True
    if abs(u) <= 0.22 and -0.3 <= v <= 0.35:
        return True
    return 0.2 <= v <= 1.0 and abs(u) <= 0.08 + (v - 0.2) * 0.42


OUTLINES = {"hearts": heart, "diamonds": diamond, "spades": spade, "clubs": club}

# The aces' one large pip, in pixels (width, height).
SIZES = {"large": (40, 30)}


def raster(shape, w, h, samples=6):
    """The pixels of a w x h box more than half covered by the shape."""
    rows = []
    for j in range(h):
        row = []
        for i in range(w):
            n = 0
            for a in range(samples):
                for b in range(samples):
                    u = (i + (a + 0.5) / samples) / w * 2 - 1
                    v = (j + (b + 0.5) / samples) / h * 2 - 1
                    n += shape(u, v)
            row.append(2 * n > samples * samples)
        rows.append(row)
    return rows


def pip_sprite(suit, size, colour):
    if (suit, size) in PIP_GRIDS:
        return ink(PIP_GRIDS[suit, size], colour)
    w, h = SIZES[size]
    return [[colour if on else None for on in row] for row in raster(OUTLINES[suit], w, h)]
