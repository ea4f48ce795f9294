/*
 * Turns a character and its attribute into palette entries for the top and bottom half of a cell,
 * and builds the palette those entries refer to. VGA_BuildPalette must run before cells are
 * coloured. For an ordinary picture it scans the store and gives each shade and attribute pair in
 * use its own blend entry; for a 24-bit picture it loads the exact colours, and mixes are then
 * matched to existing entries on demand. The palette, the blend index and the 24-bit tables are
 * shared state that describes one picture at a time.
 */
#include "graphics/vga_cells.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "store/line_store.h"
#include "store/look.h"

namespace {

constexpr uint8_t kLightShade = 176, kMediumShade = 177, kDarkShade = 178;
constexpr uint8_t kLowerHalfBlock = 220, kLeftHalfBlock = 221, kRightHalfBlock = 222;
constexpr uint8_t kUpperHalfBlock = 223;

// Every code starts as solid and the later lines overwrite the exceptions, so the first loop has
// to stay first.
constexpr std::array<int16_t, 256> BuildClasses() {
    std::array<int16_t, 256> classes{};
    for (auto& c : classes) c = kCellSolid;
    for (char c : {',', '-', '.', '_'}) classes[uint8_t(c)] = kCellLowerInk;
    for (char c : {'a', 'c', 'e', 'g', 'i', 'm', 'n', 'o', 'p', 'q', 'r', 's', 'u', 'v', 'w', 'x',
                   'y', 'z'}) {
        classes[uint8_t(c)] = kCellLowerInk;
    }
    classes[kLowerHalfBlock] = kCellLowerInk;
    classes[0] = classes[' '] = classes[255] = kCellBlank;
    classes[kLightShade] = classes[kMediumShade] = classes[kDarkShade] = kCellShade;
    classes[kUpperHalfBlock] = kCellUpperHalf;
    classes[kRightHalfBlock] = kCellRightHalf;
    classes[kLeftHalfBlock] = kCellLeftHalf;
    return classes;
}
constexpr std::array<int16_t, 256> kClasses = BuildClasses();

// The picture the palette was last built for.
struct BuiltFor {
    // Kept apart from the other fields so that a record of zeros cannot pass for a built picture.
    bool valid = false;
    uint32_t serial = 0;
    int16_t columns = 0;
    int16_t lines_per_page = 0;
    int32_t length = 0;
};

}  // namespace

uint8_t VGA_Palette[kPaletteEntries * 3];

// The 24-bit picture's entries: the look's entry e is VGA entry TrueEntry[e].
static bool TrueColours = false;
static uint8_t TrueEntry[kLookTrueColours];
// Mixes already matched, so that the search through the palette runs once for each pair of entries
// and shade.
static std::unordered_map<uint32_t, uint8_t> MixEntries;
// 0 can mean "not built" because blends are numbered from 16.
uint8_t VGA_BlendIndex[3][256];

static BuiltFor LastBuilt;

int16_t VGA_CellClass(uint8_t character) {
    return kClasses[character];
}

// The low four bits are the foreground and the high four the background, and both serve directly
// as entries 0-15: attribute 0x1E with character 220 gives top 1 and bottom 14. Shades and half
// blocks need their blend built beforehand.
CellColours VGA_CellColours(uint8_t character, uint8_t attribute) {
    const uint8_t fg = attribute & 0x0F;
    const uint8_t bg = attribute >> 4;
    switch (kClasses[character]) {
        case kCellLowerInk:
            return {bg, fg};
        case kCellBlank:
            return {bg, bg};
        case kCellShade: {
            const uint8_t blend = VGA_Blend(attribute, character);
            return {blend, blend};
        }
        case kCellUpperHalf:
            return {fg, bg};
        case kCellRightHalf:
        case kCellLeftHalf: {
            const uint8_t blend = VGA_Blend(attribute, kMediumShade);
            return {blend, blend};
        }
        default:
            return {fg, fg};
    }
}

// Shade k is (k - 175) quarters foreground and (179 - k) quarters background.
static void MixBlend(int entry, uint8_t shade, uint8_t attribute) {
    // The weights add up to 4: 176 is 1 and 3, 177 is 2 and 2, 178 is 3 and 1. With 178, a
    // foreground of 42 over 0 gives 126 / 4 = 31. The text colours must already be in the palette.
    const int wf = shade - 175, wb = 179 - shade;
    const uint8_t* f = &VGA_Palette[(attribute & 0x0F) * 3];
    const uint8_t* b = &VGA_Palette[(attribute >> 4) * 3];
    for (int c = 0; c < 3; ++c) VGA_Palette[entry * 3 + c] = uint8_t((wf * f[c] + wb * b[c]) / 4);
}

// Turning TrueColours off sends cells back to their attribute colours; the palette and the blend
// index keep their contents until the next build.
void VGA_ForgetPalette() {
    LastBuilt = BuiltFor{};
    TrueColours = false;
}

static int Square(int v) {
    return v * v;
}

// The entry among 0-254 nearest to a 6-bit colour.
static uint8_t NearestEntry(const int rgb[3]) {
    // The starting distance is above the largest possible one, 3 x 63 x 63 = 11907. Only a smaller
    // distance replaces the best, so the lowest entry wins a tie.
    int best = 0, best_distance = 1 << 30;
    for (int e = 0; e <= kLastBlendEntry; ++e) {
        const int d = Square(VGA_Palette[e * 3] - rgb[0]) +
                      Square(VGA_Palette[e * 3 + 1] - rgb[1]) +
                      Square(VGA_Palette[e * 3 + 2] - rgb[2]);
        if (d < best_distance) {
            best_distance = d;
            best = e;
        }
    }
    return uint8_t(best);
}

static void BuildTrueColours() {
    TrueColours = true;
    // The cached mixes are keyed by entry number, and the same numbers are about to get other
    // colours.
    MixEntries.clear();
    const int count = LOOK_TrueColourCount();
    const int direct = std::min(count, kLastBlendEntry - kFirstBlendEntry + 1);
    for (int e = 0; e < direct; ++e) {
        const uint32_t rgb = LOOK_TrueColour(e);
        const int entry = kFirstBlendEntry + e;
        // Keeps the upper six bits of each 8-bit part: 0xFF8040 becomes 63, 32, 16.
        VGA_Palette[entry * 3] = uint8_t(rgb >> 18 & 0x3F);
        VGA_Palette[entry * 3 + 1] = uint8_t(rgb >> 10 & 0x3F);
        VGA_Palette[entry * 3 + 2] = uint8_t(rgb >> 2 & 0x3F);
        TrueEntry[e] = uint8_t(entry);
    }
    // Runs after the first loop because the search needs the exact colours in place. With 300
    // colours, the first 239 have entries of their own and the other 61 share the nearest.
    for (int e = direct; e < count; ++e) {
        const uint32_t rgb = LOOK_TrueColour(e);
        const int six[3] = {int(rgb >> 18 & 0x3F), int(rgb >> 10 & 0x3F), int(rgb >> 2 & 0x3F)};
        TrueEntry[e] = NearestEntry(six);
    }
}

// Gives the two plain colours without any blending, which is what the true half cells of the wide
// mode need.
void VGA_CellInks(int32_t x, int32_t line, uint8_t attribute, uint8_t* fg, uint8_t* bg) {
    uint8_t f = 0, b = 0;
    if (TrueColours && LOOK_CellColours(x, line, &f, &b)) {
        *fg = TrueEntry[f];
        *bg = TrueEntry[b];
        return;
    }
    *fg = attribute & 0x0F;
    *bg = attribute >> 4;
}

// Shade k of two entries: (k - 175) quarters the first, the nearest entry to the mix.
static uint8_t MixEntry(uint8_t fg, uint8_t bg, uint8_t shade) {
    // Each part has eight bits of its own, so different mixes cannot share a key: entries 20 and
    // 16 with shade 177 give 0x1410B1.
    const uint32_t key = uint32_t(fg) << 16 | uint32_t(bg) << 8 | shade;
    if (auto found = MixEntries.find(key); found != MixEntries.end()) return found->second;
    const int wf = shade - 175, wb = 179 - shade;
    int mix[3];
    for (int c = 0; c < 3; ++c)
        mix[c] = (wf * VGA_Palette[fg * 3 + c] + wb * VGA_Palette[bg * 3 + c]) / 4;
    // A mix takes an existing entry and adds none, so drawing leaves the palette as it was built.
    const uint8_t entry = NearestEntry(mix);
    MixEntries.emplace(key, entry);
    return entry;
}

// The cases mirror those of VGA_CellColours, with MixEntry in place of VGA_Blend; a change to how
// a class looks belongs in both.
CellColours VGA_CellColoursAt(int32_t x, int32_t line, uint8_t character, uint8_t attribute) {
    uint8_t f = 0, b = 0;
    if (!TrueColours || !LOOK_CellColours(x, line, &f, &b)) {
        return VGA_CellColours(character, attribute);
    }
    const uint8_t fg = TrueEntry[f], bg = TrueEntry[b];
    switch (kClasses[character]) {
        case kCellLowerInk:
            return {bg, fg};
        case kCellBlank:
            return {bg, bg};
        case kCellShade: {
            const uint8_t mix = MixEntry(fg, bg, character);
            return {mix, mix};
        }
        case kCellUpperHalf:
            return {fg, bg};
        case kCellRightHalf:
        case kCellLeftHalf: {
            const uint8_t mix = MixEntry(fg, bg, kMediumShade);
            return {mix, mix};
        }
        default:
            return {fg, fg};
    }
}

// The serial tells a newly loaded picture from the last one even when columns, page length and
// line count agree.
int16_t VGA_BuildPalette(int32_t n) {
    const BuiltFor picture{true, LS_PictureSerial(), PictureColumns, LinesPerPage, n};
    if (LastBuilt.valid && LastBuilt.serial == picture.serial &&
        LastBuilt.columns == picture.columns &&
        LastBuilt.lines_per_page == picture.lines_per_page && LastBuilt.length == picture.length) {
        return 0;
    }
    // Cleared before any work, so a build that gives up halfway is not taken for a finished one on
    // the next call.
    LastBuilt.valid = false;
    std::memset(VGA_BlendIndex, 0, sizeof VGA_BlendIndex);
    std::memset(VGA_Palette, 0, sizeof VGA_Palette);
    // The 16 text colours: the picture's own, or the card's.
    std::memcpy(VGA_Palette, LOOK_TextColours(), 16 * 3);
    TrueColours = false;
    // No blends are handed out on this path, so a 24-bit picture is not refused for having too
    // many colours.
    if (LOOK_HasColours()) {
        BuildTrueColours();
        LastBuilt = picture;
        return 0;
    }

    int next = kFirstBlendEntry;
    const int cells = PictureColumns + 2;
    for (int32_t line = 0; line < n; ++line) {
        const ScreenCell* record = LS_Line(line);
        if (record == nullptr) break;  // past what the store holds
        for (int x = 0; x < cells; ++x) {
            uint8_t k = record[x].character;
            // VGA_CellColours shows half blocks with the medium shade's blend, so they share its
            // slot.
            if (k == kLeftHalfBlock || k == kRightHalfBlock) k = kMediumShade;
            if (k < kLightShade || k > kDarkShade) continue;
            const uint8_t attribute = record[x].attribute;
            uint8_t& slot = VGA_BlendIndex[k - kLightShade][attribute];
            // This pair of shade and attribute already has its entry; only the first cell that
            // uses it takes a new one.
            if (slot != 0) continue;
            // Entries 16-254 hold 239 blends, so the 240th different one makes the build fail.
            if (next > kLastBlendEntry) return -1;  // entry 255 is never given out
            slot = uint8_t(next);
            MixBlend(next, k, attribute);
            ++next;
        }
    }
    // Recorded only now that the scan is complete.
    LastBuilt = picture;
    return 0;
}
