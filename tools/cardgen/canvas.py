"""A picture being drawn, pixel by pixel."""


class Canvas:
    """A picture being drawn: colour numbers, None for transparent."""

    def __init__(self, w, h, fill=None):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def get(self, x, y):
        return self.px[y][x]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, left, top, right, bottom, c):
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                self.put(x, y, c)

    def frame(self, left, top, right, bottom, c):
        for x in range(left, right + 1):
            self.put(x, top, c)
            self.put(x, bottom, c)
        for y in range(top, bottom + 1):
            self.put(left, y, c)
            self.put(right, y, c)

    def blit(self, sprite, left, top, turned=False):
        """Draws a sprite (rows of colours, None = leave alone), upside down when turned."""
        rows = [list(reversed(r)) for r in reversed(sprite)] if turned else sprite
        for j, row in enumerate(rows):
            for i, c in enumerate(row):
                if c is not None:
                    self.put(left + i, top + j, c)

    def turn_copy(self, left, top, right, bottom):
        """Copies a box, turned half a turn about the picture's middle, to the opposite side."""
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                self.px[self.h - 1 - y][self.w - 1 - x] = self.px[y][x]
