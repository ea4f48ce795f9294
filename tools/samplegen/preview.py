"""Preview pictures: decode an ANSI file the way the viewer does and draw it as a PNG.

The decoding follows the viewer's rules (80-column wrap, the cursor and colour sequences, the
end mark), so a preview shows what the program will show, not what the canvas meant.
"""

import gzip
import struct
import zlib

PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
           (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
           (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]
COLOUR_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


def decode(data, columns=80):
    """Rows of (character, attribute) cells, as the viewer's decoder would store them."""
    rows, x, y = {}, 0, 0
    fg, bg, bold = 7, 0, 0
    i = 0

    def numbers(text):
        found = []
        for part in text.split(";"):
            part = part.strip()
            if not part.lstrip("+-").isdigit():
                break
            found.append(int(part))
        return found

    while i < len(data):
        c = data[i]
        i += 1
        if c == 26:
            break
        if c == 9:
            x = (x + 4) & ~3
        elif c == 10:
            y, x = y + 1, 0
        elif c == 13:
            pass
        elif c == 27:
            if i >= len(data) or data[i] != ord("["):
                i += 1
                continue
            i += 1
            start = i
            while i < len(data) and not chr(data[i]).isalpha():
                i += 1
            params, final = data[start:i].decode("latin-1"), chr(data[i]) if i < len(data) else ""
            i += 1
            n = (numbers(params) or [1])[0]
            if final == "A":
                y = max(0, y - n)
            elif final == "B":
                y += n
            elif final == "C":
                x += n
            elif final == "D":
                x = max(0, x - n)
            elif final == "H":
                found = numbers(params)
                y, x = (found[0] - 1 if found else 0), (found[1] - 1 if len(found) > 1 else 0)
            elif final == "J":
                x = y = 0
            elif final == "m":
                for v in numbers(params)[:4]:
                    if 40 <= v <= 47:
                        bg = COLOUR_OF_ANSI[v - 40]
                    elif 30 <= v <= 37:
                        fg = COLOUR_OF_ANSI[v - 30]
                    elif v == 1:
                        bold = 8
                    elif v == 2:
                        bold = 0
                    elif v in (38, 39) or v >= 48:
                        pass
                    else:
                        fg, bg, bold = 7, 0, 0
        else:
            if x < columns + 2:
                rows.setdefault(y, {})[x] = (c, (bg << 4 | fg) | bold)
            x += 1
            if x >= 80:
                x, y = 0, y + 1
    height = max(rows) + 1 if rows else 0
    return [[rows.get(r, {}).get(col, (0, 0)) for col in range(columns)] for r in range(height)]


def load_font(path="/usr/share/consolefonts/default8x16.psf.gz"):
    """256 glyphs of 16 rows in code page 437 order, taken from a PSF1 console font."""
    data = gzip.open(path).read()
    assert data[:2] == b"\x36\x04", "a PSF1 font is expected"
    mode, height = data[2], data[3]
    count = 512 if mode & 1 else 256
    glyphs = [data[4 + g * height:4 + (g + 1) * height] for g in range(count)]
    by_code_point = {}
    if mode & 2:
        pos, g = 4 + count * height, 0
        while g < count and pos + 1 < len(data):
            (u,) = struct.unpack_from("<H", data, pos)
            pos += 2
            if u == 0xFFFF:
                g += 1
            elif u != 0xFFFE:
                by_code_point.setdefault(u, g)
    font = []
    for byte in range(256):
        u = ord(bytes([byte]).decode("cp437")) if byte >= 32 else None
        font.append(glyphs[by_code_point.get(u, byte)] if u is not None else glyphs[byte])
    return font


def write_png(path, cells, font):
    """Draws cells with 8x16 glyphs; the line-graphics characters are not widened (8 dots)."""
    columns = len(cells[0]) if cells else 1
    width, height = columns * 8, max(1, len(cells)) * 16
    raw = bytearray()
    for r in range(max(1, len(cells))):
        for line in range(16):
            raw.append(0)
            for col in range(columns):
                ch, a = cells[r][col] if cells else (0, 0)
                bits = font[ch][line]
                fg, bg = PALETTE[a & 15], PALETTE[a >> 4 & 7]
                for bit in range(8):
                    raw += bytes(fg if bits & (0x80 >> bit) else bg)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))
