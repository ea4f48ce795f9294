// fontgen OUT.cpp --16 FONT... --14 FONT [--except CODES] ... --8 FONT...
//
// Writes the VGA card's three ROM fonts (8x16, 8x14, 8x8) in code page 437 order, picking
// each glyph through the source fonts' Unicode tables, the first source that has it winning.
// A source glyph that two code page 437 characters share (a font standing a single line in
// for a double one, say) is not taken from that source. An 8x14 glyph no source has is the
// 8x16 one with two blank rows dropped; an 8x8 one comes from our own drawings. Anything
// still missing fails the build. "--except E0-EF,FC" after a font leaves those codes (hex) out
// of it, for glyphs a font's table names wrongly.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "machine/cp437.h"
#include "tools/fontgen/drawn_glyphs.h"
#include "tools/fontgen/psf.h"

namespace {

using Glyph = std::vector<uint8_t>;
using Font = std::vector<Glyph>;      // 256 glyphs in code page 437 order
using Usable = std::map<int, Glyph>;  // code -> glyph, for the codes a source serves

bool IsBlankCode(int code) {
    return code == 0x20 || code == 0xFF;
}

// Parses "AC,E0-EF" into the codes it names; false when it is not that shape.
bool ParseCodes(const std::string& text, std::set<int>* codes) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(at, end - at);
        size_t dash = item.find('-');
        char* rest = nullptr;
        long first = std::strtol(item.c_str(), &rest, 16);
        long last = first;
        if (dash != std::string::npos) last = std::strtol(item.c_str() + dash + 1, &rest, 16);
        if (item.empty() || *rest != '\0' || first < 0 || last > 255 || first > last) return false;
        for (long c = first; c <= last; ++c) codes->insert(int(c));
        at = end + 1;
    }
    return !codes->empty();
}

// The glyphs a source can give, by code page 437 code.
Usable UsableGlyphs(const fontgen::PsfFont& font, const std::set<int>& excluded) {
    std::map<int, int> glyph_of;  // code -> glyph index
    std::map<int, int> users;     // glyph index -> codes (blanks aside) that map to it
    for (int code = 1; code < 256; ++code) {
        if (excluded.count(code)) continue;
        char32_t u = pc::Cp437ToUnicode(uint8_t(code));
        auto it = font.unicode.find(u);
        if (it == font.unicode.end() && IsBlankCode(code)) it = font.unicode.find(U' ');
        if (it == font.unicode.end()) continue;
        glyph_of[code] = it->second;
        if (!IsBlankCode(code)) ++users[it->second];
    }
    // Identical bitmaps in different slots count as shared too.
    std::map<Glyph, int> bitmap_users;
    for (auto [code, glyph] : glyph_of) {
        if (!IsBlankCode(code)) ++bitmap_users[font.glyphs[size_t(glyph)]];
    }
    Usable usable;
    for (auto [code, glyph] : glyph_of) {
        const Glyph& bitmap = font.glyphs[size_t(glyph)];
        if (!IsBlankCode(code) && (users[glyph] > 1 || bitmap_users[bitmap] > 1)) continue;
        usable[code] = bitmap;
    }
    return usable;
}

// Drops two of the 16 rows, keeping as much ink as possible (top and bottom rows when tied).
Glyph Trim16To14(const Glyph& tall) {
    auto ink = [&](int row) { return __builtin_popcount(tall[size_t(row)]); };
    int drop_top_bottom = ink(0) + ink(15);
    int drop_top_two = ink(0) + ink(1);
    int drop_bottom_two = ink(14) + ink(15);
    int first = 1;
    if (drop_top_two < drop_top_bottom && drop_top_two <= drop_bottom_two) first = 2;
    if (drop_bottom_two < drop_top_bottom && drop_bottom_two < drop_top_two) first = 0;
    return Glyph(tall.begin() + first, tall.begin() + first + 14);
}

std::string Hex(int code) {
    char text[24];
    std::snprintf(text, sizeof text, " %02Xh", code);
    return text;
}

struct Size {
    int height;
    std::vector<std::string> paths;
    std::vector<std::set<int>> excluded;  // per path
    std::vector<Usable> sources;
    Font font;
};

bool Build(Size* s16, Size* s14, Size* s8, std::string* report) {
    std::string missing, trimmed, drawn;
    for (Size* s : {s16, s14, s8}) s->font.assign(256, Glyph());
    for (int code = 0; code < 256; ++code) {
        for (Size* s : {s16, s14, s8}) {
            Glyph& out = s->font[size_t(code)];
            if (code == 0) {  // the blank glyph
                out.assign(size_t(s->height), 0);
                continue;
            }
            for (const Usable& source : s->sources) {
                auto it = source.find(code);
                if (it != source.end()) {
                    out = it->second;
                    break;
                }
            }
            if (!out.empty()) continue;
            const auto* drawing =
                s == s8 ? fontgen::DrawnGlyph8(pc::Cp437ToUnicode(uint8_t(code))) : nullptr;
            if (s == s14) {
                out = Trim16To14(s16->font[size_t(code)]);
                trimmed += Hex(code);
            } else if (drawing != nullptr) {
                out.assign(drawing->begin(), drawing->end());
                drawn += Hex(code);
            } else {
                missing += " 8x" + std::to_string(s->height) + ":" + Hex(code).substr(1);
                out.assign(size_t(s->height), 0);
            }
        }
    }
    if (!missing.empty()) {
        *report = "no glyph for" + missing;
        return false;
    }
    *report = "8x14 trimmed from 8x16:" + trimmed + "; 8x8 drawn:" + drawn;
    return true;
}

void WriteTable(std::FILE* out, const char* name, const Font& font, int height) {
    std::fprintf(out, "const std::array<uint8_t, 256 * %d> %s = {\n", height, name);
    for (int code = 0; code < 256; ++code) {
        std::fprintf(out, "   ");
        for (uint8_t row : font[size_t(code)]) std::fprintf(out, " 0x%02X,", row);
        std::fprintf(out, "  // %02Xh\n", code);
    }
    std::fprintf(out, "};\n\n");
}

int Usage() {
    std::fprintf(stderr,
                 "usage: fontgen OUT.cpp --16 FONT... --14 FONT... --8 FONT... "
                 "(a font may be followed by --except CODES)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    Size s16{16, {}, {}, {}, {}}, s14{14, {}, {}, {}, {}}, s8{8, {}, {}, {}, {}};
    Size* current = nullptr;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--16") {
            current = &s16;
        } else if (arg == "--14") {
            current = &s14;
        } else if (arg == "--8") {
            current = &s8;
        } else if (current == nullptr) {
            return Usage();
        } else if (arg == "--except") {
            if (current->paths.empty() || i + 1 >= argc ||
                !ParseCodes(argv[i + 1], &current->excluded.back())) {
                return Usage();
            }
            ++i;
        } else {
            current->paths.push_back(arg);
            current->excluded.emplace_back();
        }
    }
    for (Size* s : {&s16, &s14, &s8}) {
        if (s->paths.empty()) return Usage();
        for (size_t k = 0; k < s->paths.size(); ++k) {
            const std::string& path = s->paths[k];
            fontgen::PsfFont font;
            std::string error;
            if (!fontgen::LoadPsf(path, &font, &error)) {
                std::fprintf(stderr, "fontgen: %s\n", error.c_str());
                return 1;
            }
            if (font.height != s->height) {
                std::fprintf(stderr, "fontgen: %s has %d rows per glyph, not %d\n", path.c_str(),
                             font.height, s->height);
                return 1;
            }
            s->sources.push_back(UsableGlyphs(font, s->excluded[k]));
        }
    }
    std::string report;
    if (!Build(&s16, &s14, &s8, &report)) {
        std::fprintf(stderr, "fontgen: %s\n", report.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(out, "// Generated by fontgen from Debian's console fonts. Do not edit.\n");
    for (Size* s : {&s16, &s14, &s8}) {
        for (const std::string& path : s->paths)
            std::fprintf(out, "// 8x%d: %s\n", s->height, path.c_str());
    }
    std::fprintf(out, "#include \"machine/rom_fonts.h\"\n\nnamespace pc {\n\n");
    WriteTable(out, "kRomFont8x16", s16.font, 16);
    WriteTable(out, "kRomFont8x14", s14.font, 14);
    WriteTable(out, "kRomFont8x8", s8.font, 8);
    std::fprintf(out, "}  // namespace pc\n");
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("fontgen: %s\n", report.c_str());
    return 0;
}
