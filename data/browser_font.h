// The browser's own text font (4,096 bytes: 256 glyphs of 16 rows, bit 7 the leftmost
// pixel, glyph g at bytes 16g to 16g + 15) and where its key caps sit in it.
#pragma once
#include <cstdint>

extern const uint8_t kBrowserFont[4096];

// A key cap of the function bar: cells consecutive glyphs from first, written side by side
// left to right; the last cell leaves its rightmost column clear, like a letter.
struct KeyCapGlyphs {
    uint8_t first;
    uint8_t cells;
};

constexpr KeyCapGlyphs kKeyCapF1{0xE0, 2};
constexpr KeyCapGlyphs kKeyCapIns{0xE2, 2};
constexpr KeyCapGlyphs kKeyCapDel{0xE4, 2};
constexpr KeyCapGlyphs kKeyCapSpace{0xE6, 3};
constexpr KeyCapGlyphs kKeyCapEnter{0xE9, 2};
constexpr KeyCapGlyphs kKeyCapAlt{0xEB, 2};
