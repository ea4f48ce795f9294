// PCBoard colour codes: text whose "@X" and two hex digits (background, foreground) set the
// attribute, "@CLS@" clears the picture, "@POS:n@" moves to column n (1 the first), and
// line feeds, carriage returns and tabs (every eighth column) act as on a terminal. Every
// other "@" is a character. 1Ah ends the picture.
#include <cstring>

#include "decode/canvas.h"
#include "decode/scene.h"
#include "decode/scene_input.h"
#include "store/look.h"

namespace {

constexpr int32_t kEndMark = 26;
constexpr int kLookahead = 8;  // "@POS:nn@" and "@CLS@" fit

// The bytes read ahead of the one being decoded.
uint8_t Ahead[kLookahead];
int AheadCount = 0;

int32_t Peek(int i) {
    while (AheadCount <= i) {
        const int32_t c = SI_Next();
        if (c < 0) return -1;
        Ahead[AheadCount++] = uint8_t(c);
    }
    return Ahead[i];
}

void Drop(int n) {
    std::memmove(Ahead, Ahead + n, size_t(AheadCount - n));
    AheadCount -= n;
}

int32_t Next() {
    const int32_t c = Peek(0);
    if (c >= 0) Drop(1);
    return c;
}

int Hex(int32_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Upper(int i, char letter) {
    const int32_t c = Peek(i);
    return c == letter || c == letter + ('a' - 'A');
}

// After an "@": true when a code was taken (its bytes dropped).
bool Code() {
    if (Upper(0, 'X') && Hex(Peek(1)) >= 0 && Hex(Peek(2)) >= 0) {
        CV_Attribute = uint8_t(Hex(Peek(1)) << 4 | Hex(Peek(2)));
        Drop(3);
        return true;
    }
    if (Upper(0, 'C') && Upper(1, 'L') && Upper(2, 'S') && Peek(3) == '@') {
        Drop(4);
        CV_ClearAll();
        return true;
    }
    if (Upper(0, 'P') && Upper(1, 'O') && Upper(2, 'S') && Peek(3) == ':') {
        int32_t column = 0;
        int i = 4;
        for (; i < kLookahead - 1 && Peek(i) >= '0' && Peek(i) <= '9'; ++i) {
            column = column * 10 + (Peek(i) - '0');
        }
        if (i > 4 && Peek(i) == '@') {
            Drop(i + 1);
            CV_MoveTo(column - 1, CV_Y);
            return true;
        }
    }
    return false;
}

}  // namespace

int32_t PCB_Load(const char* path) {
    LOOK_Reset();
    CV_Begin(SCENE_SauceWidth(path, kSceneColumns));
    PictureLength = -1;
    if (!SI_Open(path)) return -1;
    AheadCount = 0;
    while (!CV_Full()) {
        const int32_t c = Next();
        if (c < 0 || c == kEndMark) break;
        if (c == '@' && Code()) continue;
        CV_Text(c);
    }
    CV_NoteStop(Next);
    SI_Close();
    PictureLength = CV_RowsDrawn() - 1;
    return PictureLength;
}
