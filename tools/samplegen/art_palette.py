"""The short picture: every foreground on every background, and the shade ramps between."""

from canvas import (BLACK, BLUE, DARKGREY, GREY, LIGHTCYAN, WHITE, YELLOW, DARK, MEDIUM,
                    LIGHT, FULL, Canvas, attr)

WIDTH = 72
NAMES = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "grey"]


def draw():
    c = Canvas(WIDTH, 14)
    c.box(0, 0, WIDTH - 1, 13, attr(BLUE), double=False)
    c.centred(0, " sixteen colours on eight backgrounds ", attr(YELLOW))
    for bg in range(8):
        y = 2 + bg
        c.text(2, y, NAMES[bg].rjust(7), attr(GREY))
        for fg in range(16):
            c.text(10 + fg * 3, y, f" {fg:X} ", attr(fg, bg))
        # Each background's shade ramp toward white, then solid.
        for i, ch in enumerate((LIGHT, MEDIUM, DARK, FULL)):
            c.put(60 + i, y, ch, attr(WHITE if bg != 7 else BLACK, bg))
        for i, ch in enumerate((DARK, MEDIUM, LIGHT)):
            c.put(64 + i, y, ch, attr(bg + 8, bg))
    ramp = [(ch, fg, bg) for fg, bg in ((DARKGREY, BLACK), (GREY, DARKGREY & 7), (WHITE, GREY))
            for ch in (LIGHT, MEDIUM, DARK)]
    for i, (ch, fg, bg) in enumerate(ramp):
        c.put(10 + i * 2, 12, ch, attr(fg, bg))
        c.put(11 + i * 2, 12, ch, attr(fg, bg))
    c.text(30, 12, "half blocks: \xdf\xdc\xdd\xde  shades: \xb0\xb1\xb2\xdb", attr(LIGHTCYAN))
    return c
