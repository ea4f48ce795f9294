/*
 * Places character cells into the pages of the line store for decoders that work in columns and
 * rows. CV_Begin sets the geometry and must come first; text then flows through CV_Text and
 * CV_Write to CV_Put, where cells are stored. The row counters kept there give the picture's
 * length once decoding stops.
 */
#include "decode/canvas.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kCellsPerPage = 8000;  // the page size BIN rows get

int16_t Columns = 80;
int32_t RowLimit = 0;
int32_t RowsDrawn = 0;
int32_t RowsWanted = 0;  // rows the file put cells on, kept or not
// -1 makes the next RowCells select its page afresh; clearing the store or setting the width
// resets it, so no stale page pointer is used.
int32_t CachedPage = -1;
uint8_t* PageBytes = nullptr;

// Needs y at 0 or above. At 80 columns a page has 100 lines of 164 bytes, so row 250 is page 2,
// byte 50 * 164 = 8200.
uint8_t* RowCells(int32_t y) {
    const int32_t page = y / LinesPerPage;
    if (page != CachedPage) {
        LS_SelectPage(page);
        PageBytes = LS_Page();
        CachedPage = page;
    }
    return PageBytes + (y % LinesPerPage) * (2 * int32_t(Columns) + 4);
}

}  // namespace

int32_t CV_X = 0, CV_Y = 0;
uint8_t CV_Attribute = 7;

void CV_Resize(int32_t columns) {
    Columns = int16_t(std::clamp<int32_t>(columns, 1, kCanvasMaxColumns));
    PictureColumns = Columns;
    LinesPerPage = int16_t(std::max<int32_t>(1, kCellsPerPage / Columns));
    CachedPage = -1;
    PageBytes = nullptr;
    RowLimit = std::min<int32_t>(LineLimit, kCanvasMaxRows);
}

void CV_Begin(int32_t columns) {
    Columns = int16_t(std::clamp<int32_t>(columns, 1, kCanvasMaxColumns));
    PictureColumns = Columns;
    LinesPerPage = int16_t(std::max<int32_t>(1, kCellsPerPage / Columns));
    LS_Clear();
    CachedPage = -1;
    PageBytes = nullptr;
    RowLimit = std::min<int32_t>(LineLimit, kCanvasMaxRows);
    RowsDrawn = 0;
    RowsWanted = 0;
    CV_X = CV_Y = 0;
    CV_Attribute = 7;
}

int16_t CV_Columns() {
    return Columns;
}

void CV_Put(int32_t x, int32_t y, uint8_t character, uint8_t attribute) {
    if (x < 0 || y < 0 || x >= Columns) return;
    // Counted before the limit check, so a cut picture still tells how far down it reached.
    RowsWanted = std::max(RowsWanted, y + 1);
    if (y >= RowLimit) {
        // A cell past the store's last line: the picture is cut there, and says so.
        if (!PictureCut && RowLimit > 0) LS_MarkCut(RowLimit);
        return;
    }
    uint8_t* cells = RowCells(y);
    cells[2 * x] = character;
    cells[2 * x + 1] = attribute;
    RowsDrawn = std::max(RowsDrawn, y + 1);
}

void CV_Write(uint8_t character) {
    CV_Put(CV_X, CV_Y, character, CV_Attribute);
    if (++CV_X >= Columns) CV_NewLine();
}

void CV_MoveTo(int32_t x, int32_t y) {
    CV_X = std::clamp<int32_t>(x, 0, Columns - 1);
    // Row RowLimit itself is allowed, one past the last storable row: resting there is what makes
    // CV_Full true.
    CV_Y = std::clamp<int32_t>(y, 0, std::max<int32_t>(RowLimit, 0));
}

void CV_NewLine() {
    CV_X = 0;
    CV_Y = std::min<int32_t>(CV_Y + 1, std::max<int32_t>(RowLimit, 0));
}

bool CV_Full() {
    return CV_Y >= RowLimit;
}

void CV_ClearToLineEnd() {
    if (CV_Y >= RowLimit) return;  // blanks past the last line lose nothing
    for (int32_t x = CV_X; x < Columns; ++x) CV_Put(x, CV_Y, ' ', CV_Attribute);
}

void CV_ClearAll() {
    LS_Clear();
    CachedPage = -1;
    PageBytes = nullptr;
    RowsDrawn = 0;
    RowsWanted = 0;
    CV_X = CV_Y = 0;
}

int32_t CV_RowsDrawn() {
    return RowsDrawn;
}

int32_t CV_RowsWanted() {
    return RowsWanted;
}

void CV_Text(int32_t c) {
    switch (c) {
        case '\n':
            CV_NewLine();
            break;
        case '\r':
            CV_X = 0;
            break;
        case '\t':
            // Column 5 goes to 8 and 8 to 16; from 76 in an 80-column picture the stop at 80 is
            // held to 79.
            CV_MoveTo((CV_X + 8) & ~7, CV_Y);
            break;
        default:
            CV_Write(uint8_t(c));
            break;
    }
}

void CV_NoteStop(int32_t (*next_byte)()) {
    if (!CV_Full() || PictureCut || RowLimit <= 0) return;
    int32_t next;
    // This uses up input, so a decoder calls it before closing its file.
    do next = next_byte();
    while (next == '\r' || next == '\n');
    if (next >= 0 && next != kEndOfFileMark) LS_MarkCut(RowLimit);
}
