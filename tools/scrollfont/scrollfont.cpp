// scrollfont SHEET OUT.cpp [PREVIEW.png]
//
// Makes the scrolling pages' font from the drawings in SHEET (tools/scrollfont/glyphs.txt):
// every glyph's ink is shaded as polished metal, bright at the top, a dark band just below
// the middle and light again at the foot, each stroke lit on its upper and left edges and
// darker on its lower and right ones, with a one-pixel shadow below and to the right in the
// darkest colour. The result is written as C++ data (OUT.cpp, committed as
// data/scroll_font.cpp); PREVIEW.png shows every glyph and a line of text, 3x, in the page
// palette. The same sheet always gives the same bytes.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/scroll_font.h"
#include "host/snapshot.h"
#include "machine/frame.h"

namespace {

constexpr int kInkRows = 13;
constexpr int kInkTop = 1;  // the ink starts on the glyph's second row
// Colour of the ink by its row (0 = first ink row): the metal's gradient.
constexpr int kGradient[kInkRows] = {7, 7, 6, 6, 5, 5, 4, 3, 3, 4, 5, 5, 6};
constexpr uint8_t kShadow = 1;

using Glyph = std::vector<uint8_t>;  // 256 bytes

struct Drawing {
    char character = 0;
    int width = 0;
    std::vector<std::string> rows;
};

bool Fail(const std::string& message) {
    std::fprintf(stderr, "scrollfont: %s\n", message.c_str());
    return false;
}

bool ReadSheet(const std::string& path, std::vector<Drawing>* drawings) {
    std::ifstream in(path);
    if (!in) return Fail("cannot read " + path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line.rfind("//", 0) == 0) continue;  // comments
        if (line.size() >= 4 && line[0] == '\'' && line[2] == '\'') {
            Drawing d;
            d.character = line[1];
            d.width = std::atoi(line.c_str() + 3);
            drawings->push_back(d);
            continue;
        }
        if (drawings->empty())
            return Fail(path + ":" + std::to_string(number) + ": ink before a heading");
        Drawing& d = drawings->back();
        if (int(line.size()) > d.width - 1 || line.find_first_not_of(".#") != std::string::npos) {
            return Fail(path + ":" + std::to_string(number) +
                        ": a row of '.' and '#' no wider than " + std::to_string(d.width - 1) +
                        " expected");
        }
        d.rows.push_back(line);
    }
    return true;
}

// The shaded glyph: ink by the gradient and the stroke's edges, then the shadow.
Glyph Shade(const Drawing& d) {
    auto ink = [&](int r, int c) {
        return r >= 0 && r < kInkRows && c >= 0 && c < int(d.rows[size_t(r)].size()) &&
               d.rows[size_t(r)][size_t(c)] == '#';
    };
    Glyph glyph(kScrollGlyphBytes, 0);
    for (int r = 0; r < kInkRows; ++r) {
        for (int c = 0; c < d.width; ++c) {
            uint8_t& pixel = glyph[size_t((r + kInkTop) * kScrollGlyphSize + c)];
            if (ink(r, c)) {
                int colour = kGradient[r];
                if (!ink(r - 1, c) || !ink(r, c - 1)) colour += 1;
                if (!ink(r + 1, c) || !ink(r, c + 1)) colour -= 1;
                pixel = uint8_t(colour < 2 ? 2 : (colour > 7 ? 7 : colour));
            } else if (ink(r - 1, c - 1)) {
                pixel = kShadow;
            }
        }
    }
    return glyph;
}

std::string CharacterName(char c) {
    if (c == ' ') return "space";
    if (c == '\\') return "backslash";
    return std::string("'") + c + "'";
}

bool WriteData(const std::string& path, const std::vector<Glyph>& glyphs) {
    std::ostringstream out;
    out << "// The scrolling pages' font: 51 glyphs of 16 x 16 colour bytes (0 background, 1 the\n"
           "// shadow, 2-7 the shaded ink), in the order of kScrollCharset.\n"
           "//\n"
           "// Made by tools/scrollfont from its drawings in tools/scrollfont/glyphs.txt; do not "
           "edit\n"
           "// by hand, run `build/scrollfont tools/scrollfont/glyphs.txt data/scroll_font.cpp`.\n"
           "//\n"
           "// Origin and licence: the capitals were drawn for Kolbrin, pixel by pixel, by its\n"
           "// developers, and shaded by that tool; no other font was copied or traced, so no "
           "outside\n"
           "// licence applies and the font is distributed under the same terms as the rest of "
           "Kolbrin.\n"
           "#include \"data/scroll_font.h\"\n\n"
           "// clang-format off\n"
           "const uint8_t kScrollFont[kScrollGlyphCount][kScrollGlyphBytes] = {\n";
    for (int g = 0; g < kScrollGlyphCount; ++g) {
        out << "    // " << CharacterName(kScrollCharset[g]) << ", width " << int(kScrollWidths[g])
            << "\n    {\n";
        for (int r = 0; r < kScrollGlyphSize; ++r) {
            out << "       ";
            for (int c = 0; c < kScrollGlyphSize; ++c)
                out << " " << int(glyphs[size_t(g)][size_t(r * 16 + c)]) << ",";
            out << "\n";
        }
        out << "    },\n";
    }
    out << "};\n// clang-format on\n";
    std::ofstream file(path, std::ios::binary);
    file << out.str();
    return bool(file) || Fail("cannot write " + path);
}

uint32_t Rgb(int colour) {
    auto level = [](uint8_t v) { return uint32_t(v << 2 | v >> 4); };
    const uint8_t* p = &kScrollPalette[3 * colour];
    return level(p[0]) << 16 | level(p[1]) << 8 | level(p[2]);
}

bool WritePreview(const std::string& path, const std::vector<Glyph>& glyphs) {
    constexpr int kScale = 3, kWidth = 320, kHeight = 96;
    std::vector<uint8_t> canvas(size_t(kWidth * kHeight), 0);
    auto put = [&](int x, int y, int g) {
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < kScrollWidths[g]; ++c) {
                if (x + c < kWidth && y + r < kHeight) {
                    canvas[size_t((y + r) * kWidth + x + c)] =
                        glyphs[size_t(g)][size_t(r * 16 + c)];
                }
            }
        }
    };
    auto text = [&](int x, int y, const char* s) {
        for (; *s; ++s) {
            const int g = ScrollGlyphIndex(*s);
            if (g < 0) continue;
            put(x, y, g);
            x += kScrollWidths[g] + 1;
        }
    };
    text(0, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    text(0, 20, "0123456789 :;(),-+./\\'=!?");
    text(0, 40, "THIS HELP SCREEN");
    text(320 - 4 * 11, 40, "F1");
    text(0, 60, "QUICKSCROLL");
    text(170, 60, "PGUP,PGDN OR");
    text(60, 80, "- EARLY BETA TESTERS -");
    pc::Frame frame;
    frame.Resize(kWidth * kScale, kHeight * kScale);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            frame.pixels[size_t(y * frame.width + x)] =
                Rgb(canvas[size_t((y / kScale) * kWidth + x / kScale)]);
        }
    }
    std::string error;
    return host::WritePng(frame, path, &error) || Fail(error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: scrollfont SHEET OUT.cpp [PREVIEW.png]\n");
        return 2;
    }
    std::vector<Drawing> drawings;
    if (!ReadSheet(argv[1], &drawings)) return 1;
    if (int(drawings.size()) != kScrollGlyphCount) {
        Fail(std::to_string(drawings.size()) + " glyphs drawn, " +
             std::to_string(kScrollGlyphCount) + " wanted");
        return 1;
    }
    std::vector<Glyph> glyphs;
    for (int g = 0; g < kScrollGlyphCount; ++g) {
        const Drawing& d = drawings[size_t(g)];
        if (d.character != kScrollCharset[g] || d.width != kScrollWidths[g] ||
            int(d.rows.size()) != kInkRows) {
            Fail(std::string("glyph ") + std::to_string(g) + " should be '" + kScrollCharset[g] +
                 "', width " + std::to_string(kScrollWidths[g]) + ", 13 rows");
            return 1;
        }
        glyphs.push_back(Shade(d));
    }
    if (!WriteData(argv[2], glyphs)) return 1;
    if (argc > 3 && !WritePreview(argv[3], glyphs)) return 1;
    return 0;
}
