// fontdraw DIR
//
// Draws the browser's font into two pictures for people to look at: DIR/font-sheet.png, all
// 256 glyphs in a 16 x 16 grid with gaps between the cells, and DIR/font-sample.png, a few
// lines of text and the function bar with its key caps, cells touching as on the screen.
// Both are scaled 3x, in the browser's own colours.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data/browser_font.h"
#include "data/browser_palette.h"
#include "host/snapshot.h"
#include "machine/frame.h"

namespace {

constexpr int kScale = 3;
constexpr uint32_t kGapColour = 0x282828;

// Widens the palette's 6-bit levels to 8 bits by repeating the top two bits at the bottom, so that
// 0 stays 0 and 63 becomes 252 + 3 = 255; a plain shift would stop at 252. The result is packed as
// 0xRRGGBB, and an index above 15 wraps round.
uint32_t Colour(int index) {
    auto level = [](uint8_t six_bits) { return uint32_t(six_bits << 2 | six_bits >> 4); };
    const uint8_t* rgb = &kBrowserPalette[3 * (index & 15)];
    return level(rgb[0]) << 16 | level(rgb[1]) << 8 | level(rgb[2]);
}

void Fill(pc::Frame& frame, uint32_t colour) {
    for (uint32_t& pixel : frame.pixels) pixel = colour;
}

// One character cell at pixel (x, y) of the unscaled picture.
void DrawCell(pc::Frame& frame, int x, int y, uint8_t code, int fg, int bg) {
    // A glyph is 16 bytes, one per row from the top, with the leftmost pixel in the highest bit.
    const uint8_t* glyph = &kBrowserFont[16 * code];
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 8; ++column) {
            bool lit = glyph[row] & (0x80 >> column);
            uint32_t colour = Colour(lit ? fg : bg);
            for (int sy = 0; sy < kScale; ++sy) {
                for (int sx = 0; sx < kScale; ++sx) {
                    int px = (x + column) * kScale + sx;
                    int py = (y + row) * kScale + sy;
                    // Pixels past the right or bottom edge are dropped. Nothing checks the other
                    // two edges, so x and y must not be negative.
                    if (px < frame.width && py < frame.height) {
                        frame.pixels[size_t(py) * size_t(frame.width) + size_t(px)] = colour;
                    }
                }
            }
        }
    }
}

// No background is kept here, as both pictures draw their cells on colour 0.
struct Cell {
    uint8_t code;
    int fg;
};

using Line = std::vector<Cell>;

Line Text(const std::string& text, int fg) {
    Line line;
    // The cast keeps codes above 127 in range where char is signed: \x87 becomes 135, not a
    // negative number.
    for (char c : text) line.push_back({uint8_t(c), fg});
    return line;
}

// A key cap is a run of neighbouring glyphs starting at cap.first, which touch on the screen to
// form one picture.
Line Cap(KeyCapGlyphs cap) {
    Line line;
    for (int i = 0; i < cap.cells; ++i) line.push_back({uint8_t(cap.first + i), 15});
    return line;
}

// The left part is taken by value and extended, so calls can be nested without changing the
// caller's lines.
Line Join(Line a, const Line& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The function bar as the browser lays it out: key caps white, labels in colour 9, inside a
// single frame.
std::vector<Line> FunctionBar() {
    const int kLabel = 9;
    const int kFrame = 11;
    // Builds a row such as the Alt cap, a white X and the label " - Exit".
    auto alt = [&](char letter, const char* label) {
        return Join(Join(Cap(kKeyCapAlt), Text(std::string(1, letter), 15)), Text(label, kLabel));
    };
    std::vector<Line> rows = {
        Join(Cap(kKeyCapF1), Text(" - Help", kLabel)),
        Join(Cap(kKeyCapIns), Text(" - Change", kLabel)),
        Text("    Mask", kLabel),
        Join(Cap(kKeyCapDel), Text(" - Delete", kLabel)),
        Text("    File", kLabel),
        Join(Cap(kKeyCapSpace), Text(" - TagANSI", kLabel)),
        Join(Cap(kKeyCapEnter), Text(" - View", kLabel)),
        alt('X', " - Exit"),
        Join(Join(Text("+", 15), Text("/", kLabel)),
             Join(Text("-", 15), Text(" - VidMode", kLabel))),
        alt('I', " - Info"),
        alt('D', " - MkDesc"),
        alt('S', " - ScrSave"),
        alt('C', " - Shell"),
    };
    std::vector<Line> bar;
    bar.push_back(Join(Join(Text("\xDA", kFrame), Text(std::string(13, '\xC4'), kFrame)),
                       Text("\xBF", kFrame)));
    for (Line& row : rows) {
        // Brings each row to exactly 13 cells, the length of the horizontal rules, so the right
        // edge lines up. Shorter rows are padded with spaces and longer ones would be cut.
        row.resize(13, Cell{' ', kLabel});
        bar.push_back(Join(Join(Text("\xB3", kFrame), row), Text("\xB3", kFrame)));
    }
    bar.push_back(Join(Join(Text("\xC0", kFrame), Text(std::string(13, '\xC4'), kFrame)),
                       Text("\xD9", kFrame)));
    return bar;
}

// The path goes to standard output only after the file is written; a failure is reported on
// standard error and returned as false.
bool Write(const pc::Frame& frame, const std::string& path) {
    std::string error;
    if (!host::WritePng(frame, path, &error)) {
        std::fprintf(stderr, "fontdraw: %s\n", error.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

bool WriteSheet(const std::string& path) {
    constexpr int kGap = 2;
    pc::Frame frame;
    // Each cell takes its gap on the right and below, which gives 16 * 10 * 3 = 480 by 16 * 18 * 3
    // = 864 pixels.
    frame.Resize(16 * (8 + kGap) * kScale, 16 * (16 + kGap) * kScale);
    Fill(frame, kGapColour);
    for (int code = 0; code < 256; ++code) {
        // The low hex digit of the code picks the column and the high one the row: code 65 (41h)
        // lands in column 1, row 4, at unscaled pixel (10, 72).
        DrawCell(frame, (code % 16) * (8 + kGap), (code / 16) * (16 + kGap), uint8_t(code), 15, 0);
    }
    return Write(frame, path);
}

bool WriteSample(const std::string& path) {
    std::vector<Line> lines = {
        Text("KOLBRIN 0123456789 The quick brown fox", 15),
        Text("jumps over the lazy dog. Ce\x87"
             "a va? \x8E\x99\x9A \x84\x94\x81 \x82\x8A\x88",
             11),
        Text("\xC9\xCD\xCD\xCB\xCD\xCD\xBB \xDA\xC4\xC4\xC2\xC4\xC4\xBF \xB0\xB0\xB1\xB1\xB2\xB2"
             "\xDB\xDB \xDC\xDC\xDF\xDF \xDD\xDE\xDD\xDE",
             14),
        Text("\xC8\xCD\xCD\xCA\xCD\xCD\xBC \xC0\xC4\xC4\xC1\xC4\xC4\xD9 \xB0\xB0\xB1\xB1\xB2\xB2"
             "\xDB\xDB \xDF\xDF\xDC\xDC \xDD\xDE\xDD\xDE",
             14),
        Text("", 15),
    };
    for (const Line& row : FunctionBar()) lines.push_back(row);
    // The longest line sets the width. Here that is 45 cells, and 5 lines of text plus 15 of
    // function bar make 20 rows, so the picture is 1080 by 960 pixels.
    size_t columns = 0;
    for (const Line& line : lines) columns = std::max(columns, line.size());
    pc::Frame frame;
    frame.Resize(int(columns) * 8 * kScale, int(lines.size()) * 16 * kScale);
    // Lines differ in length and only their own cells are drawn, so this fill supplies the
    // background to the right of the short ones.
    Fill(frame, Colour(0));
    for (size_t y = 0; y < lines.size(); ++y) {
        for (size_t x = 0; x < lines[y].size(); ++x) {
            DrawCell(frame, int(x) * 8, int(y) * 16, lines[y][x].code, lines[y][x].fg, 0);
        }
    }
    return Write(frame, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fontdraw DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = WriteSheet(dir + "/font-sheet.png");
    // WriteSample stands first in the condition so that it still runs when the sheet has failed;
    // either failure makes the exit status 1.
    ok = WriteSample(dir + "/font-sample.png") && ok;
    return ok ? 0 : 1;
}
