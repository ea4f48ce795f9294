"""Reads PNG files as the scenario tests need: size, and the colour of pixels.

    python3 pngread.py FILE size          -> "WIDTH HEIGHT"
    python3 pngread.py FILE pixel X Y...  -> "rrggbb" for each point, one a line

Palette pictures of 1, 2, 4 or 8 bits, grey, RGB and RGBA of 8 bits; plain python3."""
import struct
import sys
import zlib


def read(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path + ': not a PNG'
    pos, idat, palette = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
        elif kind == b'PLTE':
            palette = body
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bits = depth * channels
    stride, bpp = (width * bits + 7) // 8, max(1, bits // 8)
    raw, rows, prev = zlib.decompress(idat), [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1: line[i] = (line[i] + a) & 255
            elif kind == 2: line[i] = (line[i] + b) & 255
            elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line

    def pixel(x, y):
        line = rows[y]
        if colour == 3:
            bit = x * depth
            index = (line[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)
            return bytes(palette[3 * index:3 * index + 3])
        if colour in (0, 4):
            v = line[x * bpp]
            return bytes([v, v, v])
        return bytes(line[x * bpp:x * bpp + 3])

    return width, height, pixel


if __name__ == '__main__':
    width, height, pixel = read(sys.argv[1])
    if sys.argv[2] == 'size':
        print(width, height)
    else:
        points = list(map(int, sys.argv[3:]))
        for x, y in zip(points[0::2], points[1::2]):
            print(pixel(x, y).hex())
