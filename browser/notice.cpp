#include "browser/notice.h"

#include <algorithm>
#include <cstring>

#include "browser/screen.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "textview/input.h"

namespace {

constexpr uint8_t kNoticeAttribute = 0x70;  // as the stored message boxes
constexpr int kNoticeRoom = kScreenColumns - 6;

}  // namespace

void DIR_DrawNotice(const char* text) {
    const int length = std::min<int>(int(std::strlen(text)), kNoticeRoom);
    const int width = std::max(length + 4, kMessageBoxColumns);
    const int left = (kScreenColumns - width) / 2;
    for (int row = 0; row < kMessageBoxRows; ++row) {
        for (int column = 0; column < width; ++column) {
            uint8_t ch = ' ';
            const bool edge_row = row == 0 || row == kMessageBoxRows - 1;
            const bool edge_column = column == 0 || column == width - 1;
            if (edge_row && edge_column) {
                ch = row == 0 ? (column == 0 ? 0xDA : 0xBF) : (column == 0 ? 0xC0 : 0xD9);
            } else if (edge_row) {
                ch = 0xC4;
            } else if (edge_column) {
                ch = 0xB3;
            } else {
                const int at = column - (width - length) / 2;
                if (at >= 0 && at < length) ch = uint8_t(text[at]);
            }
            DIR_PutCell(left + column, kMessageBoxTop + row, ch, kNoticeAttribute);
        }
    }
}

void DIR_ShowNotice(const char* text) {
    MOUSE_Hide();
    DIR_DrawNotice(text);
    IN_WaitInput();
    DIR_DrawScreen();
}

bool DIR_InPack() {
    return pc::Current().dos().drives().InPack(".");
}
