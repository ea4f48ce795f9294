// PCX pictures, the kit's own reader: run-length encoded planes of 1, 2, 4 or 8 bits.
// 1-bit single plane is black and white; 2 bits CGA-like with the header's palette; up to
// four 1-bit planes or one 4-bit plane take the header's 16 colours; 8 bits one plane
// takes the 256-colour palette at the file's end (marker 12); 8 bits three planes is true
// colour.
#include <algorithm>
#include <cstring>

#include "kits/svga/picture.h"

namespace svgakit {

namespace {

uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

bool DecodePcx(const std::vector<uint8_t>& bytes, RgbImage* out, std::string* why) {
    *why = "is a damaged PCX picture";
    if (bytes.size() < 128 || bytes[0] != 0x0A || bytes[2] != 1) return false;
    const int bits = bytes[3];
    const int width = int(Le16(&bytes[8])) - int(Le16(&bytes[4])) + 1;
    const int height = int(Le16(&bytes[10])) - int(Le16(&bytes[6])) + 1;
    const int planes = bytes[65];
    const int line_bytes = Le16(&bytes[66]);
    if (width <= 0 || height <= 0 || planes < 1 || planes > 4) return false;
    const bool known = (bits == 8 && (planes == 1 || planes == 3)) || (bits == 1 && planes <= 4) ||
                       (bits == 2 && planes == 1) || (bits == 4 && planes == 1);
    if (!known) {
        *why = "is a PCX picture of a kind Kolbrin does not read";
        return false;
    }
    if (line_bytes * 8 < width * bits || int64_t(width) * height > kLargestPixels) {
        if (int64_t(width) * height > kLargestPixels) *why = "is too large a picture";
        return false;
    }
    // The palette: the header's 16 colours, or the 256 at the end.
    uint8_t palette[768] = {};
    std::memcpy(palette, &bytes[16], 48);
    if (bits == 1 && planes == 1) {
        std::memset(palette, 0, 3);
        std::memset(palette + 3, 255, 3);
    }
    if (bits == 8 && planes == 1) {
        if (bytes.size() < 128 + 769 || bytes[bytes.size() - 769] != 12) {
            // No palette: the indexes as greys.
            for (int i = 0; i < 256; ++i) std::memset(&palette[i * 3], i, 3);
        } else {
            std::memcpy(palette, &bytes[bytes.size() - 768], 768);
        }
    }
    // Decoding: a byte 0xC0 + n repeats the next byte n times.
    const size_t scan = size_t(line_bytes) * size_t(planes);
    std::vector<uint8_t> line(scan);
    out->width = width;
    out->height = height;
    out->rgb.assign(size_t(width) * size_t(height) * 3, 0);
    size_t at = 128;
    for (int y = 0; y < height; ++y) {
        size_t filled = 0;
        while (filled < scan) {
            if (at >= bytes.size()) return y > 0;  // cut short: what was read shows
            uint8_t b = bytes[at++];
            size_t run = 1;
            if ((b & 0xC0) == 0xC0) {
                run = b & 0x3F;
                if (at >= bytes.size()) return y > 0;
                b = bytes[at++];
            }
            for (size_t i = 0; i < run && filled < scan; ++i) line[filled++] = b;
        }
        uint8_t* row = &out->rgb[size_t(y) * size_t(width) * 3];
        for (int x = 0; x < width; ++x) {
            if (bits == 8 && planes == 3) {
                for (int k = 0; k < 3; ++k) row[x * 3 + k] = line[size_t(k * line_bytes + x)];
                continue;
            }
            int index = 0;
            if (bits == 8) {
                index = line[size_t(x)];
            } else if (planes == 1) {
                const int bit = x * bits;
                index = (line[size_t(bit / 8)] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
            } else {
                for (int p = 0; p < planes; ++p) {
                    const int v = (line[size_t(p * line_bytes + x / 8)] >> (7 - x % 8)) & 1;
                    index |= v << p;
                }
            }
            std::memcpy(&row[x * 3], &palette[index * 3], 3);
        }
    }
    return true;
}

}  // namespace svgakit
