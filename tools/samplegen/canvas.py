"""A grid of text-mode cells that can also be painted as square half-block pixels.

Each cell is (character, attribute) with the attribute laid out as in VGA text memory:
foreground in bits 0-3, background in bits 4-6. A cell is two pixels tall: a pixel paint
rewrites the cell as a half block, keeping the colour the other half showed.
"""

BLANK = 0x20
FULL, LOWER, LEFT, RIGHT, UPPER = 0xDB, 0xDC, 0xDD, 0xDE, 0xDF
LIGHT, MEDIUM, DARK = 0xB0, 0xB1, 0xB2

BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DARKGREY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, PINK, YELLOW, WHITE = range(8, 16)


def attr(fg, bg=BLACK):
    return (bg & 7) << 4 | (fg & 15)


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.cells = [[(BLANK, attr(GREY)) for _ in range(width)] for _ in range(height)]

    def inside(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def put(self, x, y, ch, a):
        if self.inside(x, y):
            self.cells[y][x] = (ch, a)

    def get(self, x, y):
        return self.cells[y][x]

    def text(self, x, y, s, a):
        """Each character of s stands for the code page 437 byte of its number."""
        for i, c in enumerate(s.encode("latin-1")):
            self.put(x + i, y, c, a)

    def centred(self, y, s, a):
        self.text((self.width - len(s)) // 2, y, s, a)

    def fill(self, x0, y0, x1, y1, ch, a):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, ch, a)

    def box(self, x0, y0, x1, y1, a, double=True):
        """A frame whose corners are (x0, y0) and (x1, y1), both included."""
        h, v, tl, tr, bl, br = (0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC) if double else (
            0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9)
        for x in range(x0 + 1, x1):
            self.put(x, y0, h, a)
            self.put(x, y1, h, a)
        for y in range(y0 + 1, y1):
            self.put(x0, y, v, a)
            self.put(x1, y, v, a)
        self.put(x0, y0, tl, a)
        self.put(x1, y0, tr, a)
        self.put(x0, y1, bl, a)
        self.put(x1, y1, br, a)

    # Half-block pixels: pixel row py lies in cell row py // 2, the top half when even.

    def halves(self, x, y):
        """The colours the top and bottom half of a cell show, shades taken at their majority."""
        ch, a = self.cells[y][x]
        fg, bg = a & 15, a >> 4 & 7
        if ch == FULL or ch == DARK:
            return fg, fg
        if ch == UPPER:
            return fg, bg
        if ch == LOWER:
            return bg, fg
        return bg, bg

    def set_halves(self, x, y, top, bottom):
        if top == bottom:
            if top < 8:
                self.cells[y][x] = (BLANK, attr(GREY, top))
            else:
                self.cells[y][x] = (FULL, attr(top))
        elif bottom < 8:
            self.cells[y][x] = (UPPER, attr(top, bottom))
        elif top < 8:
            self.cells[y][x] = (LOWER, attr(bottom, top))
        else:
            # Two bright halves cannot share a cell (backgrounds are dim): the top one wins.
            self.cells[y][x] = (FULL, attr(top))

    def pixel(self, x, py, colour):
        y = py // 2
        if not self.inside(x, y):
            return
        top, bottom = self.halves(x, y)
        if py % 2 == 0:
            top = colour
        else:
            bottom = colour
        self.set_halves(x, y, top, bottom)

    def pixel_at(self, x, py):
        top, bottom = self.halves(x, py // 2)
        return top if py % 2 == 0 else bottom

    def disc(self, cx, cy, r, colour_of):
        """Pixels within r of (cx, cy); colour_of(dx, dy) picks each one's colour (None skips)."""
        for py in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                dx, dy = x - cx, py - cy
                if dx * dx + dy * dy <= r * r:
                    c = colour_of(dx, dy)
                    if c is not None:
                        self.pixel(x, py, c)


class Random:
    """A small linear congruential generator, so every run draws the same pictures."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0xFFFFFFFF
        return self.state >> 8

    def below(self, n):
        return self.next() % n

    def chance(self, numerator, denominator):
        return self.below(denominator) < numerator
