/*
 * Paints the browser's text screen by writing character and attribute bytes straight into text
 * memory. A full redraw copies the stored background first, then lays the full-list note, the
 * visible FileList entries with the highlight, and the video-mode tag over it, so each step relies
 * on the ones before. The box and prompt drawers save nothing of what they cover; the old cells
 * come back only when they are redrawn.
 */
#include "browser/screen.h"

#include <cstddef>
#include <cstdio>

#include "browser/browser.h"
#include "browser/file_kind.h"
#include "browser/filelist.h"
#include "runtime/far.h"
#include "startup/startup.h"
#include "textview/input.h"
#include "textview/textscreen.h"

namespace {

// A cell is two bytes, character then attribute, so a cell starts at 2 * (80 * row + column):
// column 4 of row 1 has its character at byte 168 and its attribute at 169.
const rt::far_ptr<uint8_t> kText(0xB800, 0);
constexpr uint8_t kLongNameAttribute = 0x03;
// The note of a full list, on the blank row under the list window.
constexpr int kListNoteRow = 12, kListNoteColumn = 3, kListNoteCells = 60;
constexpr uint8_t kListNoteAttribute = 0x0E;

// Recolours a cell without touching its character, so the highlight can go over text already
// drawn.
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
        // The room test comes first so that a field filling its whole array without a NUL is not
        // read past its end.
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

// A negative start column cuts off the text's beginning instead of shifting it: from column -2,
// the third character lands in column 0.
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
        // Window rows without an entry are skipped, not blanked; in a full redraw the background
        // copied by DIR_DrawScreen has already blanked them.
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
        // No description: a long host name shows there, after a "~" and dimmer, so it is
        // never taken for one (and Alt-D never writes it).
        char long_name[kDescriptionCells];
        // Entries from FileCount on get no long name. The 30-byte buffer holds up to 29 characters
        // and the NUL, which fit the 29 cells after the tilde, columns 35 to 63.
        if (entry.description[0] == '\0' && index < FileCount &&
            DIR_LongName(entry.name, long_name, int(sizeof long_name))) {
            DIR_PutCell(kDescriptionColumn, row, '~', kLongNameAttribute);
            for (int i = 0; long_name[i] != '\0' && i + 1 < kDescriptionCells; ++i) {
                DIR_PutCell(kDescriptionColumn + 1 + i, row, uint8_t(long_name[i]),
                            kLongNameAttribute);
            }
        }
    }
    if (cursor_row < 0 || cursor_row >= kListRows) return;
    const int row = kListTopRow + cursor_row;
    struct Range {
        int column, cells;
    };
    // The highlight goes last because drawing the fields sets their attributes again, which also
    // clears an earlier highlight from a redrawn entry. Columns 16, 17 and 33, between the fields,
    // keep their own colours.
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
    // The copy overwrites the tag as well, since the background carries a fixed [25Ln];
    // DIR_DrawVideoTag has to run after it to show the current mode.
    for (std::size_t i = 0; i < BrowserBackground.size(); ++i) {
        kText[long(i)] = BrowserBackground[i];
    }
    // A full list says how many files there are, and how to see the others.
    if (FilesFound > FileCount) {
        char note[kListNoteCells + 1];
        // snprintf cuts the note to 60 characters, so it ends at column 62 at the latest and stays
        // clear of the bar frame in column 64.
        std::snprintf(note, sizeof note, "%ld files here, %d listed: Ins narrows the mask",
                      long(FilesFound), int(FileCount));
        for (int i = 0; note[i] != '\0'; ++i) {
            DIR_PutCell(kListNoteColumn + i, kListNoteRow, uint8_t(note[i]), kListNoteAttribute);
        }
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

// The box covers the list frame's bottom edge as well as the rows below it, so DIR_DrawRows alone
// cannot bring back what was there; DIR_DrawScreen can.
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
