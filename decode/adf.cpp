// Artworx ADF: a version byte, a 64-colour EGA palette (192 bytes, 6 bits each), an 8 x 16
// font of 256 glyphs, then BIN cells 80 to a row. The text colours are the EGA palette's
// entries 0-5, 20, 7 and 56-63, as the EGA's own text mode picks them; backgrounds are
// bright (iCE colours).
#include "decode/canvas.h"
#include "decode/scene.h"
#include "decode/scene_input.h"
#include "store/look.h"

namespace {

constexpr int kPaletteBytes = 192;
constexpr int kFontBytes = 4096;
constexpr int32_t kColumns = 80;
constexpr uint8_t kTextEntries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

uint8_t Font[kFontBytes];

}  // namespace

int32_t ADF_Load(const char* path) {
    LOOK_Reset();
    CV_Begin(kColumns);
    PictureLength = -1;
    if (!SI_Open(path)) return -1;
    uint8_t version = 0, ega[kPaletteBytes];
    if (!SI_Read(&version, 1) || !SI_Read(ega, kPaletteBytes) || !SI_Read(Font, kFontBytes)) {
        SI_Close();
        return PictureLength;
    }
    uint8_t palette[48];
    for (int i = 0; i < 16; ++i) {
        for (int k = 0; k < 3; ++k) palette[i * 3 + k] = ega[kTextEntries[i] * 3 + k];
    }
    LOOK_SetPalette(palette);
    LOOK_SetFont(Font, 16, 256);
    LOOK_SetBrightBackgrounds(true);
    for (int32_t at = 0; !CV_Full(); ++at) {
        uint8_t cell[2];
        if (!SI_Read(cell, 2)) break;
        CV_Put(at % kColumns, at / kColumns, cell[0], cell[1]);
        CV_Y = at / kColumns;
    }
    // Any whole cell past the store's end is a cut.
    CV_NoteStop([] {
        uint8_t cell[2];
        return SI_Read(cell, 2) ? int32_t(0) : int32_t(-1);
    });
    SI_Close();
    PictureLength = CV_RowsDrawn() - 1;
    return PictureLength;
}
