// The scrolling font's character set, widths and palette (the glyph images themselves are
// in scroll_font.cpp, made by tools/scrollfont).
#include <cctype>

#include "data/scroll_font.h"

const char kScrollCharset[kScrollGlyphCount + 1] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:;(),-+./\\'=!? ";

// clang-format off
const uint8_t kScrollWidths[kScrollGlyphCount] = {
    10, 10, 10, 10, 10, 10, 10, 10,  // A-H
    4,                               // I
    10, 10, 10,                      // J-L
    16,                              // M
    10, 10, 10, 10, 10, 10, 10, 10, 10,  // N-V
    16,                              // W
    10, 10, 10,                      // X-Z
    10, 4, 10, 10, 10, 10, 10, 10, 10, 10,  // 0-9
    6, 6, 7, 7, 6, 8, 8, 6, 12, 12, 6, 8, 6, 10, 8,  // : ; ( ) , - + . / \ ' = ! ? space
};

const uint8_t kScrollPalette[8 * 3] = {
     0,  0,  0,
    15, 17, 23,
    20, 23, 31,
    31, 35, 47,
    42, 48, 63,
    50, 47, 63,
    58, 53, 63,
    63, 59, 63,
};
// clang-format on

int ScrollGlyphIndex(char c) {
    const char upper = char(std::toupper(static_cast<unsigned char>(c)));
    if (upper == '\0') return -1;
    for (int g = 0; g < kScrollGlyphCount; ++g) {
        if (kScrollCharset[g] == upper) return g;
    }
    return -1;
}
