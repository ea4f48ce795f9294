// iCE Draw: a 12-byte header (04h "1.4", then x1, y1, x2, y2 as 16-bit numbers; the width is
// x2 - x1 + 1), cells as character and attribute where the pair 01h 00h starts a run (a
// 16-bit count, then the cell to repeat), and at the end an 8 x 16 font of 256 glyphs and a
// 48-byte palette. Backgrounds are bright (iCE colours).
#include <algorithm>
#include <cstdint>

#include "decode/canvas.h"
#include "decode/scene.h"
#include "decode/scene_input.h"
#include "runtime/io.h"
#include "store/look.h"

namespace {

constexpr int kHeaderBytes = 12;
constexpr int kFontBytes = 4096;
constexpr int kPaletteBytes = 48;
constexpr long kTrailerBytes = kFontBytes + kPaletteBytes;

uint8_t Font[kFontBytes];

// The font and palette just before `end`; false when the file cannot give them.
bool ReadTrailer(const char* path, long end, uint8_t* palette) {
    const int handle = rt::open(path, rt::kOpenRead | rt::kOpenBinary);
    if (handle < 0) return false;
    const bool read = rt::lseek(handle, end - kTrailerBytes, rt::kSeekSet) == end - kTrailerBytes &&
                      rt::read(handle, Font, unsigned(kFontBytes)) == kFontBytes &&
                      rt::read(handle, palette, unsigned(kPaletteBytes)) == kPaletteBytes;
    rt::close(handle);
    return read;
}

}  // namespace

int32_t IDF_Load(const char* path) {
    LOOK_Reset();
    CV_Begin(kSceneColumns);
    PictureLength = -1;
    if (!SI_Open(path)) return -1;
    const long end = SI_Limit();
    SI_Close();
    const bool has_trailer = end >= kHeaderBytes + kTrailerBytes;
    if (!SI_Open(path, has_trailer ? end - kTrailerBytes : end)) return -1;
    uint8_t header[kHeaderBytes];
    if (!SI_Read(header, kHeaderBytes) || header[0] != 0x04) {
        SI_Close();
        return PictureLength;
    }
    const int32_t x1 = header[4] | header[5] << 8, x2 = header[8] | header[9] << 8;
    const int32_t width = x2 >= x1 ? x2 - x1 + 1 : kSceneColumns;
    CV_Resize(width);
    LOOK_SetBrightBackgrounds(true);
    int32_t at = 0;
    const int32_t cells = int32_t(std::min<int64_t>(int64_t(width) * kCanvasMaxRows, INT32_MAX));
    while (at < cells) {
        const int32_t character = SI_Next(), attribute = SI_Next();
        if (character < 0 || attribute < 0) break;
        int32_t count = 1;
        uint8_t cell[2] = {uint8_t(character), uint8_t(attribute)};
        if (character == 1 && attribute == 0) {
            uint8_t run[4];
            if (!SI_Read(run, 4)) break;
            count = run[0] | run[1] << 8;
            cell[0] = run[2];
            cell[1] = run[3];
        }
        for (; count > 0 && at < cells; --count, ++at) {
            CV_Put(at % width, at / width, cell[0], cell[1]);
        }
    }
    SI_Close();
    uint8_t palette[kPaletteBytes];
    if (has_trailer && ReadTrailer(path, end, palette)) {
        LOOK_SetFont(Font, 16, 256);
        LOOK_SetPalette(palette);
    }
    PictureLength = CV_RowsDrawn() - 1;
    return PictureLength;
}
