// Avatar (AVT/0): text with control codes. ^L clears the picture (attribute 3, the cursor
// home), ^Y c n repeats character c n times, and ^V starts a command: ^A a sets the
// attribute (bit 7 dropped), ^B turns blink on, ^C ^D ^E ^F move the cursor up, down, left
// and right, ^G clears to the end of the line, ^H r c moves to row r, column c (1 the
// first), ^Y n p... c repeats the n bytes p... c times. Line feeds, carriage returns and tabs
// act as on a terminal; 1Ah ends the picture.
#include "decode/canvas.h"
#include "decode/scene.h"
#include "decode/scene_input.h"
#include "store/look.h"

namespace {

constexpr int32_t kClear = 12, kCommand = 22, kRepeat = 25, kEndMark = 26;
constexpr int kPatternRoom = 256;

void Character(int32_t c) {
    CV_Text(c);
}

// A ^V command; false when the file ends inside it.
bool Command() {
    const int32_t code = SI_Next();
    switch (code) {
        case 1: {
            const int32_t a = SI_Next();
            if (a < 0) return false;
            CV_Attribute = uint8_t(a & 0x7F);
            return true;
        }
        case 2:
            CV_Attribute = uint8_t(CV_Attribute | 0x80);
            return true;
        case 3:
            CV_MoveTo(CV_X, CV_Y - 1);
            return true;
        case 4:
            CV_MoveTo(CV_X, CV_Y + 1);
            return true;
        case 5:
            CV_MoveTo(CV_X - 1, CV_Y);
            return true;
        case 6:
            CV_MoveTo(CV_X + 1, CV_Y);
            return true;
        case 7:
            CV_ClearToLineEnd();
            return true;
        case 8: {
            const int32_t row = SI_Next(), column = SI_Next();
            if (row < 0 || column < 0) return false;
            CV_MoveTo(column - 1, row - 1);
            return true;
        }
        case kRepeat: {
            const int32_t n = SI_Next();
            if (n < 0) return false;
            uint8_t pattern[kPatternRoom];
            if (!SI_Read(pattern, n)) return false;
            const int32_t times = SI_Next();
            if (times < 0) return false;
            for (int32_t t = 0; t < times; ++t) {
                for (int32_t i = 0; i < n; ++i) Character(pattern[i]);
            }
            return true;
        }
        default:
            return code >= 0;  // a command this reading does not know is skipped
    }
}

}  // namespace

int32_t AVT_Load(const char* path) {
    LOOK_Reset();
    CV_Begin(SCENE_SauceWidth(path, kSceneColumns));
    PictureLength = -1;
    if (!SI_Open(path)) return -1;
    while (!CV_Full()) {
        const int32_t c = SI_Next();
        if (c < 0 || c == kEndMark) break;
        if (c == kCommand) {
            if (!Command()) break;
        } else if (c == kRepeat) {
            const int32_t character = SI_Next(), count = SI_Next();
            if (character < 0 || count < 0) break;
            for (int32_t i = 0; i < count; ++i) Character(character);
        } else if (c == kClear) {
            CV_ClearAll();
            CV_Attribute = 3;
        } else {
            Character(c);
        }
    }
    CV_NoteStop(SI_Next);
    SI_Close();
    PictureLength = CV_RowsDrawn() - 1;
    return PictureLength;
}
