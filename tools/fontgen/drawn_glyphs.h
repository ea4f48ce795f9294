// Our own 8x8 drawings of the few code page 437 characters that no 8-line console font
// carries in its Unicode table.
#pragma once
#include <array>
#include <cstdint>

namespace fontgen {

// The 8 rows (bit 7 leftmost) for that code point, or nullptr when there is no drawing.
const std::array<uint8_t, 8>* DrawnGlyph8(char32_t code_point);

}  // namespace fontgen
