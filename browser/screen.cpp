/*
 * Paints the browser by storing character and attribute bytes straight into colour text memory.
 * DIR_RedrawAll sets the look and calls DIR_DrawScreen, which lays down the stored background,
 * then the list rows taken from FileList, TopIndex and CursorRow, then the video tag. Message
 * boxes and the prompt overwrite cells without saving them, so a later DIR_DrawScreen is what
 * brings the covered cells back.
 */
#include "browser/screen.h"

#include <cstddef>

#include "browser/browser.h"
#include "browser/filelist.h"
#include "runtime/far.h"
#include "startup/startup.h"
#include "textview/input.h"
#include "textview/textscreen.h"

namespace {

// A cell is two bytes, character first: column 3 of row 1 lies at 2 * (1 * 80 + 3) = 166, its
// attribute at 167.
const rt::far_ptr<uint8_t> kText(0xB800, 0);

void PutAttribute(int column, int row, uint8_t attr) {
    if (column < 0 || column >= kScreenColumns || row < 0 || row >= kScreenRows) return;
    kText[2 * (row * kScreenColumns + column) + 1] = attr;
}

// One field of an entry: printable ASCII as itself, anything else as character 0, which
// shows blank. The field ends at its first NUL: what an earlier, longer text left behind
// it is never shown.
void PutField(int column, int row, const char* field, int cells, int room) {
    bool ended = false;
    for (int i = 0; i < cells; ++i) {
        // Room is tested before the byte is read, so a field that fills its array without a NUL is
        // not read past its end. The loop still runs on to write blanks that wipe an older, longer
        // text.
        if (i >= room || field[i] == '\0') ended = true;
        const uint8_t ch = ended ? 0 : uint8_t(field[i]);
        DIR_PutCell(column + i, row, ch >= 0x20 && ch <= 0x7E ? ch : 0, kEntryAttribute);
    }
}

}  // namespace

void DIR_PutCell(int column, int row, uint8_t ch, uint8_t attr) {
    if (column < 0 || column >= kScreenColumns || row < 0 || row >= kScreenRows) return;
    const long at = 2 * (row * kScreenColumns + column);
    kText[at] = ch;
    kText[at + 1] = attr;
}

// Text is cut at the right edge, not wrapped, and characters left of column 0 are consumed unseen:
// "abcd" at column -2 shows "cd".
void DIR_PutText(int column, int row, const char* text) {
    for (; *text != '\0' && column < kScreenColumns; ++text, ++column) {
        if (column >= 0 && row >= 0 && row < kScreenRows) {
            kText[2 * (row * kScreenColumns + column)] = uint8_t(*text);
        }
    }
}

void DIR_DrawRows(int16_t top, int16_t cursor_row) {
    if (FileList == nullptr) return;
    for (int k = 0; k < kListRows; ++k) {
        const int index = top + k;
        // A window row with no entry keeps the cells it had, so after the list shrinks the
        // background must be redrawn first.
        if (index < 0 || index >= FileListCount || index >= kFileListSize) continue;
        const FileEntry& entry = FileList[index];
        const int row = kListTopRow + k;
        if (entry.tag != 0xFF) {
            DIR_PutCell(kTagColumn, row, kTagMark, kTagMarkAttribute);
        } else {
            kText[2 * (row * kScreenColumns + kTagColumn)] = ' ';
        }
        PutField(kNameColumn, row, entry.name, kNameCells, int(sizeof entry.name));
        PutField(kAuthorColumn, row, entry.author, kAuthorCells, int(sizeof entry.author));
        PutField(kDescriptionColumn, row, entry.description, kDescriptionCells,
                 int(sizeof entry.description));
    }
    // The highlight has to follow the fields, because PutField resets each cell's attribute. A
    // cursor row outside the window draws the rows with no highlight.
    if (cursor_row < 0 || cursor_row >= kListRows) return;
    const int row = kListTopRow + cursor_row;
    struct Range {
        int column, cells;
    };
    for (Range r : {Range{kNameColumn, kNameCells}, Range{kAuthorColumn, kAuthorCells},
                    Range{kDescriptionColumn, kDescriptionCells}}) {
        for (int i = 0; i < r.cells; ++i) PutAttribute(r.column + i, row, kHighlightAttribute);
    }
}

void DIR_DrawVideoTag() {
    if (VideoMode < 0 || VideoMode >= kVideoModeCount) return;
    const char* tag = VideoModeTags[VideoMode];
    for (int i = 0; i < kVideoTagCells && tag[i] != '\0'; ++i) {
        DIR_PutCell(kVideoTagColumn + i, kVideoTagRow, uint8_t(tag[i]), kVideoTagAttribute);
    }
}

void DIR_DrawScreen() {
    MOUSE_Hide();
    TXT_WaitRetrace();
    // The background covers the whole screen, including a fixed "[25Ln]" tag, so rows and the
    // current tag must come after it.
    for (std::size_t i = 0; i < BrowserBackground.size(); ++i) {
        kText[long(i)] = BrowserBackground[i];
    }
    TXT_SetCursor(CursorShape::Hidden);
    DIR_DrawRows(TopIndex, CursorRow);
    DIR_DrawVideoTag();
    MOUSE_Show();
}

void DIR_RedrawAll() {
    TXT_BrowserLook();
    if (MousePresent) MOUSE_Show();
    DIR_DrawScreen();
}

void DIR_DrawBox(const MessageBoxImage& box) {
    for (int row = 0; row < kMessageBoxRows; ++row) {
        for (int column = 0; column < kMessageBoxColumns; ++column) {
            const std::size_t at = std::size_t(2 * (row * kMessageBoxColumns + column));
            DIR_PutCell(kMessageBoxLeft + column, kMessageBoxTop + row, box[at], box[at + 1]);
        }
    }
}

void DIR_DrawPrompt() {
    for (int column = 0; column < kScreenColumns; ++column) {
        DIR_PutCell(column, kPromptRow, MaskPromptImage[std::size_t(2 * column)],
                    MaskPromptImage[std::size_t(2 * column + 1)]);
    }
}
