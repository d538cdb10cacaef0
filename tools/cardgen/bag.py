"""The money bag, 93 x 63: a white sack tied at the neck with a red cord, a red "$" on it, and
a stack of gold coins beside it. Shapes are laid out in screen units (x, 1.37 y) so that round
things look round; each shape gets a black outline where it meets anything else.
"""

import math

from canvas import Canvas
from shapes import ASPECT, BLACK, RED, WHITE, YELLOW, grid

W, H = 93, 63

DOLLAR = """
    .....##.....
    ..########..
    .##########.
    ###..##..###
    ##...##...##
    ##...##.....
    ###..##.....
    .#########..
    ..#########.
    .....##..###
    .....##...##
    ##...##...##
    ###..##..###
    .##########.
    ..########..
    .....##....."""


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def sack(x, y):
    """The body: round, a little flattened where it sits, narrowing into the neck."""
    if ellipse(36.0, 57.0, 27.0, 25.5)(x, y) and y <= 80.0:
        return True
    # The neck: from the body's shoulders up to the cord.
    if 19.0 <= y <= 36.0:
        half = 7.0 + max(0.0, y - 27.0) * 1.2
        return abs(x - 36.0) <= half
    return False


def ruffle(x, y):
    """The cloth above the cord, flaring out, its top edge scalloped."""
    if not 4.0 <= y <= 22.0:
        return False
    half = 8.0 + (22.0 - y) * 0.55
    if abs(x - 36.0) > half:
        return False
    top = 5.5 + 2.2 * abs(math.sin((x - 36.0) * 0.55))
    return y >= top


def cord(x, y):
    return 17.5 <= y <= 24.5 and abs(x - 36.0) <= 10.5


# The two loose ends of the cord, hanging from the knot at the right of the neck.
CORD_ENDS = """
    ##......
    #r#.....
    #rr#....
    #r#r#...
    #r##r#..
    #r#.#r#.
    #r#..#r#
    .#....#."""


# The coins, in pixels: a stack seen from the side, each coin three rows (its black edge line and
# two rows of gold), with the top coin's face on top, and one coin lying flat in front.
STACK_LEFT, STACK_RIGHT, STACK_BOTTOM, STACK_COINS = 63, 87, 61, 6
LOOSE = (47, 67, 56)  # left, right and top row of the coin in front


def coin_face(c, left, right, top, rows):
    """A coin's face seen at a slant: an outlined gold ellipse."""
    cx, half_w, half_h = (left + right) / 2, (right - left) / 2 + 0.5, rows / 2

    def inside(px, py):
        return ((px - cx) / half_w) ** 2 + ((py + 0.5 - top - half_h) / half_h) ** 2 <= 1.0

    for py in range(top, top + rows):
        for px in range(left, right + 1):
            if not inside(px, py):
                continue
            edge = not (inside(px - 1, py) and inside(px + 1, py) and inside(px, py - 1)
                        and inside(px, py + 1))
            c.put(px, py, BLACK if edge else YELLOW)


def coin_stack(c):
    for k in range(STACK_COINS):
        bottom = STACK_BOTTOM - 3 * k
        for py in (bottom - 2, bottom - 1, bottom):
            for px in range(STACK_LEFT, STACK_RIGHT + 1):
                end = px in (STACK_LEFT, STACK_RIGHT)
                c.put(px, py, BLACK if end or py == bottom else YELLOW)
        # Rounded ends: the corners of each coin's side are cut.
        c.put(STACK_LEFT, bottom, None if k == 0 else BLACK)
        c.put(STACK_RIGHT, bottom, None if k == 0 else BLACK)
    top = STACK_BOTTOM - 3 * STACK_COINS
    coin_face(c, STACK_LEFT, STACK_RIGHT, top - 4, 8)


def loose_coin(c):
    left, right, top = LOOSE
    for py in (top + 4, top + 5, top + 6):
        for px in range(left + 1, right):
            c.put(px, py, BLACK if py == top + 6 or px in (left + 1, right - 1) else YELLOW)
    coin_face(c, left, right, top, 7)


class Painter:
    def __init__(self):
        self.colour = [[None] * W for _ in range(H)]
        self.owner = [[0] * W for _ in range(H)]
        self.count = 0

    def shape(self, inside, colour):
        """Paints a shape over what is there; returns its id."""
        self.count += 1
        for py in range(H):
            for px in range(W):
                if inside(px + 0.5, (py + 0.5) * ASPECT):
                    self.colour[py][px] = colour
                    self.owner[py][px] = self.count
        return self.count

    def outline(self):
        """Black where a shape meets the outside or an earlier shape."""
        out = [row[:] for row in self.colour]
        for py in range(H):
            for px in range(W):
                me = self.owner[py][px]
                if not me:
                    continue
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    qx, qy = px + dx, py + dy
                    other = self.owner[qy][qx] if 0 <= qx < W and 0 <= qy < H else 0
                    if other < me:
                        out[py][px] = BLACK
                        break
        self.colour = out


def shading(x, y):
    """The side of the sack away from the light: outside a circle set up and to the left."""
    return y > 38.0 and math.hypot(x - 31.0, y - 53.0) > 24.5


def draw():
    p = Painter()
    p.shape(ruffle, WHITE)
    body = p.shape(sack, WHITE)
    p.shape(cord, RED)
    p.outline()
    c = Canvas(W, H, None)
    for py in range(H):
        for px in range(W):
            colour = p.colour[py][px]
            # A dither of black on the shaded side of the white cloth.
            if (p.owner[py][px] == body and colour == WHITE and (px + py) % 2
                    and shading(px + 0.5, (py + 0.5) * ASPECT)):
                colour = BLACK
            c.put(px, py, colour)
    for px, py in [(30, 11), (30, 12), (42, 11), (42, 12)]:  # folds of the ruffle
        c.put(px, py, BLACK)
    c.blit(grid(CORD_ENDS, {"#": BLACK, "r": RED, ".": None}), 45, 15)
    dollar = grid(DOLLAR, {"#": RED, ".": None})
    c.blit(dollar, 36 - len(dollar[0]) // 2, 31)
    coin_stack(c)
    loose_coin(c)
    return c
