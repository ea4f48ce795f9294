// XBin: "XBIN" and 1Ah, the width and height (16-bit), the font height (1-32) and a flag
// byte; then a 48-byte palette, a font of 256 or 512 glyphs, and the cells, raw or in runs.
#include <algorithm>
#include <cstring>

#include "decode/canvas.h"
#include "decode/scene.h"
#include "decode/scene_input.h"
#include "store/look.h"

namespace {

constexpr uint8_t kSignature[5] = {'X', 'B', 'I', 'N', 0x1A};
constexpr int kHeaderBytes = 11;
constexpr uint8_t kHasPalette = 0x01, kHasFont = 0x02, kCompressed = 0x04, kNonBlink = 0x08,
                  kFiveTwelve = 0x10;
// A run's byte: the kind in bits 6-7, the count less one in bits 0-5.
constexpr uint8_t kRawRun = 0, kCharacterRun = 1, kAttributeRun = 2, kCellRun = 3;

uint8_t FontBytes[kLookMaxGlyphs * kLookMaxFontHeight];

// The cells in order, row after row, `width` a row; the stream may end at any point.
void ReadRaw(int32_t width, int32_t cells) {
    for (int32_t at = 0; at < cells; ++at) {
        uint8_t cell[2];
        if (!SI_Read(cell, 2)) return;
        CV_Put(at % width, at / width, cell[0], cell[1]);
    }
}

// Runs may go on past the end of a row: the cells are one stream.
void ReadRuns(int32_t width, int32_t cells) {
    int32_t at = 0;
    while (at < cells) {
        const int32_t head = SI_Next();
        if (head < 0) return;
        const int kind = head >> 6, count = (head & 0x3F) + 1;
        int32_t character = 0, attribute = 0;
        if (kind == kCharacterRun || kind == kCellRun) character = SI_Next();
        if (kind == kAttributeRun || kind == kCellRun) attribute = SI_Next();
        if (character < 0 || attribute < 0) return;
        for (int i = 0; i < count && at < cells; ++i, ++at) {
            if (kind == kRawRun || kind == kAttributeRun) character = SI_Next();
            if (kind == kRawRun || kind == kCharacterRun) attribute = SI_Next();
            if (character < 0 || attribute < 0) return;
            CV_Put(at % width, at / width, uint8_t(character), uint8_t(attribute));
        }
    }
}

}  // namespace

int32_t XBIN_Load(const char* path) {
    LOOK_Reset();
    CV_Begin(kSceneColumns);
    PictureLength = -1;
    if (!SI_Open(path)) return -1;
    uint8_t header[kHeaderBytes];
    if (!SI_Read(header, kHeaderBytes) || std::memcmp(header, kSignature, 5) != 0) {
        SI_Close();
        return PictureLength;
    }
    const int32_t width = header[5] | header[6] << 8;
    const int32_t height = header[7] | header[8] << 8;
    const uint8_t flags = header[10];
    const int font_height = header[9] == 0 ? 16 : header[9];
    if (width == 0 || height == 0 || font_height > kLookMaxFontHeight) {
        SI_Close();
        return PictureLength;
    }
    CV_Resize(width);
    if (flags & kHasPalette) {
        uint8_t palette[48];
        if (!SI_Read(palette, sizeof palette)) {
            SI_Close();
            return PictureLength;
        }
        LOOK_SetPalette(palette);
    }
    if (flags & kHasFont) {
        const int glyphs = (flags & kFiveTwelve) ? kLookMaxGlyphs : 256;
        if (!SI_Read(FontBytes, long(glyphs) * font_height)) {
            SI_Close();
            return PictureLength;
        }
        LOOK_SetFont(FontBytes, font_height, glyphs);
    }
    LOOK_SetBrightBackgrounds((flags & kNonBlink) != 0);
    // Only the cells of the stored columns and rows are kept; the stream is read through.
    const int32_t cells = width * std::min<int32_t>(height, kCanvasMaxRows);
    if (flags & kCompressed) {
        ReadRuns(width, cells);
    } else {
        ReadRaw(width, cells);
    }
    SI_Close();
    PictureLength = std::min<int32_t>(height, LineLimit) - 1;
    return PictureLength;
}
