// The VGA card's ROM fonts, 256 glyphs each in code page 437 order, one byte a row with
// bit 7 the leftmost dot. Generated at build time from Debian's console fonts.
#pragma once
#include <array>
#include <cstdint>

namespace pc {

extern const std::array<uint8_t, 256 * 16> kRomFont8x16;
extern const std::array<uint8_t, 256 * 14> kRomFont8x14;
extern const std::array<uint8_t, 256 * 8> kRomFont8x8;

// The ROM font of that character height (8, 14 or 16); nullptr for any other height.
const uint8_t* RomFont(int height);

}  // namespace pc
