"""The long picture: from a starry sky through a sunset over a harbour town, down through
the sea to its floor, a few screens' worth for the viewer's smooth scrolling."""

import math

from canvas import (BLACK, BLUE, BROWN, CYAN, DARKGREY, FULL, GREEN, GREY, LIGHTBLUE,
                    LIGHTCYAN, LIGHTGREEN, LIGHTRED, MAGENTA, PINK, RED, WHITE, YELLOW, DARK,
                    MEDIUM, LIGHT, BLANK, Canvas, Random, attr)

WIDTH, HEIGHT = 80, 240
HORIZON = 60  # text row where the sea begins
SEABED = 226  # text row where the sand begins


def _ramp(*colours):
    """Shade steps from each colour to the next: the sky's and the sea's gradients."""
    steps = []
    for a, b in zip(colours, colours[1:]):
        steps += [(BLANK, GREY, a), (LIGHT, b, a), (MEDIUM, b, a), (DARK, b, a)]
    steps.append((BLANK, GREY, colours[-1]))
    return steps


def _gradient(c, rng, top, bottom, steps, jitter=0.6):
    for y in range(top, bottom):
        for x in range(WIDTH):
            # Wavy band edges, like thin cloud or currents, with a little grain.
            wave = 0.6 * math.sin(x * 0.31 + y * 0.9) + 0.4 * math.sin(x * 0.13 - y * 0.5 + 1.3)
            grain = (rng.below(1000) / 1000 - 0.5) * 0.3
            t = (y - top + wave * jitter + grain) / (bottom - top)
            i = min(len(steps) - 1, max(0, int(t * len(steps))))
            ch, fg, bg = steps[i]
            c.put(x, y, ch, attr(fg, bg))


def _background_of(c, x, y):
    top, _ = c.halves(x, y)
    return top if top < 8 else top - 8


def _sprite(c, x, y, text, fg):
    """Characters over whatever is behind them, keeping its background colour."""
    for i, ch in enumerate(text.encode("latin-1")):
        if ch != 0x20 and c.inside(x + i, y):
            c.put(x + i, y, ch, attr(fg, _background_of(c, x + i, y)))


def _sky(c, rng):
    _gradient(c, rng, 0, HORIZON, [(BLANK, GREY, BLACK)] * 6 + _ramp(BLACK, BLUE, MAGENTA, RED)
              + [(LIGHT, LIGHTRED, RED), (MEDIUM, LIGHTRED, RED), (DARK, YELLOW, RED),
                 (MEDIUM, YELLOW, RED)], jitter=1.2)
    for y in range(0, 34):
        for x in range(WIDTH):
            if rng.chance(1, 14 + y) and c.get(x, y)[0] == BLANK:
                bg = _background_of(c, x, y)
                ch = [0xFA, 0xFA, 0xF9, 0x2E, 0x2B, 0x07][rng.below(6)]
                fg = [GREY, WHITE, LIGHTBLUE, DARKGREY][rng.below(4)] if bg == BLACK else LIGHTBLUE
                c.put(x, y, ch, attr(fg, bg))
    # A crescent moon: a disc with a second disc taken out of it.
    c.disc(63, 14, 7, lambda dx, dy: None if (dx - 3.5) ** 2 + (dy + 1) ** 2 < 40
           else GREY if dx > -2 else WHITE)
    # The setting sun, sinking behind the hills.
    c.disc(26, HORIZON * 2 - 8, 9, lambda dx, dy: WHITE if dx * dx + dy * dy < 16 else YELLOW)


def _hills(c, rng):
    far = [HORIZON * 2 - 7 - 4 * math.sin(x / 9.0) - 3 * math.sin(x / 4.3 + 1) for x in range(WIDTH)]
    near = [HORIZON * 2 - 3 - 4 * math.sin(x / 6.0 + 2) - 2 * math.sin(x / 2.7) for x in range(WIDTH)]
    for x in range(WIDTH):
        for py in range(int(far[x]), HORIZON * 2):
            c.pixel(x, py, MAGENTA)
        c.pixel(x, int(far[x]), PINK if x < 40 else MAGENTA)
        for py in range(int(near[x]), HORIZON * 2):
            c.pixel(x, py, BLUE)


def _town(c, rng):
    x = 44
    lights = []
    while x < WIDTH:
        w, h = 3 + rng.below(6), 8 + rng.below(26)
        top = HORIZON * 2 - h
        for bx in range(x, min(WIDTH, x + w)):
            for py in range(top, HORIZON * 2):
                lit = (bx - x) % 2 == 1 and (py - top) % 3 == 1 and bx < x + w - 1
                if lit and rng.chance(2, 5):
                    c.pixel(bx, py, YELLOW if rng.chance(2, 3) else BROWN)
                    lights.append(bx)
                else:
                    c.pixel(bx, py, BLACK)
        if h > 26:
            mast = x + w // 2
            for py in range(top - 5, top):
                c.pixel(mast, py, DARKGREY)
            c.pixel(mast, top - 6, LIGHTRED)
        x += w + (1 if rng.chance(1, 3) else 0)
    # A lighthouse on the left hill, its beam the only light there.
    for py in range(HORIZON * 2 - 22, HORIZON * 2 - 4):
        c.pixel(8, py, WHITE if (py // 3) % 2 else LIGHTRED)
        c.pixel(9, py, GREY if (py // 3) % 2 else RED)
    c.pixel(8, HORIZON * 2 - 23, YELLOW)
    c.pixel(9, HORIZON * 2 - 23, YELLOW)
    beam_row = (HORIZON * 2 - 23) // 2
    for i in range(1, 12):
        x = 9 + i
        c.put(x, beam_row, DARK if i < 4 else MEDIUM if i < 8 else LIGHT,
              attr(YELLOW, _background_of(c, x, beam_row)))
    return lights


def _surface(c, rng, lights):
    bottom = HORIZON + 22
    _gradient(c, rng, HORIZON, bottom, [(BLANK, GREY, BLUE)], jitter=0)
    for y in range(HORIZON, bottom):
        depth = y - HORIZON
        for x in range(WIDTH):
            spread = 4 + depth * 0.4
            if abs(x - 26) < spread and rng.chance(4, 5 + depth // 2):
                fg = WHITE if abs(x - 26) < 2 and depth < 6 else YELLOW if abs(x - 26) < spread / 2 \
                    else LIGHTRED
                c.put(x, y, [0xC4, 0xCD, 0xC4, 0xF0][rng.below(4)], attr(fg, BLUE))
            elif x in lights and depth < 12 and rng.chance(1, 2):
                c.put(x, y, [0xB3, 0xBA, 0x7C][rng.below(3)], attr(BROWN, BLUE))
            elif rng.chance(1, 9):
                c.put(x, y, [0x7E, 0xF7, 0xC4, 0xF9][rng.below(4)],
                      attr([CYAN, LIGHTBLUE, CYAN][rng.below(3)], BLUE))


def _deep(c, rng):
    top = HORIZON + 22
    _gradient(c, rng, top, SEABED, [(BLANK, GREY, BLUE)] * 3 + _ramp(BLUE, BLACK)
              + [(BLANK, GREY, BLACK)] * 4, jitter=3)
    # The underside of the surface, rippling.
    for x in range(WIDTH):
        c.pixel(x, top * 2 + round(1 + math.sin(x * 0.7)), LIGHTCYAN if x % 3 else CYAN)
        c.pixel(x, top * 2 + round(2 + math.sin(x * 0.7)), CYAN)
    # Sunlight slanting down into the water, fading with depth.
    for y in range(top, top + 56):
        for x in range(WIDTH):
            band = (x + (y - top) * 0.45) % 19
            if band < 2.5 and rng.chance(56 - (y - top), 56) and c.get(x, y) == (BLANK, attr(GREY, BLUE)):
                c.put(x, y, LIGHT, attr(CYAN, BLUE))
    fish = [(6, top + 6, "><(((\xf8>", YELLOW), (52, top + 11, "<\xf8)))><", LIGHTRED),
            (30, top + 20, "><>", WHITE), (34, top + 21, "><>", WHITE), (31, top + 23, "><>", WHITE),
            (36, top + 19, "><>", GREY), (65, top + 32, "<\xf8))))-<", LIGHTCYAN),
            (12, top + 44, "><{{{\xf8>", LIGHTGREEN), (58, top + 58, "<\xf8)><", CYAN)]
    for x, y, text, fg in fish:
        _sprite(c, x, y, text, fg)
    for x, y, length in [(13, top + 5, 5), (48, top + 10, 6), (70, top + 31, 9)]:
        for i in range(length):
            if rng.chance(2, 3):
                _sprite(c, x + rng.below(2), y - i, "o\xf8\xf9."[min(3, i // 2)], LIGHTCYAN)
    # Jellyfish glowing in the dark water.
    for x, y, fg, tail in [(16, top + 84, PINK, MAGENTA), (54, top + 98, LIGHTCYAN, CYAN),
                           (36, top + 118, PINK, MAGENTA)]:
        _sprite(c, x, y, "\xdc\xdb\xdb\xdb\xdc", fg)
        _sprite(c, x - 1, y + 1, "\xdf\xdf\xdf\xdf\xdf\xdf\xdf", fg)
        for i in range(2, 6):
            _sprite(c, x, y + i, ["( ) (", " ) ( ", "( ) )", " ( ( "][(i + x) % 4], tail)
    # An angler fish: its lure the only bright point down here.
    ax, ay = 60, top + 124
    _sprite(c, ax - 2, ay - 2, "\xf9", YELLOW)
    _sprite(c, ax - 1, ay - 1, "\xbf", DARKGREY)
    _sprite(c, ax, ay, "\xdc\xdb\xdb\xdb\xdc", DARKGREY)
    _sprite(c, ax - 1, ay + 1, "\xdb\xfe\xdb\xdb\xdb\xdb\x10", DARKGREY)
    _sprite(c, ax, ay + 1, "\xfe", LIGHTGREEN)
    _sprite(c, ax - 1, ay + 2, "\x1e\x1e\xdb\xdb\xdb\xdf", DARKGREY)
    for y in range(top + 60, SEABED):
        for x in range(WIDTH):
            if rng.chance(1, 260) and c.get(x, y)[0] == BLANK:
                _sprite(c, x, y, "\xfa", [BLUE, CYAN, MAGENTA][rng.below(3)])


def _seabed(c, rng):
    c.fill(0, SEABED, WIDTH, HEIGHT, BLANK, attr(GREY))
    floor = [SEABED * 2 + 3 + 3 * math.sin(x / 7.0) + 2 * math.sin(x / 3.1 + 2) for x in range(WIDTH)]
    for x in range(WIDTH):
        for py in range(int(floor[x]), HEIGHT * 2):
            c.pixel(x, py, BROWN)
        c.pixel(x, int(floor[x]), YELLOW if rng.chance(1, 3) else BROWN)
    for y in range(SEABED + 3, HEIGHT):
        for x in range(WIDTH):
            if c.get(x, y) == (BLANK, attr(GREY, BROWN)) and rng.chance(1, 5):
                c.put(x, y, [LIGHT, LIGHT, 0xF9, 0xFA][rng.below(4)],
                      attr([YELLOW, YELLOW, RED][rng.below(3)], BROWN))
    # Weed swaying up from the sand.
    for base, tall, colour in [(5, 30, GREEN), (7, 22, LIGHTGREEN), (21, 36, GREEN),
                               (44, 26, LIGHTGREEN), (46, 34, GREEN), (71, 40, GREEN),
                               (74, 24, LIGHTGREEN)]:
        for i in range(tall):
            py = int(floor[base]) - i
            c.pixel(base + round(1.5 * math.sin(i / 4.0 + base)), py, colour)
    # Rocks and a chest half in the sand.
    for cx, cy, r in [(14, SEABED * 2 + 4, 4), (63, SEABED * 2 + 5, 5), (67, SEABED * 2 + 7, 3)]:
        c.disc(cx, cy, r, lambda dx, dy: GREY if dx < 0 and dy < 0 else DARKGREY)
    cx, cy = 31, SEABED + 2
    _sprite(c, cx, cy, "\xda\xc4\xc4\xc2\xc4\xc4\xbf", YELLOW)
    for row in (1, 2):
        c.text(cx, cy + row, "\xb3\xb1\xb1\xb3\xb1\xb1\xb3", attr(YELLOW, BROWN))
    c.put(cx + 3, cy + 1, 0xE9, attr(WHITE, BROWN))
    _sprite(c, cx - 1, cy - 1, "\xfa  \xf9 \x0f  \xfa", YELLOW)
    c.centred(HEIGHT - 2, "  the end of the descent  ", attr(WHITE, BROWN))


def draw():
    c = Canvas(WIDTH, HEIGHT)
    rng = Random(0xD15C)
    _sky(c, rng)
    _hills(c, rng)
    lights = _town(c, rng)
    _surface(c, rng, lights)
    _deep(c, rng)
    _seabed(c, rng)
    return c
