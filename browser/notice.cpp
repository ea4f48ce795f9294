/*
 * Wraps a message into a few short lines, paints them in a framed box cell by cell, and waits for
 * input. DIR_NoticeF formats and hands on to DIR_Notice, which logs, draws and waits;
 * DIR_ShowNotice adds the redraw. DIR_Ask draws for itself, so a question skips the log. Nothing
 * under the box is saved: callers of the other routines must redraw the screen.
 */
#include "browser/notice.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "browser/config.h"
#include "browser/screen.h"
#include "data/browser_screen.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "startup/debug.h"
#include "textview/input.h"

namespace {

constexpr uint8_t kFull = 0xDB, kUpperHalf = 0xDF, kLowerHalf = 0xDC;
constexpr uint8_t kLight = 0x7F, kShade = 0x78, kText = 0x70;
constexpr int kLeft = (kScreenColumns - kNoticeColumns) / 2;
constexpr int kTop = kMessageBoxTop;

// The text's lines at the box's width: broken at the last blank that fits, else cut; a line
// end in the text starts a new line. Returns the number of lines (at most kNoticeLines; the
// rest of a longer text is not shown).
int WrapLines(const char* text, char lines[kNoticeLines][kNoticeTextColumns + 1]) {
    int count = 0;
    while (*text != '\0' && count < kNoticeLines) {
        while (*text == ' ') ++text;
        int length = 0;
        while (text[length] != '\0' && text[length] != '\n' && length < kNoticeTextColumns) {
            ++length;
        }
        // A word that crosses the edge moves down whole: if it starts at offset 55, the blank at
        // 54 makes take 54, and the next pass skips that blank. Sixty characters without a blank
        // are cut at 60.
        int take = length;
        if (text[length] != '\0' && text[length] != '\n' && text[length] != ' ') {
            int blank = length;
            while (blank > 0 && text[blank] != ' ') --blank;
            if (blank > 0) take = blank;
        }
        std::memcpy(lines[count], text, size_t(take));
        lines[count][take] = '\0';
        ++count;
        text += take;
        // Consumes just one line end, so two in a row leave an empty line in the box.
        if (*text == '\n') ++text;
    }
    return count;
}

}  // namespace

void DIR_DrawNotice(const char* text) {
    char lines[kNoticeLines][kNoticeTextColumns + 1] = {};
    const int count = WrapLines(text != nullptr ? text : "", lines);
    // Null or empty text still gets one blank text row, so the box is three to five rows high.
    const int rows = (count > 0 ? count : 1) + 2;
    const int last = kNoticeColumns - 1;
    MOUSE_Hide();
    for (int row = 0; row < rows; ++row) {
        const int y = kTop + row;
        for (int column = 0; column <= last; ++column) {
            const int x = kLeft + column;
            const bool edge = column == 0 || column == last;
            if (row == 0) {
                DIR_PutCell(x, y, edge ? kFull : kUpperHalf, column == last ? kShade : kLight);
            } else if (row == rows - 1) {
                DIR_PutCell(x, y, edge ? kFull : kLowerHalf, column == 0 ? kLight : kShade);
            } else if (edge) {
                DIR_PutCell(x, y, kFull, column == 0 ? kLight : kShade);
            } else {
                const char* line = lines[row - 1];
                // Text starts after the frame and one blank column; a full 60-character line
                // leaves one blank at the right too.
                const int at = column - 2;
                const bool inside = at >= 0 && at < int(std::strlen(line));
                DIR_PutCell(x, y, inside ? uint8_t(line[at]) : uint8_t(' '), kText);
            }
        }
    }
    MOUSE_Show();
}

void DIR_Notice(const char* text) {
    // What the user is told goes into the debug log too, where it outlives the box.
    if (DebugMode) DBG_Log("DIR_Notice: %s", text != nullptr ? text : "");
    DIR_DrawNotice(text);
    IN_WaitInput();
}

void DIR_NoticeF(const char* format, ...) {
    // Holds 182 characters and the NUL; vsnprintf cuts longer text, in the log as well.
    char text[kNoticeLines * (kNoticeTextColumns + 1)];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DIR_Notice(text);
}

void DIR_ShowNotice(const char* text) {
    DIR_Notice(text);
    DIR_DrawScreen();
}

bool DIR_Ask(const char* question) {
    DIR_DrawNotice(question);
    const uint16_t key = IN_WaitInput();
    // The mask keeps the value within the range toupper accepts.
    return key != kLeftClick && std::toupper(key & 0xFF) == 'Y';
}

bool DIR_InPack() {
    return pc::Current().dos().drives().InPack(".");
}
