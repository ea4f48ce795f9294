// The scrolling pages' font and palette: 51 shaded capitals of 16 x 16 pixels, one byte a
// pixel holding a colour 0-7 of the page palette (0 the background), with a width each.
#pragma once
#include <cstdint>

constexpr int kScrollGlyphCount = 51;
constexpr int kScrollGlyphSize = 16;
constexpr int kScrollGlyphBytes = kScrollGlyphSize * kScrollGlyphSize;

// The characters, in glyph order; text is upper-cased before it is looked up.
extern const char kScrollCharset[kScrollGlyphCount + 1];
// Pixels each glyph occupies from its left edge (the pen moves on by width + 1).
extern const uint8_t kScrollWidths[kScrollGlyphCount];
// Glyph g: 16 rows of 16 bytes; only the first kScrollWidths[g] columns of a row belong to it.
extern const uint8_t kScrollFont[kScrollGlyphCount][kScrollGlyphBytes];
// DAC entries 0-7 of the pages: red, green, blue, 6 bits each.
extern const uint8_t kScrollPalette[8 * 3];

// The glyph index of a character (upper-cased first), or -1 outside the set.
int ScrollGlyphIndex(char c);
