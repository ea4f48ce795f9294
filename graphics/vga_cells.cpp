#include "graphics/vga_cells.h"

#include <array>
#include <cstring>

#include "store/line_store.h"
#include "store/look.h"

namespace {

constexpr uint8_t kLightShade = 176, kMediumShade = 177, kDarkShade = 178;
constexpr uint8_t kLowerHalfBlock = 220, kLeftHalfBlock = 221, kRightHalfBlock = 222;
constexpr uint8_t kUpperHalfBlock = 223;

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
    bool valid = false;
    uint32_t serial = 0;
    int16_t columns = 0;
    int16_t lines_per_page = 0;
    int32_t length = 0;
};

}  // namespace

uint8_t VGA_Palette[kPaletteEntries * 3];
uint8_t VGA_BlendIndex[3][256];

static BuiltFor LastBuilt;

int16_t VGA_CellClass(uint8_t character) {
    return kClasses[character];
}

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
    const int wf = shade - 175, wb = 179 - shade;
    const uint8_t* f = &VGA_Palette[(attribute & 0x0F) * 3];
    const uint8_t* b = &VGA_Palette[(attribute >> 4) * 3];
    for (int c = 0; c < 3; ++c) VGA_Palette[entry * 3 + c] = uint8_t((wf * f[c] + wb * b[c]) / 4);
}

void VGA_ForgetPalette() {
    LastBuilt = BuiltFor{};
}

int16_t VGA_BuildPalette(int32_t n) {
    const BuiltFor picture{true, LS_PictureSerial(), PictureColumns, LinesPerPage, n};
    if (LastBuilt.valid && LastBuilt.serial == picture.serial &&
        LastBuilt.columns == picture.columns &&
        LastBuilt.lines_per_page == picture.lines_per_page && LastBuilt.length == picture.length) {
        return 0;
    }
    LastBuilt.valid = false;
    std::memset(VGA_BlendIndex, 0, sizeof VGA_BlendIndex);
    std::memset(VGA_Palette, 0, sizeof VGA_Palette);
    // The 16 text colours: the picture's own, or the card's.
    std::memcpy(VGA_Palette, LOOK_TextColours(), 16 * 3);

    int next = kFirstBlendEntry;
    const int cells = PictureColumns + 2;
    for (int32_t line = 0; line < n; ++line) {
        const ScreenCell* record = LS_Line(line);
        if (record == nullptr) break;  // past what the store holds
        for (int x = 0; x < cells; ++x) {
            uint8_t k = record[x].character;
            if (k == kLeftHalfBlock || k == kRightHalfBlock) k = kMediumShade;
            if (k < kLightShade || k > kDarkShade) continue;
            const uint8_t attribute = record[x].attribute;
            uint8_t& slot = VGA_BlendIndex[k - kLightShade][attribute];
            if (slot != 0) continue;
            if (next > kLastBlendEntry) return -1;  // entry 255 is never given out
            slot = uint8_t(next);
            MixBlend(next, k, attribute);
            ++next;
        }
    }
    LastBuilt = picture;
    return 0;
}
