// TundraDraw: 18h "TUNDRA24", then a stream of characters in the current colours, 80 to a
// row, and commands: 1 and two 32-bit big-endian numbers (row, column) moves the cursor;
// 2 c and a colour sets the foreground, 4 c and a colour the background, 6 c and two colours
// both, each then writing character c. A colour is 32 bits big-endian, 00RRGGBBh.
//
// The store keeps the nearest of the 16 text colours (bright backgrounds: the picture is
// shown with iCE colours); the look's colour layer keeps the exact ones.
#include "decode/canvas.h"
#include "decode/scene.h"
#include "decode/scene_input.h"
#include "store/look.h"

namespace {

constexpr uint8_t kSignature[9] = {0x18, 'T', 'U', 'N', 'D', 'R', 'A', '2', '4'};
constexpr int32_t kPosition = 1, kForeground = 2, kBackground = 4, kBoth = 6;

uint32_t Foreground = 0xAAAAAA, Background = 0x000000;

bool Number(uint32_t& value) {
    uint8_t bytes[4];
    if (!SI_Read(bytes, 4)) return false;
    value =
        uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    return true;
}

void Write(int32_t character) {
    CV_Attribute =
        uint8_t(LOOK_NearestText(Background, false) << 4 | LOOK_NearestText(Foreground, false));
    LOOK_SetColours(CV_X, CV_Y, Foreground, Background);
    CV_Write(uint8_t(character));
}

}  // namespace

int32_t TND_Load(const char* path) {
    LOOK_Reset();
    CV_Begin(SCENE_SauceWidth(path, kSceneColumns));
    PictureLength = -1;
    if (!SI_Open(path)) return -1;
    uint8_t header[sizeof kSignature];
    bool ok = SI_Read(header, sizeof header);
    for (size_t i = 0; ok && i < sizeof kSignature; ++i) ok = header[i] == kSignature[i];
    if (!ok) {
        SI_Close();
        return PictureLength;
    }
    LOOK_SetBrightBackgrounds(true);
    LOOK_BeginColours(CV_Columns());
    Foreground = 0xAAAAAA;
    Background = 0x000000;
    while (!CV_Full()) {
        const int32_t c = SI_Next();
        if (c < 0) break;
        if (c == kPosition) {
            uint32_t row = 0, column = 0;
            if (!Number(row) || !Number(column)) break;
            CV_MoveTo(int32_t(column > 0x7FFFFFFF ? 0 : column),
                      int32_t(row > uint32_t(kCanvasMaxRows) ? kCanvasMaxRows : row));
            continue;
        }
        if (c == kForeground || c == kBackground || c == kBoth) {
            const int32_t character = SI_Next();
            if (character < 0) break;
            if ((c & kForeground) && !Number(Foreground)) break;
            if ((c & kBackground) && !Number(Background)) break;
            Write(character);
            continue;
        }
        Write(c);
    }
    CV_NoteStop(SI_Next);
    SI_Close();
    PictureLength = CV_RowsDrawn() - 1;
    return PictureLength;
}
