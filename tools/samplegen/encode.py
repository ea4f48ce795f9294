"""Turns canvases into the bytes of ANSI files, SAUCE records and description files."""

import struct

ESC = b"\x1b["
EOF_MARK = b"\x1a"
CRLF = b"\r\n"
# Attribute colour order to ANSI colour order (the mapping is its own inverse).
ANSI_COLOUR = [0, 4, 2, 6, 1, 5, 3, 7]
# Bytes the viewer would act on instead of drawing them.
CONTROL_BYTES = {9, 10, 13, 26, 27}


class _Pen:
    """The colour state of the viewer's cursor, so only changes are written."""

    def __init__(self):
        self.fg, self.bg, self.bold = 7, 0, False

    def switch_to(self, a):
        fg, bg, bold = a & 7, a >> 4 & 7, bool(a & 8)
        codes = []
        if self.bold and not bold:
            codes.append(0)
            self.fg, self.bg, self.bold = 7, 0, False
        if bold and not self.bold:
            codes.append(1)
        if fg != self.fg:
            codes.append(30 + ANSI_COLOUR[fg])
        if bg != self.bg:
            codes.append(40 + ANSI_COLOUR[bg])
        self.fg, self.bg, self.bold = fg, bg, bold
        # The viewer takes at most four numbers from one sequence; three are ever needed here.
        assert len(codes) <= 4
        return ESC + ";".join(map(str, codes)).encode() + b"m" if codes else b""


def _is_blank(cell):
    ch, a = cell
    return ch in (0x20, 0x00, 0xFF) and a >> 4 & 7 == 0


def ansi_bytes(canvas):
    """The canvas as an ANSI file body (without end mark): blank runs become cursor moves."""
    out = bytearray(ESC + b"0m")
    pen = _Pen()
    for row in canvas.cells:
        end = len(row)
        while end > 0 and _is_blank(row[end - 1]):
            end -= 1
        x = 0
        while x < end:
            run = x
            while run < end and _is_blank(row[run]):
                run += 1
            if run - x >= 4:
                out += ESC + str(run - x).encode() + b"C"
                x = run
                continue
            ch, a = row[x]
            if _is_blank(row[x]):
                ch, a = 0x20, (a & 0x70) | (pen.fg | (8 if pen.bold else 0))
            assert ch not in CONTROL_BYTES, f"byte {ch} would be acted on"
            out += pen.switch_to(a)
            out.append(ch)
            x += 1
        # A line filled to column 80 has already wrapped to the next row.
        if end < 80:
            out += CRLF
    out += ESC + b"0m"
    return bytes(out)


def _field(text, width):
    data = text.encode("cp437")
    assert len(data) <= width, f"{text!r} is longer than {width}"
    return data.ljust(width, b" ")


def sauce_record(body_size, title, author, group, date, width, lines):
    """The 128-byte SAUCE record of a character (DataType 1) ANSI (FileType 1) picture."""
    record = (b"SAUCE" + b"00" + _field(title, 35) + _field(author, 20) + _field(group, 20) +
              date.encode() + struct.pack("<IBBHHHHBB", body_size, 1, 1, width, lines, 0, 0, 0, 0)
              + bytes(22))
    assert len(record) == 128
    return record


def ansi_file(canvas, sauce=None):
    """A complete ANSI file: body, end mark, then the SAUCE record when one is asked for."""
    body = ansi_bytes(canvas)
    if sauce is None:
        return body + EOF_MARK
    return body + EOF_MARK + sauce_record(len(body), width=canvas.width,
                                          lines=canvas.height, **sauce)


def bin_file(canvas):
    """Raw character and attribute pairs, row after row, as BIN pictures are."""
    out = bytearray()
    for row in canvas.cells:
        for ch, a in row:
            out += bytes((ch, a))
    return bytes(out)


def description_file(entries, month, day, year):
    """A description file: the writer's three header lines, then NAME,TYPE,DESCRIPTION,AUTHOR."""
    lines = ["# Kolbrin Description File ", f"# Created by KOLBRIN.EXE on {month}/{day}/{year}",
             "#" * 47]
    for name, kind, description, author in entries:
        assert "," not in description + author and len(description) <= 37 and len(author) <= 20
        line = f"{name},{kind},{description},{author}"
        assert len(line) <= 79
        lines.append(line)
    return CRLF.join(s.encode("ascii") for s in lines) + CRLF
