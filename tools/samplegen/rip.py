"""Writes RIPscrip scripts: commands with their base-36 (MegaNum) arguments, lines of RIP text."""

DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
CRLF = b"\r\n"
LINE = 72  # characters a script line holds before a new one starts


def meganum(value, width=2):
    assert 0 <= value < 36 ** width, value
    text = ""
    for _ in range(width):
        text = DIGITS[value % 36] + text
        value //= 36
    return text


class Script:
    """Commands gathered into "!"-led lines of RIP text."""

    def __init__(self):
        self.lines, self.line = [], "!"

    def command(self, letter, *numbers, text="", level=""):
        """|LETTER with 2-digit numbers; a (value, width) pair gives another width."""
        args = ""
        for n in numbers:
            args += meganum(*n) if isinstance(n, tuple) else meganum(n)
        cmd = "|" + level + letter + args + text
        if len(self.line) + len(cmd) > LINE and self.line != "!":
            self.lines.append(self.line)
            self.line = "!"
        self.line += cmd

    def data(self):
        self.lines.append(self.line + "|")
        self.lines, self.line = [l for l in self.lines], "!"
        return CRLF.join(l.encode("latin-1") for l in self.lines) + CRLF

    # The drawing commands, by what they do.
    def reset(self):
        self.command("*")

    def viewport(self, x0, y0, x1, y1):
        self.command("v", x0, y0, x1, y1)

    def colour(self, c):
        self.command("c", c)

    def write_mode(self, mode):
        self.command("W", mode)

    def line_style(self, style, pattern=0, thickness=1):
        self.command("=", style, (pattern, 4), thickness)

    def fill_style(self, pattern, colour):
        self.command("S", pattern, colour)

    def fill_pattern(self, rows, colour):
        self.command("s", *rows, colour)

    def font(self, font, direction, size):
        self.command("Y", font, direction, size, 0)

    def move(self, x, y):
        self.command("m", x, y)

    def pixel(self, x, y):
        self.command("X", x, y)

    def line_(self, x0, y0, x1, y1):
        self.command("L", x0, y0, x1, y1)

    def rectangle(self, x0, y0, x1, y1):
        self.command("R", x0, y0, x1, y1)

    def bar(self, x0, y0, x1, y1):
        self.command("B", x0, y0, x1, y1)

    def circle(self, x, y, r):
        self.command("C", x, y, r)

    def arc(self, x, y, start, end, r):
        self.command("A", x, y, start, end, r)

    def pie(self, x, y, start, end, r):
        self.command("I", x, y, start, end, r)

    def ellipse(self, x, y, start, end, xr, yr):
        self.command("O", x, y, start, end, xr, yr)

    def filled_ellipse(self, x, y, xr, yr):
        self.command("o", x, y, xr, yr)

    def sector(self, x, y, start, end, xr, yr):
        self.command("i", x, y, start, end, xr, yr)

    def polyline(self, points):
        self.command("l", len(points), *[v for p in points for v in p])

    def polygon(self, points):
        self.command("P", len(points), *[v for p in points for v in p])

    def filled_polygon(self, points):
        self.command("p", len(points), *[v for p in points for v in p])

    def flood(self, x, y, border):
        self.command("F", x, y, border)

    def text_at(self, x, y, text):
        self.command("@", x, y, text=text)

    def text(self, text):
        self.command("T", text=text)

    def bezier(self, points, count):
        self.command("Z", *[v for p in points for v in p], count)

    def copy(self, x0, y0, x1, y1):
        self.command("C", x0, y0, x1, y1, (0, 1), level="1")

    def paste(self, x, y, mode=0):
        self.command("P", x, y, mode, (0, 1), level="1")
