"""The drawing of the cards, the card back and the money bag, from the shapes in shapes.py."""

import back
import bag
import courts
import shapes
from canvas import Canvas
from shapes import BLACK, RED, WHITE, YELLOW
from xpm_writer import to_xpm as grid_to_xpm

CARD_W, CARD_H = 72, 96
SUITS = ("hearts", "clubs", "diamonds", "spades")  # the game's suit order
SUIT_COLOUR = {"hearts": RED, "clubs": BLACK, "diamonds": RED, "spades": BLACK}
RANK_NAMES = {11: "J", 12: "Q", 13: "K", 14: "A"}

# The corner index: the value at (3, 4) (the 10 at (2, 4)), the suit symbol under it. Its box,
# turned half a turn, is the index at the bottom-right corner.
INDEX_BOX = (1, 2, 11, 21)  # left, top, right, bottom (inclusive)
RANK_TOP = 4
SMALL_PIP_TOP = 14

# Where the pips of the number cards go: columns -1, 0, 1 (left, middle, right) and rows as a
# fraction of the way from the top pip to the bottom pip; the pips of the lower half are upside
# down. These are the usual layouts of a playing card.
PIP_LAYOUTS = {
    2: [(0, 0), (0, 1)],
    3: [(0, 0), (0, 0.5), (0, 1)],
    4: [(-1, 0), (1, 0), (-1, 1), (1, 1)],
    5: [(-1, 0), (1, 0), (0, 0.5), (-1, 1), (1, 1)],
    6: [(-1, 0), (1, 0), (-1, 0.5), (1, 0.5), (-1, 1), (1, 1)],
    7: [(-1, 0), (1, 0), (0, 0.25), (-1, 0.5), (1, 0.5), (-1, 1), (1, 1)],
    8: [(-1, 0), (1, 0), (0, 0.25), (-1, 0.5), (1, 0.5), (0, 0.75), (-1, 1), (1, 1)],
    9: [(-1, 0), (1, 0), (-1, 1 / 3), (1, 1 / 3), (0, 0.5), (-1, 2 / 3), (1, 2 / 3), (-1, 1),
        (1, 1)],
    10: [(-1, 0), (1, 0), (0, 1 / 6), (-1, 1 / 3), (1, 1 / 3), (-1, 2 / 3), (1, 2 / 3), (0, 5 / 6),
         (-1, 1), (1, 1)],
}
PIP_COLUMN_STEP = 14  # pixels from the middle column to a side column
PIP_TOP = 8           # top row of the top pips; the bottom pips end as far from the bottom edge


# The XPM characters for the colour numbers used, and their standard EGA values.
XPM_KEYS = {None: " ", BLACK: "#", RED: "r", YELLOW: "y", WHITE: "."}
XPM_RGB = {BLACK: "#000000", RED: "#AA0000", YELLOW: "#FFFF55", WHITE: "#FFFFFF"}


def to_xpm(name, canvas):
    return grid_to_xpm(name, canvas.px, XPM_KEYS, XPM_RGB)


def blank_card():
    """A white card with a black border and rounded-off corners."""
    c = Canvas(CARD_W, CARD_H, WHITE)
    c.frame(0, 0, CARD_W - 1, CARD_H - 1, BLACK)
    # The corner, rounded for the screen's tall pixels: ' ' transparent, '#' border, '.' card.
    corner = ["   #",
              " ##.",
              "#..."]
    legend = {" ": None, "#": BLACK, ".": WHITE}
    for j, row in enumerate(corner):
        for i, ch in enumerate(row):
            for x, y in ((i, j), (CARD_W - 1 - i, j), (i, CARD_H - 1 - j),
                         (CARD_W - 1 - i, CARD_H - 1 - j)):
                c.put(x, y, legend[ch])
    return c


def draw_index(c, suit, value):
    colour = SUIT_COLOUR[suit]
    glyph = shapes.rank_glyph(RANK_NAMES.get(value, str(value)), colour)
    c.blit(glyph, 2 if value == 10 else 3, RANK_TOP)
    c.blit(shapes.pip_sprite(suit, "small", colour), 2, SMALL_PIP_TOP)
    c.turn_copy(*INDEX_BOX)


def pip_place(column, row, pw, ph):
    """The top-left corner of a pip in a layout, and whether it is upside down."""
    cx = (CARD_W - 1) / 2 + column * PIP_COLUMN_STEP
    left = round(cx - (pw - 1) / 2)
    span = (CARD_H - 2 * PIP_TOP) - ph  # from the top pip's top row to the bottom pip's
    if row > 0.5:  # the lower half: the upper half's place turned about the middle
        left2, top2, _ = pip_place(-column, 1 - row, pw, ph)
        return CARD_W - pw - left2, CARD_H - ph - top2, True
    if row == 0.5:  # the middle row, upright
        return left, (CARD_H - ph) // 2, False
    return left, round(PIP_TOP + row * span), False


def number_card(suit, value):
    c = blank_card()
    draw_index(c, suit, value)
    pip = shapes.pip_sprite(suit, "medium", SUIT_COLOUR[suit])
    pw, ph = len(pip[0]), len(pip)
    for column, row in PIP_LAYOUTS[value]:
        left, top, turned = pip_place(column, row, pw, ph)
        c.blit(pip, left, top, turned)
    return c


def ace(suit):
    c = blank_card()
    draw_index(c, suit, 14)
    pip = shapes.pip_sprite(suit, "large", SUIT_COLOUR[suit])
    pw, ph = len(pip[0]), len(pip)
    c.blit(pip, (CARD_W - pw) // 2, (CARD_H - ph) // 2)
    return c


def court(suit, value):
    c = blank_card()
    draw_index(c, suit, value)
    courts.draw(c, suit, value, SUIT_COLOUR[suit])
    return c


def card(n):
    suit = SUITS[(n - 1) // 13]
    value = (n - 1) % 13 + 2
    if value <= 10:
        return number_card(suit, value)
    if value == 14:
        return ace(suit)
    return court(suit, value)


def all_pictures():
    pictures = [("card_%d" % n, card(n)) for n in range(1, 53)]
    pictures.append(("card_back", back.draw(blank_card())))
    pictures.append(("money_bag", bag.draw()))
    return pictures
