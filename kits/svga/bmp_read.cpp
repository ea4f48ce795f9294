// BMP pictures, the kit's own reader: Windows and OS/2 headers; 1, 4 and 8 bits with a
// palette (uncompressed, or run-length encoded in 8 and 4 bits), 16, 24 and 32 bits
// (with bit fields too); bottom-up or top-down rows.
#include <algorithm>
#include <cstring>

#include "kits/svga/picture.h"

namespace svgakit {

namespace {

// Bytes are joined low byte first, so p needs no alignment. The result is 32 bits wide, which lets
// Le32 shift the high half up by 16 without losing bits.
uint32_t Le16(const uint8_t* p) {
    return uint32_t(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
    return Le16(p) | Le16(p + 2) << 16;
}

// A bit field's value scaled to 8 bits.
uint8_t Field(uint32_t pixel, uint32_t mask) {
    // A zero mask has no set bit for the search below to stop at, and max would have no value to
    // divide by.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    // max is the largest value the field can hold, so full strength becomes 255. With mask 0x03E0,
    // shift is 5 and max is 31; a field value of 16 gives 16 * 255 / 31 = 131.
    const uint32_t max = mask >> shift;
    return uint8_t(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

// The message is set up front so that a plain return false reports damage. It stays set on success
// too, so only the return value tells the outcome. out is first written after the last check that
// can fail; a refused picture leaves it untouched.
bool DecodeBmp(const std::vector<uint8_t>& bytes, RgbImage* out, std::string* why) {
    *why = "is a damaged BMP picture";
    // 26 bytes hold the 14-byte file header and the 12-byte OS/2 header, the shortest one
    // accepted.
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const uint32_t offset = Le32(&bytes[10]);
    const uint32_t info = Le32(&bytes[14]);
    int64_t width, height;
    uint32_t bits, compression = 0, used = 0;
    size_t palette_at = 14 + info, entry = 4;
    if (info == 12) {
        width = Le16(&bytes[18]);
        height = int16_t(Le16(&bytes[20]));
        bits = Le16(&bytes[24]);
        entry = 3;
    } else if (info >= 40 && bytes.size() >= 54) {
        width = int32_t(Le32(&bytes[18]));
        height = int32_t(Le32(&bytes[22]));
        bits = Le16(&bytes[28]);
        compression = Le32(&bytes[30]);
        used = Le32(&bytes[46]);
    } else {
        return false;
    }
    // A negative height marks rows stored from the top. In 64 bits even the lowest 32-bit value
    // can be negated.
    const bool top_down = height < 0;
    if (top_down) height = -height;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
    if (width * height > kLargestPixels) {
        *why = "is too large a picture";
        return false;
    }
    // Defaults in the order red, green, blue: five bits a channel for 16-bit pixels, eight for
    // 32-bit ones.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (compression == 3 || compression == 6) {
        // Bit fields: in the header from version 4 on, else just after it.
        const size_t at = info >= 52 ? 54 : 14 + info;
        if (bytes.size() < at + 12) return false;
        for (int k = 0; k < 3; ++k) masks[k] = Le32(&bytes[at + size_t(k) * 4]);
        if (info < 52) palette_at += 12;
    } else if (compression != 0 && !(compression == 1 && bits == 8) &&
               !(compression == 2 && bits == 4)) {
        *why = "is a BMP picture of a kind Kolbrin does not read";
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        *why = "is a BMP picture of a kind Kolbrin does not read";
        return false;
    }
    uint8_t palette[768] = {};
    if (bits <= 8) {
        // A count of 0, or one beyond what the depth can index, means the full table, which keeps
        // the writes within palette. Entries are stored blue first; those past the end of the file
        // stay black.
        const uint32_t count = used != 0 && used <= (1u << bits) ? used : (1u << bits);
        for (uint32_t i = 0; i < count; ++i) {
            const size_t at = palette_at + i * entry;
            if (at + 3 > bytes.size()) break;
            palette[i * 3] = bytes[at + 2];
            palette[i * 3 + 1] = bytes[at + 1];
            palette[i * 3 + 2] = bytes[at];
        }
    }
    if (offset >= bytes.size()) return false;
    const int w = int(width), h = int(height);
    out->width = w;
    out->height = h;
    out->rgb.assign(size_t(w) * size_t(h) * 3, 0);
    // x and y follow the file's order, and bottom-up rows are flipped here. Runs and skips may
    // pass the picture's edges, so pixels outside are dropped while the caller's x goes on
    // counting.
    auto put_index = [&](int x, int y, int index) {
        if (x < 0 || x >= w || y < 0 || y >= h) return;
        const int row = top_down ? y : h - 1 - y;
        std::memcpy(&out->rgb[(size_t(row) * size_t(w) + size_t(x)) * 3], &palette[index * 3], 3);
    };
    if (compression == 1 || compression == 2) {
        // Run-length encoded: count and value, or 0 and a command.
        size_t at = offset;
        int x = 0, y = 0;
        while (at + 1 < bytes.size() && y < h) {
            const int count = bytes[at], value = bytes[at + 1];
            at += 2;
            if (count > 0) {
                for (int i = 0; i < count; ++i, ++x) {
                    // At 4 bits the value holds two colours used in turn: count 5 with value 0x1A
                    // gives 1, 10, 1, 10, 1.
                    put_index(x, y, bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 15));
                }
            } else if (value == 0) {
                x = 0;
                ++y;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                // A skip: two more bytes move the position along the row and on by rows, and the
                // pixels passed over stay black.
                if (at + 1 >= bytes.size()) break;
                x += bytes[at];
                y += bytes[at + 1];
                at += 2;
            } else {
                const int n = value;
                const size_t data = bits == 8 ? size_t(n) : size_t((n + 1) / 2);
                if (at + data > bytes.size()) break;
                for (int i = 0; i < n; ++i, ++x) {
                    const uint8_t b = bytes[at + size_t(bits == 8 ? i : i / 2)];
                    put_index(x, y, bits == 8 ? b : (i % 2 == 0 ? b >> 4 : b & 15));
                }
                // Literal data is padded to an even length: 5 pixels at 4 bits take 3 bytes, so at
                // moves on by 4.
                at += (data + 1) & ~size_t(1);
            }
        }
        return true;
    }
    // Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits are 240 bits, giving a stride
    // of 32.
    const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
    for (int y = 0; y < h; ++y) {
        const size_t at = offset + size_t(y) * stride;
        if (at + stride > bytes.size()) break;  // cut short: what was read shows
        const uint8_t* line = &bytes[at];
        const int row = top_down ? y : h - 1 - y;
        uint8_t* rgb = &out->rgb[size_t(row) * size_t(w) * 3];
        for (int x = 0; x < w; ++x) {
            if (bits <= 8) {
                const size_t bit = size_t(x) * bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12:
                // byte 1, shifted by 0, its low half.
                const int index = (line[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
                std::memcpy(&rgb[x * 3], &palette[index * 3], 3);
            } else if (bits == 24) {
                rgb[x * 3] = line[x * 3 + 2];
                rgb[x * 3 + 1] = line[x * 3 + 1];
                rgb[x * 3 + 2] = line[x * 3];
            } else {
                const uint32_t pixel = bits == 16 ? Le16(&line[x * 2]) : Le32(&line[x * 4]);
                for (int k = 0; k < 3; ++k) rgb[x * 3 + k] = Field(pixel, masks[k]);
            }
        }
    }
    return true;
}

}  // namespace svgakit
