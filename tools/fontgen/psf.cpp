/*
 * Turns a font file into glyph bitmaps and a map from code point to glyph index. ReadAll brings
 * the whole file into memory first, so LoadPsf can check its size before slicing it into a 4-byte
 * header, the bitmaps and the Unicode table. A failure returns false with a message, and the font
 * may by then be partly filled.
 */
#include "tools/fontgen/psf.h"

#include <zlib.h>

namespace fontgen {

namespace {

constexpr uint8_t kMagic0 = 0x36, kMagic1 = 0x04;
constexpr uint8_t kMode512 = 0x01, kModeHasTable = 0x02;
constexpr uint16_t kSeparator = 0xFFFF, kSequenceStart = 0xFFFE;

// The whole file, uncompressed; gzread passes plain files through unchanged.
bool ReadAll(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot open " + path;
        return false;
    }
    uint8_t buffer[16384];
    int got;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) {
        bytes->insert(bytes->end(), buffer, buffer + got);
    }
    // gzread ends the loop with 0 at the end of the data and a negative value on error.
    bool ok = got == 0;
    gzclose(file);
    if (!ok) *error = "cannot read " + path;
    return ok;
}

}  // namespace

bool LoadPsf(const std::string& path, PsfFont* font, std::string* error) {
    std::vector<uint8_t> data;
    if (!ReadAll(path, &data, error)) return false;
    if (data.size() < 4 || data[0] != kMagic0 || data[1] != kMagic1) {
        *error = path + " is not a PSF1 font";
        return false;
    }
    uint8_t mode = data[2];
    font->height = data[3];
    size_t count = (mode & kMode512) ? 512 : 256;
    // 256 glyphs of 16 rows take 4096 bytes, which puts the table at offset 4100.
    size_t glyph_bytes = count * size_t(font->height);
    if (font->height == 0 || data.size() < 4 + glyph_bytes) {
        *error = path + " is cut short";
        return false;
    }
    font->glyphs.clear();
    for (size_t g = 0; g < count; ++g) {
        auto first = data.begin() + long(4 + g * size_t(font->height));
        font->glyphs.emplace_back(first, first + font->height);
    }
    if (!(mode & kModeHasTable)) {
        *error = path + " has no Unicode table";
        return false;
    }
    // Per glyph: code points, then optional sequences (each led by FFFEh), then FFFFh.
    font->unicode.clear();
    size_t pos = 4 + glyph_bytes;
    bool in_sequence = false;
    // Needs two bytes per value; a table that ends early leaves the remaining glyphs unmapped.
    for (int glyph = 0; glyph < int(count) && pos + 1 < data.size(); pos += 2) {
        // Low byte first: 41h 00h gives 0041h.
        uint16_t value = uint16_t(data[pos] | (data[pos + 1] << 8));
        if (value == kSeparator) {
            ++glyph;
            in_sequence = false;
        } else if (value == kSequenceStart) {
            in_sequence = true;
        } else if (!in_sequence) {
            font->unicode.emplace(char32_t(value), glyph);
        }
    }
    return true;
}

}  // namespace fontgen
