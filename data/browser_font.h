// The browser's own text font (4,096 bytes: 256 glyphs of 16 rows, bit 7 the leftmost
// pixel, glyph g at bytes 16g to 16g + 15) and where its key caps sit in it.
#pragma once
#include <cstdint>

extern const uint8_t kBrowserFont[4096];

// A key cap of the function bar: cells consecutive glyphs from first, written side by side
// left to right; the last cell leaves its rightmost column clear, like a letter. The key's
// name, and a shorter one, say the same in a terminal, which shows characters.
struct KeyCapGlyphs {
    uint8_t first;
    uint8_t cells;
    const char* name;
    const char* short_name;
};

constexpr KeyCapGlyphs kKeyCapF1{0xE0, 2, "F1", "F1"};
constexpr KeyCapGlyphs kKeyCapIns{0xE2, 2, "Ins", "In"};
constexpr KeyCapGlyphs kKeyCapDel{0xE4, 2, "Del", "De"};
constexpr KeyCapGlyphs kKeyCapSpace{0xE6, 3, "Space", "Spc"};
constexpr KeyCapGlyphs kKeyCapEnter{0xE9, 2, "Enter", "Ent"};
constexpr KeyCapGlyphs kKeyCapAlt{0xEB, 2, "Alt", "A-"};
constexpr KeyCapGlyphs kKeyCaps[] = {kKeyCapF1,    kKeyCapIns,   kKeyCapDel,
                                     kKeyCapSpace, kKeyCapEnter, kKeyCapAlt};
