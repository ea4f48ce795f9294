// Reading a PC screen font (PSF version 1, optionally gzip-compressed) with its Unicode table.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace fontgen {

struct PsfFont {
    int height = 0;                             // rows per glyph, one byte per row
    std::vector<std::vector<uint8_t>> glyphs;   // in the font's own order
    std::unordered_map<char32_t, int> unicode;  // code point -> glyph; first listing wins
};

// Loads path into font. Returns false with a message in error when the file is missing,
// is not PSF1, is cut short or carries no Unicode table.
bool LoadPsf(const std::string& path, PsfFont* font, std::string* error);

}  // namespace fontgen
