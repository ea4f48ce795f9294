// ZMR files built in memory: a header, a cell stream of single cells and runs, and the
// trailing font and palette.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "decode/zmr.h"

namespace zmrtest {

class ZmrStream {
  public:
    ZmrStream& Cell(uint16_t cell) {
        Word(cell);
        return *this;
    }
    ZmrStream& Run(uint16_t count, uint16_t cell) {
        Word(kZmrRunToken);
        Word(count);
        Word(cell);
        return *this;
    }
    // Spaces up to the picture's end, given how many cells the stream holds so far.
    ZmrStream& PadTo16000(int32_t cells_so_far) {
        return Run(uint16_t(kZmrCells - cells_so_far), 0x0720);
    }
    ZmrStream& Word(uint16_t word) {
        bytes_ += char(word & 0xFF);
        bytes_ += char(word >> 8);
        return *this;
    }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// Glyph g's scan line s is g ^ s * 17; palette entry i is (i, 63 - i, i * 3 % 64).
inline std::string TestFont() {
    std::string font(size_t(kZmrFontBytes), '\0');
    for (int g = 0; g < 256; ++g) {
        for (int s = 0; s < 16; ++s) font[size_t(g * 16 + s)] = char(g ^ (s * 17));
    }
    return font;
}
inline std::string TestPalette() {
    std::string palette;
    for (int i = 0; i < 16; ++i) {
        palette += char(i);
        palette += char(63 - i);
        palette += char(i * 3 % 64);
    }
    return palette;
}

inline std::string ZmrFile(const ZmrStream& stream, bool with_trailer = true) {
    std::string file = "ZMR HEADER!!" + stream.bytes();
    if (with_trailer) file += TestFont() + TestPalette();
    return file;
}

}  // namespace zmrtest
