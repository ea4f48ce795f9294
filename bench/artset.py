#!/usr/bin/env python3
"""Writes a varied set of art files for the renderer's benchmark: short and long ANSI
pictures, ANSIs with SAUCE widths, BIN files with and without SAUCE, and a 1 MB ANSI
animation with its SAUCE record. The same seed gives the same bytes.

    bench/artset.py DIR [--count 60] [--seed 1]
"""

import argparse
import os
import random
import struct

ESC = b"\x1b["
SHADES = [0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xDD, 0xDE, 0xFE, 0xC4, 0xCD, 0xBA]


def sauce(size, title, data_type, file_type, width=0, lines=0, flags=0):
    """A SAUCE record (with the end mark before it) for a file body of `size` bytes."""

    def field(text, n):
        return text.encode("cp437")[:n].ljust(n, b" ")

    record = (
        b"SAUCE00"
        + field(title, 35)
        + field("Kolbrin bench", 20)
        + field("Kolbrin", 20)
        + b"20260101"
        + struct.pack("<IBBHHHHBB", size, data_type, file_type, width, lines, 0, 0, 0, flags)
        + b"\0" * 22
    )
    assert len(record) == 128
    return b"\x1a" + record


def colour(rng):
    codes = [rng.choice([0, 1]), 30 + rng.randrange(8), 40 + rng.randrange(8)]
    return ESC + ";".join(map(str, codes)).encode() + b"m"


def ansi_picture(rng, lines, columns=80):
    """Typical drawn art: colour changes every few cells, shading blocks, cursor moves."""
    out = bytearray(ESC + b"0m")
    for _ in range(lines):
        x = 0
        while x < columns:
            step = rng.choice([1, 2, 3, 4, 6, 8])
            if rng.random() < 0.08 and x + step < columns:
                out += ESC + str(step).encode() + b"C"
            else:
                if rng.random() < 0.5:
                    out += colour(rng)
                out += bytes(rng.choice(SHADES) for _ in range(min(step, columns - x)))
            x += step
        if columns < 80 or rng.random() < 0.9:
            out += b"\r\n"
    out += ESC + b"0m"
    return bytes(out)


def animation(rng, size):
    """Frames drawn with cursor positioning and clears, as ANSI animations are."""
    out = bytearray()
    while len(out) < size:
        if rng.random() < 0.02:
            out += ESC + b"2J"
        if rng.random() < 0.3:  # text rolling up from the bottom line
            out += ESC + b"25;1H"
            for _ in range(rng.randrange(1, 4)):
                out += colour(rng) + bytes(rng.choice(SHADES) for _ in range(rng.randrange(10, 79)))
                out += b"\r\n"
            continue
        row, col = rng.randrange(1, 26), rng.randrange(1, 80)
        out += ESC + f"{row};{col}H".encode() + colour(rng)
        out += bytes(rng.choice(SHADES) for _ in range(rng.randrange(1, 40)))
    return bytes(out[:size])


def bin_picture(rng, columns, rows):
    return bytes(
        b for _ in range(columns * rows) for b in (rng.choice(SHADES), rng.randrange(256))
    )


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--count", type=int, default=60)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    rng = random.Random(args.seed)
    for n in range(args.count):
        kind = n % 10
        if n == 0:  # the one ANSI animation of 1 MB, known as one by its SAUCE alone
            body = animation(rng, 1 << 20)
            data, name = body + sauce(len(body), "Animation", 1, 2, 80, 25), "anim.ans"
        elif kind in (1, 2, 3, 4):  # short pictures, 4 KB to about 40 KB
            body = ansi_picture(rng, rng.randrange(8, 90))
            data, name = body, f"short{n:02}.ans"
        elif kind in (5, 6):  # long ones, a few hundred KB
            body = ansi_picture(rng, rng.randrange(800, 3000))
            data = body + sauce(len(body), f"Long {n}", 1, 1, 80, 0)
            name = f"long{n:02}.ans"
        elif kind == 7:  # a SAUCE width other than 80
            width = rng.choice([100, 132, 160])
            body = ansi_picture(rng, rng.randrange(40, 200), width)
            data = body + sauce(len(body), f"Wide {n}", 1, 1, width, 0)
            name = f"wide{n:02}.ans"
        elif kind == 8:  # a BIN with its width in SAUCE
            width = rng.choice([80, 160])
            body = bin_picture(rng, width, rng.randrange(25, 120))
            data = body + sauce(len(body), f"Bin {n}", 5, width // 2)
            name = f"sauced{n:02}.bin"
        else:  # a BIN without SAUCE: 160 columns
            body = bin_picture(rng, 160, rng.randrange(25, 80))
            data, name = body, f"plain{n:02}.bin"
        with open(os.path.join(args.dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
