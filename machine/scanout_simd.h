// The scan-out's inner loops, in wide vector instructions where the host processor has them
// (AVX-512 with byte permutes, else AVX2), else plain loops; all give the same pixels.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc::scan {

// 256 colours made ready for the lookups below, once a frame.
class ColourTable {
  public:
    explicit ColourTable(const uint32_t* colours);
    const uint32_t* colours() const { return colours_; }
    const uint8_t* channels() const { return &channels_[0][0]; }  // blue, green, red bytes

  private:
    const uint32_t* colours_;
    alignas(64) uint8_t channels_[3][256];
};

// out[i] = colours[bytes[i]] for i < n.
void LookupColours(const uint8_t* bytes, uint32_t* out, size_t n, const ColourTable& colours);

// A 256-colour line in doubleword addressing (mode 13h): pixel 4c + p is plane p's byte at
// offset 4 x (address + c), the offset wrapping at 64 KB, for `cells` cells.
void PackedDoublewordLine(const uint8_t* const planes[4], uint32_t address, int cells,
                          const ColourTable& colours, uint32_t* out);

// One text cell of a scan line: its glyph line's dots (bit 7 leftmost) pick the foreground
// through `masks` (lane i of the cell takes the foreground where bit i is set; lane 8 is the
// ninth dot), else the background.
struct TextCellLine {
    const uint8_t* glyph;   // the glyph's first line; the scan line indexes it
    const uint16_t* masks;  // 256 lane masks by dots
    uint32_t fg, bg;
};

// `cells` cells of scan line `scan`, `width` (8 or 9) pixels each, from out on.
void TextLine(const TextCellLine* cells, int count, int scan, int width, uint32_t* out);

// The lane masks: dots as they are, and with the ninth dot repeating the eighth (the
// line-drawing characters).
const uint16_t* PlainMasks();
const uint16_t* LineGraphicsMasks();

}  // namespace pc::scan
