"""ORBIT.ANM: a comet circling the Kolbrin title box, played byte by byte.

Bytes that draw nothing (escape sequences, carriage returns) cost the player only a keyboard
poll, and a program that only polls waits for the next screen frame: each comet step is three
cursor moves, so about three frames.
"""

ESC = b"\x1b["
HOLD = 0  # extra carriage returns between two comet steps
TOP, BOTTOM, LEFT, RIGHT = 8, 16, 20, 59  # the box, 1-based rows and columns


def at(row, column):
    return ESC + b"%d;%dH" % (row, column)


def colour(*values):
    return ESC + b";".join(b"%d" % v for v in values) + b"m"


def box():
    out = colour(0, 36)
    out += at(TOP, LEFT) + b"\xc9" + b"\xcd" * (RIGHT - LEFT - 1) + b"\xbb"
    for row in range(TOP + 1, BOTTOM):
        out += at(row, LEFT) + b"\xba" + ESC + b"%dC" % (RIGHT - LEFT - 1) + b"\xba"
    out += at(BOTTOM, LEFT) + b"\xc8" + b"\xcd" * (RIGHT - LEFT - 1) + b"\xbc"
    title = b"K  O  L  B  R  I  N"
    out += colour(1, 33) + at(11, 40 - len(title) // 2) + title
    line = b"an ANIM, drawn byte by byte"
    out += colour(0, 37) + at(13, 40 - len(line) // 2) + line
    return out


def orbit():
    """The cells just outside the box, clockwise from its top left corner."""
    top, bottom, left, right = TOP - 1, BOTTOM + 1, LEFT - 2, RIGHT + 2
    cells = [(top, c) for c in range(left, right)]
    cells += [(r, right) for r in range(top, bottom)]
    cells += [(bottom, c) for c in range(right, left, -1)]
    cells += [(r, left) for r in range(bottom, top, -1)]
    return cells


def draw():
    out = colour(0) + ESC + b"2J" + box()
    path = orbit()
    out += colour(1, 37)
    for step in range(len(path) + 2):
        # Head first and the erasing last, so every frame between shows head and tail.
        if step < len(path):
            out += at(*path[step]) + b"\xfe"
        if 1 <= step <= len(path):
            out += at(*path[step - 1]) + b"\xb1"
        if step >= 2:
            out += at(*path[step - 2]) + b" "
        out += b"\r" * HOLD
    out += colour(0, 32) + at(23, 30) + b"Press a key to go on."
    return out + b"\x1a"


if __name__ == "__main__":
    import sys
    with open(sys.argv[1], "wb") as f:
        f.write(draw())
