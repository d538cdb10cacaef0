"""The court figures: King, Queen and Jack, drawn as pixel art.

Each figure is the upper half of a court card, 46 x 43 pixels inside the card's frame; the lower
half is the same turned half a turn, as on a real court card. A half is written as its left
23 columns and mirrored, and then the pieces that are not symmetric (what the figure holds in
its right hand, the Jack's feather) are laid over it. The suit's pip stands beside the head.

Letters of the grids:
  .  the card's white        #  black         w  white (faces, ermine, blades)
  y  yellow (gold)           r  red
  P  the robe                p  the robe's pattern
  S  the trimmings           H  the hair
  _  (in the laid-over pieces) leave what is there
P, p and S are coloured by suit (SUIT_COLOURS), so the courts of a suit share its colours; H is
each figure's own (HAIR).
"""

import shapes
from shapes import BLACK, RED, WHITE, YELLOW

FRAME = (12, 4, 59, 91)  # left, top, right, bottom of the figure's frame on the card
HALF_LEFT, HALF_TOP = 13, 5
HALF_W, HALF_H = 46, 43


def rows_of(text):
    return [r.strip() for r in text.strip().splitlines()]


def half_figure(text):
    """The whole upper half from its left 23 columns."""
    left = rows_of(text)
    rows = [r + r[::-1] for r in left]
    assert len(rows) == HALF_H and all(len(r) == HALF_W for r in rows), "bad half figure"
    return rows


def lay_over(rows, piece):
    piece_rows, left, top = piece
    rows = [list(r) for r in rows]
    for j, r in enumerate(piece_rows):
        for i, ch in enumerate(r):
            if ch != "_":
                rows[top + j][left + i] = ch
    return ["".join(r) for r in rows]


def staff(head, shaft, down_to, left, top=0, tail=""):
    """A piece held upright: its head, its shaft repeated down to row down_to, and a tail."""
    rows = rows_of(head)
    rows += [shaft] * (down_to - top - len(rows) + 1)
    rows += rows_of(tail) if tail else []
    return rows, left, top


SUIT_COLOURS = {
    "hearts": {"P": RED, "p": YELLOW, "S": YELLOW},
    "diamonds": {"P": YELLOW, "p": RED, "S": RED},
    "clubs": {"P": BLACK, "p": YELLOW, "S": RED},
    "spades": {"P": BLACK, "p": RED, "S": YELLOW},
}

KING = """
    .......................
    ......................#
    ..............#......#y
    ..............##....#yy
    ..............#y#..#yyy
    ..............#yy##yyyy
    ..............#yyyyyyyy
    ..............#yyryyyyr
    ..............#yyyyyyyy
    ..............#########
    .............#HH#wwwwww
    .............#HH#wwwwww
    .............#HH#ww##ww
    .............#HH#wwwwww
    .............#HH#wwwww#
    .............#HHHHHHHHH
    .............#HHHHHHHrr
    .............#HHHHHHHHH
    ......#######HHHHHHHHHH
    ....##wwwwww#HHHHHHHHHH
    ...#ww#wwwwww#HHHHHHHHH
    ..#wwwwww#wwww#HHHHHHHH
    .#ww#wwwwwwwwww##HHHHHH
    #wwwwwww#wwwwwwww##HHHH
    #ww#wwwwwww#wwwwwww##HH
    #wwwwww#wwwwwww#wwwww##
    #######################
    #SSSSSSS#PPPPPPPPP#SSSS
    #SSSSSSS#PPpPPPPPP#SSSS
    #SSSSSSS#PPPPPPpPP#SSSS
    #SSSSSSS#PPPPPPPPP#SSSS
    #########PPpPPPPPP#SSSS
    #yyyyyyy#PPPPPPpPP#SSSS
    #########PPPPPPPPP#SSSS
    .#wwwww#PPPpPPPPPP#SSSS
    .#w#w#w#PPPPPPPpPP#SSSS
    .#wwwww#PPPPPPPPPP#SSSS
    ..#####PPPPPPPPPPP#SSSS
    #PPPPPPPPPpPPPPPPP#SSSS
    #PPpPPPPPPPPPPpPPP#SSSS
    #PPPPPPPpPPPPPPPPP#SSSS
    #PPPPPPPPPPPpPPPPP#SSSS
    #######################
"""

QUEEN = """
    .......................
    .......................
    ......................#
    ...............#....##y
    ..............#y#..#yyy
    ..............#yy##yyyy
    ..............#yyyyyyyr
    ..............#yyyyyyyy
    ..............#########
    ............###HHHHHHHH
    ...........#HHHH#wwwwww
    ...........#HHHH#wwwwww
    ...........#HHHH#wwwwww
    ...........#HHHH#ww##ww
    ...........#HHHH#wwwwww
    ...........#HHHH#wwwww#
    ...........#HHHH#wwwwww
    ...........#HHHH#wwwwrr
    ...........#HHHHH#wwwww
    ...........#HHHHHH#wwww
    ......######HHHHHH#wwww
    ....##SSSSSS#HHHHH#wwww
    ...#SSSSSSSSS#HHH#wwwww
    ..#SSSSSSSSSSS###wyyyyy
    .#SSSSSSSSSSSS#wwwwwwyy
    #SSSSSSSSSSSSS#wwwwwwwr
    #SSSSSSS#SSSSSS#wwwwwww
    #SSSSSSS#PPPPPPP#######
    #SSSSSSS#PPPPPPPP#SSSSS
    #SSSSSSS#PPpPPPPPP#SSSS
    #SSSSSSS#PPPPPPpPPP#SSS
    #########PPPPPPPPPPP#SS
    #yyyyyyy#PPPpPPPPPPP#SS
    #########PPPPPPPPPpPP#S
    .#wwwww#PPPPPPPPPPPPP#S
    .#w#w#w#PPPpPPPPPPPPP#S
    .#wwwww#PPPPPPPPPpPPPP#
    ..#####PPPPPPPPPPPPPPP#
    #PPPPPPPpPPPPPPPPPPPPP#
    #PPPPPPPPPPPPPpPPPPPPPP
    #PPpPPPPPPPPPPPPPPPPPPP
    #PPPPPPPPPPpPPPPPPpPPPP
    #######################
"""

JACK = """
    .......................
    .......................
    .......................
    .................######
    ...............##SSSSSS
    ..............#SSSSSSSS
    .............#SSSSSSSSS
    .............##########
    .............#yyyyyyyyy
    .............##########
    .............#HHHHHHHHH
    .............#HH#wwwwww
    .............#HH#ww##ww
    .............#HH#wwwwww
    .............#HH#wwwww#
    ..............#H#wwwwww
    ...............##wwwwrr
    ................#wwwwww
    .................##wwww
    ..........#########wwww
    ........##SSSSSSSS#####
    ......##S#SSS#SSS#SSS#S
    ....##SSS#SSS#SSS#SSS#S
    ...#SSSSSSSSSSSSSSSSSSS
    ..#####################
    .#SSSSSS#PPPPPPPPPPPPPP
    #SSSSSSS#PPPPPPPpPPPPPP
    #SSSSSSS#PPPPPPpPpPPPPP
    #SSSSSSS#PPPPPpPPPpPPPP
    #SSSSSSS#PPPPpPPPPPpPPP
    #SSSSSSS#PPPpPPPPPPPpPP
    #########PPPPpPPPPPpPPP
    #yyyyyyy#PPPPPpPPPpPPPP
    #########PPPPPPpPpPPPPP
    .#wwwww#PPPPPPPPpPPPPPP
    .#w#w#w#PPPPPPPPPPPPPPP
    .#wwwww################
    #PPPPPP#yyyyyyyyyyyyyyy
    #PPPPPP################
    #PPPPPPPPPpPPPPPPPPPPPP
    #PPPPPPPPPPPPPPPPpPPPPP
    #PPPpPPPPPPPPPPPPPPPPPP
    #######################
"""

# The pieces laid over a half: (rows, left, top) in the half's coordinates. What a figure holds
# stands in its right hand (x 38..44, rows 34..36 of the half).
SWORD = staff("""
    ___##___
    __#ww#__""", "__#ww#__", 26, 38, tail="""
    ########
    #yyyyyy#
    ########
    __#rr#__
    __#rr#__
    __#rr#__
    __#rr#__
    ________
    ________
    ________
    __#yy#__
    ___##___""")

AXE = staff("""
    ___#y#___
    _###y###_
    #ww#y#ww#
    #www#www#
    #www#www#
    #ww#y#ww#
    _###y###_""", "___#y#___", 36, 37, top=1)

SCEPTRE = staff("""
    ___###___
    __#yyy#__
    _#yyryy#_
    __#yyy#__
    _#######_
    __#yyy#__""", "___#y#___", 36, 37, top=1)

ROSE = staff("""
    __###___
    _#rrr#__
    #rr#rr#_
    #r#r#r#_
    _#rrr#__
    __###___
    ___#____
    ___#____
    __#y#___
    _#yy#___""", "___#____", 33, 38, top=16)

QUEENS_SCEPTRE = staff("""
    ____#____
    ___#y#___
    _#_#y#_#_
    #y##y##y#
    #yy#y#yy#
    _#yyyyy#_
    __#####__""", "___#y#___", 36, 37, top=12)

FEATHER = (rows_of("""
    ______#_
    _____#w#
    ____#ww#
    ___#ww#_
    __#ww#__
    _#ww#___
    #ww#____"""), 29, 1)

HALBERD = staff("""
    ____#____
    ___#w#___
    ___#w#___
    _###w###_
    #www#www#
    #www#www#
    #ww#y#ww#
    _#_#y#_#_""", "___#y#___", 41, 37)

SPEAR = staff("""
    ____#____
    ___#w#___
    __#www#__
    __#www#__
    __#www#__
    ___#w#___
    __##y##__""", "___#y#___", 41, 37)


FIGURES = {13: KING, 12: QUEEN, 11: JACK}

# What each court holds, and the colour of its hair.
HELD = {
    ("hearts", 13): [SWORD], ("clubs", 13): [SCEPTRE], ("diamonds", 13): [AXE],
    ("spades", 13): [SWORD],
    ("hearts", 12): [ROSE], ("clubs", 12): [ROSE], ("diamonds", 12): [ROSE],
    ("spades", 12): [QUEENS_SCEPTRE],
    ("hearts", 11): [FEATHER, HALBERD], ("clubs", 11): [FEATHER, SPEAR],
    ("diamonds", 11): [FEATHER, HALBERD], ("spades", 11): [FEATHER, SPEAR],
}
HAIR = {
    ("hearts", 13): YELLOW, ("clubs", 13): YELLOW, ("diamonds", 13): BLACK, ("spades", 13): WHITE,
    ("hearts", 12): YELLOW, ("clubs", 12): BLACK, ("diamonds", 12): YELLOW, ("spades", 12): BLACK,
    ("hearts", 11): YELLOW, ("clubs", 11): YELLOW, ("diamonds", 11): BLACK, ("spades", 11): YELLOW,
}


def draw(c, suit, value, pip_colour):
    rows = half_figure(FIGURES[value])
    for p in HELD[suit, value]:
        rows = lay_over(rows, p)
    legend = {".": WHITE, "#": BLACK, "w": WHITE, "y": YELLOW, "r": RED}
    legend.update(SUIT_COLOURS[suit])
    legend["H"] = HAIR[suit, value]
    sprite = [[legend[ch] for ch in r] for r in rows]
    c.blit(sprite, HALF_LEFT, HALF_TOP)
    c.blit(shapes.pip_sprite(suit, "medium", pip_colour), HALF_LEFT + 1, HALF_TOP + 1)
    c.turn_copy(HALF_LEFT, HALF_TOP, HALF_LEFT + HALF_W - 1, HALF_TOP + HALF_H - 1)
    c.frame(*FRAME, BLACK)
