"""The card back: a red lattice with yellow studs, framed, and "Talvo" on a white plate."""

from shapes import BLACK, RED, WHITE, YELLOW, grid

# The lettering, two pixels thick up and down and one across like the value glyphs, 11 rows
# high (the lower-case letters 7).
LETTERS = {
    "T": """
        ########
        ########
        ...##...
        ...##...
        ...##...
        ...##...
        ...##...
        ...##...
        ...##...
        ...##...
        ...##...""",
    "a": """
        ......
        ......
        ......
        ......
        .####.
        ....##
        .#####
        ##..##
        ##..##
        ##.###
        .##.##""",
    "l": """
        ##
        ##
        ##
        ##
        ##
        ##
        ##
        ##
        ##
        ##
        ##""",
    "v": """
        ......
        ......
        ......
        ......
        ##..##
        ##..##
        ##..##
        ##..##
        .####.
        .####.
        ..##..""",
    "o": """
        ......
        ......
        ......
        ......
        .####.
        ##..##
        ##..##
        ##..##
        ##..##
        ##..##
        .####.""",
}
NAME = "Talvo"
LETTER_GAP = 2

AREA = (3, 3, 68, 92)     # the patterned field inside the white margin (inclusive)
PLATE = (13, 38, 58, 57)  # the white plate in the middle, with its frame
MIDDLE = (35, 47)         # a crossing of the lattice's lines


def lettering(colour):
    parts = [grid(LETTERS[ch], {"#": colour, ".": None}) for ch in NAME]
    rows = []
    for j in range(len(parts[0])):
        row = []
        for k, p in enumerate(parts):
            if k:
                row += [None] * LETTER_GAP
            row += p[j]
        rows.append(row)
    return rows


# One cell of the lattice, repeated over the field: white lines running at 45 degrees on the
# screen (1.5 pixels across for every row, the pixels being tall) cross at the top-left and in
# the middle; the red diamonds between them carry a yellow stud.
TILE = grid("""
    w....yyy....
    .ww...y...ww
    ...w.....w..
    y...ww.ww...
    yy....w....y
    y...ww.ww...
    ...w.....w..
    .ww...y...ww""", {"w": WHITE, "y": YELLOW, ".": RED})


def lattice(x, y):
    """The field's colour at (x, y), counted from a crossing of the lines in the card's middle."""
    return TILE[y % len(TILE)][x % len(TILE[0])]


def draw(c):
    """Draws the back on a blank card."""
    left, top, right, bottom = AREA
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            c.put(x, y, lattice(x - MIDDLE[0], y - MIDDLE[1]))
    c.frame(left, top, right, bottom, RED)
    c.frame(left + 1, top + 1, right - 1, bottom - 1, WHITE)
    c.frame(left + 2, top + 2, right - 2, bottom - 2, RED)
    # The plate: black frame, a white line, a red line, white inside.
    pl, pt, pr, pb = PLATE
    c.fill(pl, pt, pr, pb, WHITE)
    c.frame(pl, pt, pr, pb, BLACK)
    c.frame(pl + 2, pt + 2, pr - 2, pb - 2, RED)
    text = lettering(BLACK)
    w, h = len(text[0]), len(text)
    tx = (pl + pr + 1 - w) // 2
    ty = (pt + pb + 1 - h) // 2
    c.blit(text, tx, ty)
    return c
