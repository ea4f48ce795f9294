/*
 * Keeps one shared record of how the current picture should look, which the LOOK_ setters fill and
 * the getters read. A font or palette that was never supplied is reported as absent, and the text
 * colours then fall back to the standard table. Exact colours take a separate path: each cell's
 * pair is turned into palette entries on the way in, and the layer stores only those entries.
 * LOOK_BeginColours has to come before the first LOOK_SetColours, because with a width of zero
 * every cell is refused.
 */
#include "store/look.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

const uint8_t kLookStandardColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

namespace {

// A layer cell holds kSet | foreground << 8 | background; 0 is a cell never given colours.
constexpr uint32_t kSet = 0x10000;

struct Look {
    int font_height = 0;
    int glyphs = 0;
    // Glyphs are packed at the font's actual height, not at the maximum, so glyph 65 of a 16-line
    // font starts at byte 1040.
    uint8_t font[kLookMaxGlyphs * kLookMaxFontHeight] = {};
    bool has_palette = false;
    uint8_t palette[16][3] = {};
    bool bright = false;
    int32_t layer_columns = 0;
    std::vector<uint32_t> layer;
    // Indexed by entry; entry_of is the reverse map. The two must be filled and cleared together.
    std::vector<uint32_t> colours;
    std::unordered_map<uint32_t, uint8_t> entry_of;
    uint32_t recent[2] = {};
    size_t recent_entry[2] = {};
};

uint8_t LookUp(uint32_t rgb);

Look& TheLook() {
    static Look look;
    return look;
}

int Square(int v) {
    return v * v;
}

// Squared distance over the three channels, at most 3 * 255 * 255 = 195075, so an int holds it
// easily.
int Distance(uint32_t a, uint32_t b) {
    return Square(int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF)) +
           Square(int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF)) + Square(int(a & 0xFF) - int(b & 0xFF));
}

uint8_t Entry(uint32_t rgb) {
    Look& look = TheLook();
    rgb &= 0xFFFFFF;
    // Runs of one colour are the rule: the last two answers are kept.
    if (!look.colours.empty()) {
        if (rgb == look.recent[0] && look.recent_entry[0] < look.colours.size() &&
            look.colours[look.recent_entry[0]] == rgb) {
            return uint8_t(look.recent_entry[0]);
        }
        if (rgb == look.recent[1] && look.recent_entry[1] < look.colours.size() &&
            look.colours[look.recent_entry[1]] == rgb) {
            return uint8_t(look.recent_entry[1]);
        }
    }
    const uint8_t entry = LookUp(rgb);
    look.recent[1] = look.recent[0];
    look.recent_entry[1] = look.recent_entry[0];
    look.recent[0] = rgb;
    look.recent_entry[0] = entry;
    return entry;
}

uint8_t LookUp(uint32_t rgb) {
    Look& look = TheLook();
    if (auto found = look.entry_of.find(rgb); found != look.entry_of.end()) return found->second;
    if (int(look.colours.size()) < kLookTrueColours) {
        const uint8_t entry = uint8_t(look.colours.size());
        look.colours.push_back(rgb);
        look.entry_of.emplace(rgb, entry);
        return entry;
    }
    // The palette is full: the nearest of its colours stands in.
    int best = 0;
    // The comparison is strict, so the lowest entry wins a tie. The result is not added to
    // entry_of, which holds exact matches only.
    for (int i = 1; i < kLookTrueColours; ++i) {
        if (Distance(look.colours[size_t(i)], rgb) < Distance(look.colours[size_t(best)], rgb)) {
            best = i;
        }
    }
    return uint8_t(best);
}

}  // namespace

void LOOK_Reset() {
    Look& look = TheLook();
    // Zero height makes LOOK_Glyph return nullptr, so the old font bytes can stay where they are;
    // the palette bytes are likewise hidden by their flag.
    look.font_height = look.glyphs = 0;
    look.has_palette = look.bright = false;
    look.layer_columns = 0;
    look.layer.clear();
    look.colours.clear();
    look.entry_of.clear();
}

void LOOK_SetFont(const uint8_t* glyphs, int height, int count) {
    Look& look = TheLook();
    // These limits also bound the copy below: 32 lines of 512 glyphs exactly fill the font array.
    if (glyphs == nullptr || height < 1 || height > kLookMaxFontHeight ||
        (count != 256 && count != kLookMaxGlyphs)) {
        return;
    }
    std::memcpy(look.font, glyphs, size_t(height) * size_t(count));
    look.font_height = height;
    look.glyphs = count;
}

void LOOK_SetPalette(const uint8_t* rgb) {
    Look& look = TheLook();
    if (rgb == nullptr) return;
    for (int i = 0; i < 16; ++i) {
        // Staying within 0-63 lets NearestOf widen a value to 8 bits without spilling into the
        // next channel.
        for (int k = 0; k < 3; ++k) look.palette[i][k] = uint8_t(rgb[i * 3 + k] & 0x3F);
    }
    look.has_palette = true;
}

void LOOK_SetBrightBackgrounds(bool on) {
    TheLook().bright = on;
}

int LOOK_FontHeight() {
    return TheLook().font_height;
}

int LOOK_GlyphCount() {
    return TheLook().glyphs;
}

const uint8_t* LOOK_Glyph(int g) {
    const Look& look = TheLook();
    if (look.font_height == 0 || g < 0 || g >= look.glyphs) return nullptr;
    return look.font + size_t(g) * size_t(look.font_height);
}

// Works through LOOK_Glyph, so glyphs the font lacks, or a missing font, leave their cells blank
// from the initial clearing.
void LOOK_Font16(int first, uint8_t* out) {
    const int height = LOOK_FontHeight();
    std::memset(out, 0, 256 * 16);
    for (int g = 0; g < 256; ++g) {
        const uint8_t* glyph = LOOK_Glyph(first + g);
        if (glyph == nullptr) continue;
        uint8_t* to = out + g * 16;
        if (height <= 8) {
            for (int s = 0; s < 2 * height; ++s) to[s] = glyph[s / 2];
        } else {
            std::memcpy(to, glyph, size_t(std::min(height, 16)));
        }
    }
}

void LOOK_Font8(int first, uint8_t* out) {
    const int height = std::min(LOOK_FontHeight(), 8);
    std::memset(out, 0, 256 * 8);
    for (int g = 0; g < 256; ++g) {
        const uint8_t* glyph = LOOK_Glyph(first + g);
        if (glyph != nullptr) std::memcpy(out + g * 8, glyph, size_t(height));
    }
}

bool LOOK_HasPalette() {
    return TheLook().has_palette;
}

bool LOOK_BrightBackgrounds() {
    return TheLook().bright;
}

const uint8_t* LOOK_TextColours() {
    const Look& look = TheLook();
    return look.has_palette ? &look.palette[0][0] : &kLookStandardColours[0][0];
}

static uint8_t NearestOf(const uint8_t* colours, uint32_t rgb, int count);

uint8_t LOOK_NearestText(uint32_t rgb, bool dark_only) {
    // The last answer for each kind, while the text colours stay the same.
    static uint32_t last_rgb[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    static uint8_t last_answer[2] = {};
    // A full copy of the 48 colour bytes, since LOOK_SetPalette rewrites the palette in place and
    // an unchanged pointer would not reveal new colours.
    static uint8_t last_colours[2][48] = {};
    const uint8_t* colours = LOOK_TextColours();
    const int kind = dark_only ? 1 : 0;
    if (last_rgb[kind] == rgb && std::memcmp(last_colours[kind], colours, 48) == 0) {
        return last_answer[kind];
    }
    const uint8_t answer = NearestOf(colours, rgb, dark_only ? 8 : 16);
    last_rgb[kind] = rgb;
    last_answer[kind] = answer;
    std::memcpy(last_colours[kind], colours, 48);
    return answer;
}

static uint8_t NearestOf(const uint8_t* colours, uint32_t rgb, int count) {
    const bool dark_only = count == 8;
    int best = 0, best_distance = 1 << 30;
    for (int i = 0; i < (dark_only ? 8 : 16); ++i) {
        // Widens 6 bits to 8 by repeating the top two bits at the bottom: 21 becomes 85, 42
        // becomes 170 and 63 becomes 255, so full intensity matches exactly.
        const uint32_t text = uint32_t((colours[i * 3] << 2 | colours[i * 3] >> 4) << 16 |
                                       (colours[i * 3 + 1] << 2 | colours[i * 3 + 1] >> 4) << 8 |
                                       (colours[i * 3 + 2] << 2 | colours[i * 3 + 2] >> 4));
        const int d = Distance(text, rgb);
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return uint8_t(best);
}

// Starts the colour layer afresh but leaves font, palette and background rule alone, so those may
// be set before or after it.
void LOOK_BeginColours(int32_t columns) {
    Look& look = TheLook();
    look.layer_columns = std::max<int32_t>(columns, 0);
    look.layer.clear();
    look.colours.clear();
    look.entry_of.clear();
}

void LOOK_SetColours(int32_t column, int32_t row, uint32_t foreground, uint32_t background) {
    Look& look = TheLook();
    // A column past the width must be refused here, or its index would land in the next row.
    if (column < 0 || row < 0 || column >= look.layer_columns) return;
    const size_t at = size_t(row) * size_t(look.layer_columns) + size_t(column);
    // Grows by a spare row beyond the cell, so filling a row left to right seldom resizes. With 80
    // columns, row 2 column 5 is index 165 and the layer grows to 246 cells.
    if (at >= look.layer.size()) look.layer.resize(at + 1 + size_t(look.layer_columns), 0);
    look.layer[at] = kSet | uint32_t(Entry(foreground)) << 8 | Entry(background);
}

bool LOOK_HasColours() {
    return !TheLook().colours.empty();
}

bool LOOK_CellColours(int32_t column, int32_t row, uint8_t* foreground, uint8_t* background) {
    const Look& look = TheLook();
    if (column < 0 || row < 0 || column >= look.layer_columns) return false;
    const size_t at = size_t(row) * size_t(look.layer_columns) + size_t(column);
    // Rows never reached lie past the end of the vector, while skipped cells inside it are 0; both
    // count as having no colours, and the outputs are left untouched.
    if (at >= look.layer.size() || look.layer[at] == 0) return false;
    *foreground = uint8_t(look.layer[at] >> 8);
    *background = uint8_t(look.layer[at]);
    return true;
}

int LOOK_TrueColourCount() {
    return int(TheLook().colours.size());
}

uint32_t LOOK_TrueColour(int entry) {
    const Look& look = TheLook();
    // An entry out of range gives 0, the same value as black, so callers should check against
    // LOOK_TrueColourCount.
    return entry >= 0 && entry < int(look.colours.size()) ? look.colours[size_t(entry)] : 0;
}
