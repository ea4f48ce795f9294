// The stroked fonts, made at build time from the Hershey vector fonts by tools/strokegen.
// Glyph g of a font (0-94 printable ASCII from the blank, then the box characters C4h, CDh,
// B3h, BAh) lies in `data` from glyph_start[g] to glyph_start[g + 1]: its left and right
// edges, then x, y pairs in font units (y grows downwards), kStrokePenUp twice between
// strokes.
#pragma once
#include <cstdint>

namespace bgi {

constexpr int kStrokeFontCount = 10;  // fonts 1-10
constexpr int kStrokeGlyphs = 99;
constexpr int kStrokeBoxGlyphs = 95;  // the first of the four box glyphs
constexpr int8_t kStrokePenUp = -128;

struct StrokeFont {
    const char* source;  // the Hershey file it came from
    int8_t cap_top;      // top of "H"
    int8_t baseline;     // bottom of "H"
    int8_t bottom;       // lowest point of any glyph
    uint16_t glyph_start[kStrokeGlyphs + 1];
    const int8_t* data;
};

extern const StrokeFont kStrokeFonts[kStrokeFontCount];

}  // namespace bgi
