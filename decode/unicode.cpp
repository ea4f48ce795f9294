#include "decode/unicode.h"

#include <array>

#include "browser/sauce.h"
#include "decode/escape.h"
#include "runtime/io.h"
#include "runtime/string.h"
#include "store/look.h"

namespace {

// What CP437 codes 80h-FFh show.
constexpr char16_t kHighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
// What codes 01h-1Fh and 7Fh show.
constexpr char16_t kPictures[32] = {0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// The light box characters by their arms (up, down, left, right as bits 3-0).
constexpr uint8_t kUp = 8, kDown = 4, kLeft = 2, kRight = 1;
uint8_t LightBox(uint8_t arms) {
    switch (arms) {
        case kLeft | kRight:
        case kLeft:
        case kRight:
            return 0xC4;
        case kUp | kDown:
        case kUp:
        case kDown:
            return 0xB3;
        case kDown | kRight:
            return 0xDA;
        case kDown | kLeft:
            return 0xBF;
        case kUp | kRight:
            return 0xC0;
        case kUp | kLeft:
            return 0xD9;
        case kUp | kDown | kRight:
            return 0xC3;
        case kUp | kDown | kLeft:
            return 0xB4;
        case kDown | kLeft | kRight:
            return 0xC2;
        case kUp | kLeft | kRight:
            return 0xC1;
        default:
            return 0xC5;
    }
}

// U+2500-U+257F that CP437 lacks (heavy, dashed, rounded, half lines) as their light
// shapes; the double ones CP437 has are found in kHighHalf first.
uint8_t BoxNearest(char32_t c) {
    const unsigned i = unsigned(c - 0x2500);
    if (i <= 0x03 || (i >= 0x04 && i <= 0x0B) || (i >= 0x4C && i <= 0x4F)) {
        // Lines, and the dashed lines in pairs: horizontal then vertical.
        return (i & 2) != 0 ? 0xB3 : 0xC4;  // horizontal ones in pairs, then vertical ones
    }
    if (i >= 0x0C && i <= 0x0F) return LightBox(kDown | kRight);
    if (i >= 0x10 && i <= 0x13) return LightBox(kDown | kLeft);
    if (i >= 0x14 && i <= 0x17) return LightBox(kUp | kRight);
    if (i >= 0x18 && i <= 0x1B) return LightBox(kUp | kLeft);
    if (i >= 0x1C && i <= 0x23) return LightBox(kUp | kDown | kRight);
    if (i >= 0x24 && i <= 0x2B) return LightBox(kUp | kDown | kLeft);
    if (i >= 0x2C && i <= 0x33) return LightBox(kDown | kLeft | kRight);
    if (i >= 0x34 && i <= 0x3B) return LightBox(kUp | kLeft | kRight);
    if (i >= 0x3C && i <= 0x4B) return 0xC5;
    if (i == 0x6D) return LightBox(kDown | kRight);  // rounded corners
    if (i == 0x6E) return LightBox(kDown | kLeft);
    if (i == 0x6F) return LightBox(kUp | kLeft);
    if (i == 0x70) return LightBox(kUp | kRight);
    if (i == 0x71) return '/';
    if (i == 0x72) return '\\';
    if (i == 0x73) return 'X';
    if (i >= 0x74) return (i - 0x74) % 2 == 0 ? 0xC4 : 0xB3;  // half lines: left, up, right, down
    return '?';
}

// U+2580-U+259F that CP437 lacks, by how much of the cell they fill and where.
uint8_t BlockNearest(char32_t c) {
    const unsigned i = unsigned(c - 0x2580);
    if (i >= 0x01 && i <= 0x07) return i <= 1 ? '_' : i <= 5 ? 0xDC : 0xDB;         // lower eighths
    if (i >= 0x09 && i <= 0x0F) return i >= 0x0E ? 0xB3 : i >= 0x0B ? 0xDD : 0xDB;  // left
    if (i == 0x14) return 0xDF;                                                     // upper eighth
    if (i == 0x15) return 0xDE;                                                     // right eighth
    if (i == 0x16 || i == 0x17) return 0xDC;                            // one lower quadrant
    if (i == 0x18 || i == 0x1D) return 0xDF;                            // one upper quadrant
    if (i == 0x1A || i == 0x1E) return 0xB1;                            // two opposite quadrants
    if (i == 0x19 || i == 0x1B || i == 0x1C || i == 0x1F) return 0xDB;  // three quadrants
    return '?';
}

// Braille patterns (U+2800-U+28FF, bits 0-7 the eight dots) by how many dots they set: the
// shade that covers about as much of the cell.
uint8_t BrailleNearest(char32_t c) {
    const int dots = __builtin_popcount(unsigned(c - 0x2800));
    return dots == 0 ? ' ' : dots <= 3 ? 0xB0 : dots <= 6 ? 0xB1 : 0xB2;
}

// Sextants (U+1FB00-U+1FB3B): a cell of two columns and three rows, bit 0 the top left,
// bit 1 the top right, on down to bit 5; the patterns the other characters draw (none,
// both left or right cells, all six) have no code here. The block that differs in the
// fewest sixths, the halves over the shades: a middle row counts half to each half block.
uint8_t SextantNearest(char32_t c) {
    unsigned pattern = unsigned(c - 0x1FB00) + 1;
    if (pattern >= 21) ++pattern;  // 21 is the left half, U+258C
    if (pattern >= 42) ++pattern;  // 42 the right half, U+2590
    struct Shape {
        unsigned cells;
        uint8_t code;
    };
    // In sixths: upper and lower halves take their own row whole and the middle row half.
    static constexpr Shape kShapes[] = {{0b010101, 0xDD}, {0b101010, 0xDE}, {0b000011, 0xDF},
                                        {0b001111, 0xDF}, {0b110000, 0xDC}, {0b111100, 0xDC},
                                        {0b111111, 0xDB}, {0, ' '}};
    uint8_t best = ' ';
    int best_distance = 7;
    for (const Shape& shape : kShapes) {
        const int distance = __builtin_popcount(pattern ^ shape.cells);
        if (distance < best_distance) {
            best_distance = distance;
            best = shape.code;
        }
    }
    return best;
}

// Latin-1 letters that CP437 lacks, as the plain letter.
uint8_t LatinNearest(char32_t c) {
    static const char kBase[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy";
    if (c >= 0xC0 && c <= 0xFF) return uint8_t(kBase[c - 0xC0]);
    return '?';
}

}  // namespace

int UNI_SequenceLength(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

char32_t UNI_Decode(const uint8_t* bytes, int length) {
    constexpr char32_t kBad = 0xFFFD;
    if (length < 2 || length > 4 || UNI_SequenceLength(bytes[0]) != length) return kBad;
    char32_t c = bytes[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return kBad;
        c = c << 6 | (bytes[i] & 0x3F);
    }
    static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return kBad;
    return c;
}

uint8_t UNI_ToCp437(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return uint8_t(c);
    if (c == 0x2302) return 0x7F;
    for (int i = 1; i < 32; ++i) {
        if (kPictures[i] == c) return uint8_t(i);
    }
    for (int i = 0; i < 128; ++i) {
        if (kHighHalf[i] == c) return uint8_t(0x80 + i);
    }
    if (c >= 0x2500 && c <= 0x257F) return BoxNearest(c);
    if (c >= 0x2580 && c <= 0x259F) return BlockNearest(c);
    if (c == 0x25AA || c == 0x25FC || c == 0x25FE) return 0xFE;  // small squares
    if (c >= 0x2800 && c <= 0x28FF) return BrailleNearest(c);
    if (c >= 0x1FB00 && c <= 0x1FB3B) return SextantNearest(c);
    if (c == 0x25CF || c == 0x2B24) return 0x07;  // black circles as the bullet
    if (c == 0x25B6 || c == 0x25B8) return 0x10;  // right-pointing triangles
    if (c == 0x25C0 || c == 0x25C2) return 0x11;  // left-pointing ones
    if (c >= 0xC0 && c <= 0xFF) return LatinNearest(c);
    if (c == 0x2018 || c == 0x2019) return '\'';
    if (c == 0x201C || c == 0x201D) return '"';
    if (c == 0x2013 || c == 0x2014) return '-';
    if (c == 0x2026) return 0xFA;
    return '?';
}

bool UNI_IsUtf8Bytes(const uint8_t* bytes, size_t count) {
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return true;
    bool block_or_box = false;
    for (size_t i = 0; i < count;) {
        const uint8_t b = bytes[i];
        if (b == 0x1A) break;  // what follows the end mark is no picture
        if (b < 0x80) {
            ++i;
            continue;
        }
        const int length = UNI_SequenceLength(b);
        if (length == 0 || i + size_t(length) > count) return false;
        const char32_t c = UNI_Decode(bytes + i, length);
        if (c == 0xFFFD) return false;
        if (c >= 0x2500 && c <= 0x259F) block_or_box = true;
        i += size_t(length);
    }
    return block_or_box;
}

bool UNI_IsUtf8Art(const char* path) {
    if (DIR_ReadSauce(path) != 0 && (rt::strnicmp(SauceRecord.TInfoS, "UTF-8", 5) == 0 ||
                                     rt::strnicmp(SauceRecord.TInfoS, "UTF8", 4) == 0)) {
        return true;
    }
    const int handle = path != nullptr ? rt::open(path, rt::kOpenRead | rt::kOpenBinary) : -1;
    if (handle < 0) return false;
    // The file in blocks; a sequence cut by a block's end is carried over.
    static uint8_t block[8192 + 4];
    size_t kept = 0;
    bool first = true, block_or_box = false;
    for (;;) {
        const int got = rt::read(handle, block + kept, 8192);
        if (got <= 0) break;
        size_t count = kept + size_t(got);
        if (first && count >= 3 && block[0] == 0xEF && block[1] == 0xBB && block[2] == 0xBF) {
            rt::close(handle);
            return true;
        }
        first = false;
        size_t i = 0;
        bool ended = false;
        while (i < count) {
            const uint8_t b = block[i];
            if (b == 0x1A) {
                ended = true;
                break;
            }
            if (b < 0x80) {
                ++i;
                continue;
            }
            const int length = UNI_SequenceLength(b);
            if (length == 0) {
                rt::close(handle);
                return false;
            }
            if (i + size_t(length) > count) break;  // carried over to the next block
            const char32_t c = UNI_Decode(block + i, length);
            if (c == 0xFFFD) {
                rt::close(handle);
                return false;
            }
            if (c >= 0x2500 && c <= 0x259F) block_or_box = true;
            i += size_t(length);
        }
        if (ended) break;
        kept = count - i;
        for (size_t k = 0; k < kept; ++k) block[k] = block[i + k];
        if (got < 8192) {
            if (kept > 0) {  // the file ends inside a sequence
                rt::close(handle);
                return false;
            }
            break;
        }
    }
    rt::close(handle);
    return block_or_box;
}

uint32_t UNI_Colour256(int index) {
    if (index < 0 || index > 255) return 0;
    if (index < 16) {
        // The xterm order is the ANSI one: 1 red, 4 blue.
        const uint8_t* c = kLookStandardColours[(index & 8) | kEscapeColourTable[index & 7]];
        return uint32_t((c[0] << 2 | c[0] >> 4) << 16 | (c[1] << 2 | c[1] >> 4) << 8 |
                        (c[2] << 2 | c[2] >> 4));
    }
    if (index < 232) {
        static constexpr uint8_t kLevels[6] = {0, 95, 135, 175, 215, 255};
        const int i = index - 16;
        return uint32_t(kLevels[i / 36] << 16 | kLevels[i / 6 % 6] << 8 | kLevels[i % 6]);
    }
    const uint32_t grey = uint32_t(8 + (index - 232) * 10);
    return grey << 16 | grey << 8 | grey;
}
