"""The BIN picture: dunes under a wide sky, 160 columns, twice the screen's width, so the
viewer pans across it."""

from canvas import (BLACK, BLUE, BROWN, CYAN, DARKGREY, GREY, LIGHTCYAN, RED, WHITE, YELLOW,
                    DARK, MEDIUM, LIGHT, FULL, LOWER, UPPER, Canvas, Random, attr)

WIDTH, HEIGHT = 160, 25


def draw():
    c = Canvas(WIDTH, HEIGHT)
    rnd = Random(1605)
    # Sky: deep blue at the top, lighter toward the horizon, with stars high up.
    for y in range(0, 14):
        for x in range(WIDTH):
            if y < 5:
                ch, a = (0xFA if rnd.chance(1, 23) else 0x20), attr(WHITE, BLACK)
            elif y < 9:
                ch, a = (LIGHT if rnd.chance(1, 3) else 0x20), attr(BLUE, BLACK)
            elif y < 12:
                ch, a = MEDIUM, attr(CYAN, BLUE)
            else:
                ch, a = DARK, attr(LIGHTCYAN, CYAN)
            c.put(x, y, ch, a)
    # A low sun on the left half, a pale moon on the right half.
    for dy, row in enumerate(("  \xdc\xdb\xdb\xdc  ", " \xdb\xdb\xdb\xdb\xdb\xdb ",
                              "  \xdf\xdb\xdb\xdf  ")):
        for dx, ch in enumerate(row):
            if ch != " ":
                c.put(30 + dx, 9 + dy, ord(ch), attr(YELLOW, CYAN if dy else BLUE))
                c.put(128 + dx, 2 + dy, ord(ch), attr(GREY, BLACK))
    # Dunes: overlapping sine-like ridges drawn with half blocks.
    ridges = [(17, 4, 37, BROWN, RED), (20, 3, 23, YELLOW, BROWN), (23, 2, 17, BROWN, RED)]
    for base, height, period, light, dark in ridges:
        for x in range(WIDTH):
            phase = (x * 7 // period) % 14
            top = base - (height - abs(phase - 7) * height // 7)
            for y in range(max(top, 0), HEIGHT):
                shade = FULL if (x + y) % 5 else DARK
                c.put(x, y, shade, attr(light if y == top else dark, BLACK))
            if 0 <= top - 1 < HEIGHT and c.get(x, top - 1)[0] in (DARK, MEDIUM):
                c.put(x, top - 1, LOWER, attr(light, CYAN))
    # Caravan footprints across the nearest dune, and the captions on each half.
    for x in range(6, WIDTH - 6, 9):
        c.put(x, 22, UPPER, attr(DARKGREY, RED))
    c.text(2, 24, " A BIN picture: 160 columns - pan with Shift+Right ", attr(WHITE, BLUE))
    c.text(96, 24, " ... and back with Shift+Left ", attr(WHITE, BLUE))
    return c
