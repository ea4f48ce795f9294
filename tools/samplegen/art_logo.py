"""The title picture: KOLBRIN in shaded block letters over a starry night."""

from canvas import (BLACK, BLUE, BROWN, CYAN, DARKGREY, FULL, GREY, LIGHTBLUE, LIGHTCYAN,
                    LIGHTRED, LOWER, MAGENTA, PINK, RED, UPPER, WHITE, YELLOW, DARK, MEDIUM,
                    LIGHT, Canvas, Random, attr)

# Letters drawn on a grid of square half-block pixels, 14 pixels (7 text rows) tall.
LETTERS = {
    "K": ["###....###", "###...###.", "###..###..", "###.###...", "######....", "#####.....",
          "####......", "#####.....", "######....", "###.###...", "###..###..", "###...###.",
          "###....###", "###....###"],
    "O": ["..######..", ".########.", "###....###", "###....###", "###....###", "###....###",
          "###....###", "###....###", "###....###", "###....###", "###....###", "###....###",
          ".########.", "..######.."],
    "L": ["###......."] * 12 + ["##########", "##########"],
    "B": ["########..", "#########.", "###....###", "###....###", "###...###.", "########..",
          "########..", "###...###.", "###....###", "###....###", "###....###", "###...###.",
          "#########.", "########.."],
    "R": ["########..", "#########.", "###....###", "###....###", "###....###", "###...###.",
          "########..", "#######...", "###.###...", "###..###..", "###...###.", "###...###.",
          "###....###", "###....###"],
    "I": ["#######", "#######"] + ["..###.."] * 10 + ["#######", "#######"],
}
LETTERS["N"] = ["".join("#" if x < 3 or x > 6 or round(y * 6 / 13) <= x - 1 <= round(y * 6 / 13) + 1
                        else "." for x in range(10)) for y in range(14)]

# What a text row of a letter is made of, top to bottom: molten white into ember red.
FACE = [(FULL, attr(WHITE)), (FULL, attr(YELLOW)), (DARK, attr(YELLOW, BROWN)),
        (MEDIUM, attr(YELLOW, RED)), (DARK, attr(LIGHTRED, RED)), (MEDIUM, attr(LIGHTRED, RED)),
        (DARK, attr(RED, MAGENTA))]
# The half blocks at a letter's rounded edges take the main colour of their row.
EDGE = [WHITE, YELLOW, YELLOW, YELLOW, LIGHTRED, LIGHTRED, RED]


def _stars(canvas, rng, rows):
    for y in rows:
        for x in range(canvas.width):
            if rng.chance(1, 22):
                ch, colour = [(0xFA, DARKGREY), (0xFA, GREY), (0xF9, GREY), (0x2E, BLUE),
                              (0xF9, LIGHTBLUE), (0x2B, WHITE), (0x07, WHITE)][rng.below(7)]
                if ch == 0x07 and not rng.chance(1, 3):
                    ch = 0xFA
                canvas.put(x, y, ch, attr(colour))


def _word(canvas, word, left, top_row):
    """Letters with a one-pixel shadow below and right; returns the pixel width used."""
    shape, x = set(), left
    for letter in word:
        rows = LETTERS[letter]
        for py, line in enumerate(rows):
            for px, mark in enumerate(line):
                if mark == "#":
                    shape.add((x + px, top_row * 2 + py))
        x += len(rows[0]) + 1
    for (px, py) in shape:
        if (px + 1, py + 1) not in shape:
            canvas.pixel(px + 1, py + 1, BLUE)
    for (px, py) in shape:
        cy = py // 2
        both = (px, cy * 2) in shape and (px, cy * 2 + 1) in shape
        if both:
            canvas.put(px, cy, *FACE[cy - top_row])
        else:
            canvas.pixel(px, py, EDGE[cy - top_row])
    return x - left - 1


def draw():
    c = Canvas(80, 24)
    rng = Random(1994)
    _stars(c, rng, range(0, 18))
    width = sum(len(LETTERS[ch][0]) for ch in "KOLBRIN") + 6
    _word(c, "KOLBRIN", (80 - width) // 2, 2)
    # A horizon glow below the letters: shades thinning out from the middle.
    for x in range(80):
        d = abs(x - 39.5) / 40
        ch = DARK if d < 0.25 else MEDIUM if d < 0.5 else LIGHT if d < 0.8 else 0x20
        c.put(x, 11, ch, attr(BLUE))
        c.put(x, 12, 0xC4 if d < 0.9 else 0xFA, attr(LIGHTBLUE if d < 0.5 else BLUE))
    c.centred(13, "t h e   t e x t - m o d e   a r t   v i e w e r", attr(LIGHTCYAN))
    c.box(10, 15, 69, 21, attr(BLUE), double=True)
    c.fill(11, 16, 69, 21, 0x20, attr(GREY, BLUE))
    c.centred(16, "sixteen colours  " + "\xfa" + "  code page 437  " + "\xfa" + "  80 columns",
              attr(WHITE, BLUE))
    ramp = [(LIGHT, CYAN, BLUE), (MEDIUM, CYAN, BLUE), (DARK, CYAN, BLUE), (FULL, CYAN, BLUE),
            (DARK, LIGHTCYAN, CYAN), (MEDIUM, LIGHTCYAN, CYAN), (LIGHT, WHITE, CYAN),
            (MEDIUM, WHITE, CYAN), (DARK, WHITE, CYAN), (FULL, WHITE, BLUE)]
    for i, (ch, fg, bg) in enumerate(ramp + ramp[::-1]):
        c.put(30 + i, 18, ch, attr(fg, bg))
    c.centred(20, "pictures made for this program by the Kolbrin team", attr(CYAN, BLUE))
    c.put(11, 18, 0xFE, attr(YELLOW, BLUE))
    c.put(68, 18, 0xFE, attr(YELLOW, BLUE))
    _stars(c, rng, range(22, 24))
    return c
