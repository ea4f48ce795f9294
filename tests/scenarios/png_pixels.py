#!/usr/bin/env python3
"""Compares two PNG pictures pixel for pixel: "png_pixels.py A.png B.png" prints the sizes
and the count of pixels whose colours differ, and exits 0 when they are the same size and
every pixel has the same colour. "png_pixels.py --colours A.png" prints how many colours A
shows. Reads 8-bit greyscale, RGB, RGBA and palette pictures
without interlacing (what kolbrin-render and ansilove write)."""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(path + ': not a PNG')
    at, idat, palette = 8, b'', None
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
        elif kind == b'PLTE':
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    if interlace:
        raise ValueError(path + ': interlaced')
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bits_per_pixel = channels * depth
    stride = (width * bits_per_pixel + 7) // 8
    step = max(1, bits_per_pixel // 8)
    raw = zlib.decompress(idat)
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = prev[i]
            c = prev[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        pixels = []
        for x in range(width):
            if colour == 3:
                if depth == 8:
                    index = line[x]
                else:
                    per = 8 // depth
                    index = (line[x // per] >> (8 - depth * (x % per + 1))) & ((1 << depth) - 1)
                pixels.append(palette[index])
            elif colour == 0:
                pixels.append((line[x],) * 3)
            else:
                pixels.append(tuple(line[x * channels:x * channels + 3]))
        rows.append(pixels)
    return width, height, rows


def main():
    if sys.argv[1] == '--colours':
        _, _, rows = read_png(sys.argv[2])
        print(len({p for row in rows for p in row}))
        return 0
    wa, ha, a = read_png(sys.argv[1])
    wb, hb, b = read_png(sys.argv[2])
    if (wa, ha) != (wb, hb):
        print('sizes differ: %dx%d and %dx%d' % (wa, ha, wb, hb))
        return 1
    differ = sum(1 for y in range(ha) for x in range(wa) if a[y][x] != b[y][x])
    print('%dx%d, %d pixels differ' % (wa, ha, differ))
    if differ:
        for y in range(ha):
            for x in range(wa):
                if a[y][x] != b[y][x]:
                    print('first at %d,%d: %s and %s' % (x, y, a[y][x], b[y][x]))
                    return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
