"""The RIP samples: a title screen in several fonts, shapes and fills, and Bezier curves."""

import math

from rip import Script

BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DARKGREY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE = range(8, 16)
DEFAULT, TRIPLEX, SMALL, SANS, GOTHIC, SCRIPT = range(6)
SOLID, SLASH, HATCH, XHATCH, INTERLEAVE, WIDE_DOT, CLOSE_DOT = 1, 4, 7, 8, 9, 10, 11


def title():
    s = Script()
    s.reset()
    s.viewport(0, 0, 639, 349)
    # A night sky darkening to the top, in dithered bands.
    s.fill_style(SOLID, BLUE)
    s.bar(0, 0, 639, 349)
    for i, (pattern, colour) in enumerate([(CLOSE_DOT, LIGHTBLUE), (WIDE_DOT, LIGHTBLUE),
                                           (CLOSE_DOT, CYAN), (HATCH, BLUE)]):
        s.fill_style(pattern, colour)
        s.bar(0, 220 + i * 20, 639, 239 + i * 20)
    s.fill_style(SOLID, BLACK)
    s.bar(0, 300, 639, 349)
    # A low moon behind the title.
    s.colour(YELLOW)
    s.fill_style(SOLID, YELLOW)
    s.filled_ellipse(470, 120, 70, 54)
    s.fill_style(SOLID, BLUE)
    s.colour(BLUE)
    s.filled_ellipse(500, 105, 62, 48)
    # Stars.
    s.colour(WHITE)
    for i in range(40):
        x, y = (i * 157 + 23) % 630 + 5, (i * 89 + 11) % 200 + 5
        if not (390 < x < 560 and 50 < y < 190):
            s.pixel(x, y)
    # The title, shadowed.
    s.font(TRIPLEX, 0, 9)
    s.colour(BLACK)
    s.text_at(63, 43, "Kolbrin")
    s.colour(LIGHTCYAN)
    s.text_at(60, 40, "Kolbrin")
    s.font(GOTHIC, 0, 5)
    s.colour(YELLOW)
    s.text_at(64, 120, "RIP Viewer")
    s.font(SANS, 0, 3)
    s.colour(WHITE)
    s.text_at(66, 170, "vector art on the EGA screen")
    s.font(SCRIPT, 0, 3)
    s.colour(LIGHTMAGENTA)
    s.text_at(66, 196, "drawn command by command")
    # A frame of thick lines and a skyline of bars.
    s.line_style(0, 0, 3)
    s.colour(LIGHTBLUE)
    s.rectangle(6, 6, 633, 343)
    s.line_style(0, 0, 1)
    s.fill_style(SOLID, DARKGREY)
    x = 14
    for i, (w, h) in enumerate([(40, 60), (30, 90), (50, 45), (36, 110), (44, 70), (28, 50),
                                (60, 85), (34, 120), (48, 64), (38, 95), (52, 55), (30, 80),
                                (46, 100), (40, 60)]):
        if x + w > 626:
            break
        h = h * 2 // 3
        s.bar(x, 300 - h, x + w, 299)
        s.colour(YELLOW)
        for wy in range(300 - h + 8, 292, 14):
            for wx in range(x + 6, x + w - 4, 10):
                if (wx * 7 + wy * 3 + i) % 5 < 2:
                    s.pixel(wx, wy)
        x += w + 4
    s.fill_style(SOLID, BLACK)
    s.bar(14, 300, 626, 336)
    # Credits in the small stroked font and the bitmap font with box characters.
    s.font(SMALL, 0, 2)
    s.colour(GREY)
    s.text_at(20, 306, "Stroked fonts from the Hershey fonts of Dr. A. V. Hershey (NBS)")
    s.font(DEFAULT, 0, 1)
    s.colour(LIGHTGREEN)
    s.text_at(20, 324, "\xc4\xc4\xc4\xc4 Kolbrin team \xc4\xc4\xc4\xc4 press a key \xc4\xc4\xc4\xc4")
    return s.data()


def shapes():
    s = Script()
    s.reset()
    s.fill_style(SOLID, BLACK)
    s.bar(0, 0, 639, 349)
    s.font(SANS, 0, 3)
    s.colour(WHITE)
    s.text_at(16, 6, "Shapes and fills")
    # The twelve fill patterns, labelled.
    s.font(DEFAULT, 0, 1)
    for p in range(12):
        x, y = 16 + (p % 6) * 52, 50 + (p // 6) * 58
        s.fill_style(p, 1 + p % 15 if p % 15 != 0 else 14)
        s.bar(x, y, x + 44, y + 40)
        s.colour(WHITE)
        s.rectangle(x, y, x + 44, y + 40)
        s.text_at(x + 2, y + 44, str(p))
    # A user pattern: little diamonds.
    s.fill_pattern([0x18, 0x3C, 0x7E, 0xFF, 0x7E, 0x3C, 0x18, 0x00], LIGHTRED)
    s.bar(16, 172, 304, 196)
    s.colour(WHITE)
    s.rectangle(16, 172, 304, 196)
    # A pie chart of pie slices.
    s.colour(WHITE)
    for start, end, pattern, colour in [(0, 110, SOLID, LIGHTRED), (110, 200, SLASH, YELLOW),
                                        (200, 290, SOLID, LIGHTGREEN), (290, 360, XHATCH, CYAN)]:
        s.fill_style(pattern, colour)
        s.pie(420, 90, start, end, 70)
    # Ellipses: outline arcs, a filled one and a sector.
    s.colour(LIGHTMAGENTA)
    for r in range(10, 60, 10):
        s.ellipse(560, 90, 20, 340, r + 10, r // 2 + 5)
    s.fill_style(SOLID, MAGENTA)
    s.colour(WHITE)
    s.filled_ellipse(560, 200, 60, 26)
    s.fill_style(HATCH, LIGHTCYAN)
    s.sector(420, 220, 30, 150, 90, 50)
    # A star as a filled polygon, a house flood-filled, and line styles.
    star = []
    for i in range(10):
        r = 44 if i % 2 == 0 else 18
        a = math.pi / 2 + i * math.pi / 5
        star.append((int(round(90 + r * math.cos(a))), int(round(270 - r * math.sin(a) * 0.78))))
    s.fill_style(SOLID, YELLOW)
    s.colour(BROWN)
    s.filled_polygon(star)
    s.colour(LIGHTRED)
    s.polygon([(180, 240), (230, 210), (280, 240), (280, 300), (180, 300)])
    s.line_(180, 240, 280, 240)
    s.rectangle(215, 265, 240, 300)
    s.fill_style(SOLID, RED)
    s.flood(200, 280, LIGHTRED)
    s.fill_style(INTERLEAVE, BROWN)
    s.flood(230, 230, LIGHTRED)
    s.fill_style(SOLID, YELLOW)
    s.flood(225, 280, LIGHTRED)
    for i, (style, thick) in enumerate([(0, 1), (1, 1), (2, 1), (3, 1), (0, 3), (3, 3)]):
        s.line_style(style, 0, thick)
        s.colour(LIGHTGREEN + (i % 2) * 2)
        s.line_(340, 290 + i * 9, 620, 290 + i * 9)
    s.line_style(0, 0, 1)
    # Exclusive-or lines crossing a bar: each pixel changes colour where they meet.
    s.fill_style(SOLID, BLUE)
    s.bar(500, 250, 620, 280)
    s.write_mode(1)
    s.colour(YELLOW)
    for i in range(0, 120, 8):
        s.line_(500 + i, 250, 620 - i, 280)
    s.write_mode(0)
    return s.data()


def curves():
    s = Script()
    s.reset()
    s.fill_style(SOLID, BLUE)
    s.bar(0, 0, 639, 349)
    # Sun.
    s.colour(YELLOW)
    s.fill_style(SOLID, YELLOW)
    s.filled_ellipse(520, 70, 40, 31)
    s.colour(YELLOW)
    for a in range(0, 360, 30):
        ca, sa = math.cos(math.radians(a)), math.sin(math.radians(a))
        s.line_(int(520 + 50 * ca), int(70 - 39 * sa), int(520 + 66 * ca), int(70 - 51 * sa))
    # Hills as Bezier curves, closed along the bottom and flood-filled.
    for colour, fill, pattern, pts in [
            (LIGHTGREEN, GREEN, SOLID, [(0, 230), (160, 130), (300, 300), (639, 200)]),
            (LIGHTGREEN, LIGHTGREEN, SOLID, [(0, 290), (200, 220), (420, 340), (639, 260)])]:
        s.colour(colour)
        s.bezier(pts, 40)
        s.line_(0, pts[0][1], 0, 349)
        s.line_(0, 349, 639, 349)
        s.line_(639, 349, 639, pts[3][1])
        s.fill_style(pattern, fill)
        s.flood(320, 345, colour)
    # A river winding down the near hill.
    s.colour(LIGHTCYAN)
    s.bezier([(360, 268), (300, 300), (420, 320), (340, 349)], 24)
    s.bezier([(380, 266), (320, 300), (440, 320), (380, 349)], 24)
    # A bird of two curves, copied to the clipboard and put down three more times.
    s.colour(BLACK)
    s.bezier([(100, 60), (110, 48), (120, 48), (128, 62)], 8)
    s.bezier([(128, 62), (136, 48), (146, 48), (156, 60)], 8)
    s.copy(98, 46, 158, 64)
    s.paste(180, 90, 0)
    s.copy(98, 46, 158, 64)
    s.paste(250, 50, 0)
    s.copy(98, 46, 158, 64)
    s.paste(330, 84, 0)
    # The control polygon of one curve beside it, dotted.
    s.colour(WHITE)
    s.line_style(1, 0, 1)
    s.polyline([(40, 140), (120, 100), (220, 200), (300, 130)])
    s.line_style(0, 0, 1)
    s.colour(YELLOW)
    s.bezier([(40, 140), (120, 100), (220, 200), (300, 130)], 30)
    for x, y in [(40, 140), (120, 100), (220, 200), (300, 130)]:
        s.circle(x, y, 3)
    s.font(SCRIPT, 0, 5)
    s.colour(WHITE)
    s.text_at(24, 8, "Bezier curves")
    s.font(DEFAULT, 0, 1)
    s.text_at(26, 170, "four control points, thirty segments")
    return s.data()
