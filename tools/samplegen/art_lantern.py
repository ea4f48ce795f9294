"""The narrow picture: a paper lantern glowing in falling snow, 40 columns wide."""

from canvas import (BLACK, BROWN, DARKGREY, GREY, LIGHTRED, RED, WHITE, YELLOW, DARK, MEDIUM,
                    LIGHT, Canvas, Random, attr)

WIDTH, HEIGHT = 40, 34
CX, CY = 19.5, 34  # the lantern's middle, in pixels


def draw():
    c = Canvas(WIDTH, HEIGHT)
    rng = Random(0x1A77)
    # The glow: shade rings thinning out from the lantern (pixels are square, cells are not).
    for y in range(HEIGHT):
        for x in range(WIDTH):
            d = ((x - CX) ** 2 + (y * 2 + 1 - CY) ** 2) ** 0.5 + rng.below(100) / 60
            if d < 14:
                c.put(x, y, MEDIUM, attr(YELLOW, RED))
            elif d < 17:
                c.put(x, y, LIGHT, attr(YELLOW, RED))
            elif d < 20:
                c.put(x, y, DARK, attr(RED, BLACK))
            elif d < 23:
                c.put(x, y, MEDIUM, attr(RED, BLACK))
            elif d < 27:
                c.put(x, y, LIGHT, attr(RED, BLACK))
            elif d < 31 and rng.chance(1, 2):
                c.put(x, y, LIGHT, attr(RED, BLACK))
    # The lantern body: a squat ellipse with dark ribs, lit from inside.
    for py in range(int(CY - 11), int(CY + 12)):
        for x in range(WIDTH):
            dx, dy = (x - CX) / 10.5, (py - CY) / 11
            if dx * dx + dy * dy <= 1:
                core = dx * dx + dy * dy
                colour = WHITE if core < 0.12 else YELLOW if core < 0.45 else LIGHTRED
                if (py - int(CY)) % 5 == 0:
                    colour = RED
                c.pixel(x, py, colour)
    # Caps, cord and tassel.
    for x in range(15, 25):
        c.pixel(x, int(CY - 12), DARKGREY)
        c.pixel(x, int(CY - 13), GREY)
        c.pixel(x, int(CY + 12), DARKGREY)
        c.pixel(x, int(CY + 13), GREY)
    for py in range(0, int(CY - 13)):
        c.pixel(19 + (py // 4) % 2 if py < 6 else 19, py, GREY if py % 2 else DARKGREY)
    for py in range(int(CY + 14), int(CY + 22)):
        c.pixel(19, py, LIGHTRED)
        if py > CY + 17:
            c.pixel(18, py, RED)
            c.pixel(20, py, RED)
    # Snow, more of it far from the light, where it shows.
    for y in range(HEIGHT - 3):
        for x in range(WIDTH):
            if rng.chance(1, 9) and c.get(x, y) == (0x20, attr(GREY)):
                c.put(x, y, [0xFA, 0xF9, 0x2A, 0xFA][rng.below(4)],
                      attr([WHITE, GREY, GREY][rng.below(3)]))
    c.fill(0, HEIGHT - 2, WIDTH, HEIGHT, LIGHT, attr(WHITE, GREY))
    c.fill(0, HEIGHT - 3, WIDTH, HEIGHT - 2, 0xDC, attr(WHITE))
    c.text(12, HEIGHT - 1, " winter lantern ", attr(BLACK, GREY))
    return c
