/*
 * Maps a character height to its font's bytes, where glyph n starts at n times the height.
 */
#include "machine/rom_fonts.h"

namespace pc {

const uint8_t* RomFont(int height) {
    switch (height) {
        case 8:
            return kRomFont8x8.data();
        case 14:
            return kRomFont8x14.data();
        case 16:
            return kRomFont8x16.data();
        default:
            return nullptr;
    }
}

}  // namespace pc
