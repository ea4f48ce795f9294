"""Reads animated GIF files as the scenario tests need, frames put together as a viewer does
(disposal "leave in place" only, which is what the renderer writes).

    python3 gifread.py FILE summary      -> "WIDTH HEIGHT FRAMES TOTAL_CENTISECONDS LOOPS"
    python3 gifread.py FILE last-is PNG  -> "same", or the first pixel that differs

LOOPS is "once" without a looping extension. Plain python3."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngread  # noqa: E402


def lzw(data, minimum):
    clear, end = 1 << minimum, (1 << minimum) + 1
    table = [bytes([i]) for i in range(clear)] + [b'', b'']
    size, out, previous, bits, value, count = minimum + 1, bytearray(), None, 0, 0, 0
    for byte in data:
        value |= byte << bits
        bits += 8
        while bits >= size:
            code = value & ((1 << size) - 1)
            value >>= size
            bits -= size
            if code == clear:
                table = table[:end + 1]
                size, previous = minimum + 1, None
                continue
            if code == end:
                return bytes(out)
            if code < len(table):
                entry = table[code]
                if previous is not None:
                    table.append(previous + entry[:1])
            else:
                entry = previous + previous[:1]
                table.append(entry)
            out += entry
            previous = entry
            if len(table) == (1 << size) and size < 12:
                size += 1
    return bytes(out)


def read(path):
    d = open(path, 'rb').read()
    assert d[:6] in (b'GIF87a', b'GIF89a'), path + ': not a GIF'
    width, height, flags = struct.unpack('<HHB', d[6:11])
    pos, palette = 13, b''
    if flags & 0x80:
        palette = d[pos:pos + 3 * (2 << (flags & 7))]
        pos += len(palette)
    canvas = bytearray(width * height)
    frames, delays, loops, delay = [], [], 'once', 0
    while pos < len(d):
        kind = d[pos]
        if kind == 0x3B:
            break
        if kind == 0x21:
            label, pos = d[pos + 1], pos + 2
            blocks = b''
            while d[pos]:
                blocks += d[pos + 1:pos + 1 + d[pos]]
                pos += 1 + d[pos]
            pos += 1
            if label == 0xF9:
                delay = struct.unpack('<H', blocks[1:3])[0]
            elif label == 0xFF and blocks[:11] in (b'NETSCAPE2.0', b'ANIMEXTS1.0'):
                loops = str(struct.unpack('<H', blocks[12:14])[0])
            continue
        assert kind == 0x2C, 'unknown block %#x' % kind
        left, top, w, h, f = struct.unpack('<HHHHB', d[pos + 1:pos + 10])
        pos += 10
        assert not f & 0x80, 'a local colour table'
        minimum, pos = d[pos], pos + 1
        data = b''
        while d[pos]:
            data += d[pos + 1:pos + 1 + d[pos]]
            pos += 1 + d[pos]
        pos += 1
        pixels = lzw(data, minimum)
        for y in range(h):
            canvas[(top + y) * width + left:(top + y) * width + left + w] = pixels[y * w:(y + 1) * w]
        frames.append(bytes(canvas))
        delays.append(delay)
        delay = 0
    return width, height, palette, frames, delays, loops


if __name__ == '__main__':
    width, height, palette, frames, delays, loops = read(sys.argv[1])
    if sys.argv[2] == 'summary':
        print(width, height, len(frames), sum(delays), loops)
    else:
        pw, ph, pixel = pngread.read(sys.argv[3])
        if (pw, ph) != (width, height):
            print('size %dx%d, the PNG %dx%d' % (width, height, pw, ph))
            sys.exit(0)
        last = frames[-1]
        for y in range(height):
            for x in range(width):
                i = last[y * width + x]
                if palette[3 * i:3 * i + 3] != pixel(x, y):
                    print('pixel %d,%d' % (x, y))
                    sys.exit(0)
        print('same')
