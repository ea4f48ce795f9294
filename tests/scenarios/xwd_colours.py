#!/usr/bin/env python3
"""Reads an X window dump (xwd) of a TrueColor screen and says how many of its pixels are
of each colour class asked for; writes the screen as a PNG too when asked (to look at).
    xwd_colours.py SHOT.xwd [--png OUT.png] NAME=R0-R1,G0-G1,B0-B1 ...
prints NAME COUNT per class, one a line."""
import struct
import sys
import zlib


def read_xwd(path):
    data = open(path, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[13 + 1:13 + 4]
    ncolors = fields[19]
    if bits_per_pixel != 32:
        sys.exit('xwd_colours: %d bits a pixel; only 32 is read' % bits_per_pixel)
    start = header_size + 12 * ncolors
    order = '<' if byte_order == 0 else '>'
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + 4 * width]
        values = struct.unpack(order + '%dI' % width, line)
        rows.append([tuple((v & m) >> s for m, s in zip(masks, shifts)) for v in values])
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b''.join(b'\0' + bytes(c for p in row for c in p) for row in rows)
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b'')
    open(path, 'wb').write(png)


def main():
    args = sys.argv[1:]
    width, height, rows = read_xwd(args.pop(0))
    if args[:1] == ['--png']:
        write_png(args[1], width, height, rows)
        args = args[2:]
    for wanted in args:
        name, ranges = wanted.split('=')
        bounds = [tuple(int(v) for v in r.split('-')) for r in ranges.split(',')]
        count = sum(1 for row in rows for p in row
                    if all(lo <= c <= hi for c, (lo, hi) in zip(p, bounds)))
        print(name, count)


main()
