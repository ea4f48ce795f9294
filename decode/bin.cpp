#include "decode/bin.h"

#include <algorithm>
#include <cstring>

#include "browser/config.h"
#include "browser/sauce.h"
#include "decode/picture.h"
#include "startup/debug.h"
#include "startup/startup.h"
#include "store/line_store.h"
#include "store/reader.h"
#include "textview/textscreen.h"

namespace {

// The cells of a line record beyond the picture's own: never written, left as cleared.
constexpr int32_t kSpareBytes = 4;
// A page is sized for 8,000 cells of picture.
constexpr int32_t kCellsPerPage = 8000;
// The length goes back as a 16-bit number, so rows past this one are not read.
constexpr int32_t kMaxRows = 32767;

}  // namespace

int16_t BIN_Load(const char* path) {
    PictureLength = 0;
    LS_SelectPage(0);
    // Also what a FileType of 0 leaves behind: an empty picture the viewer can still show.
    PictureColumns = kBinPlainColumns;
    LinesPerPage = kBinPlainLinesPerPage;

    // Only the record's presence matters; its DataType is not consulted.
    bool has_budget = false;
    uint32_t budget = 0;
    if (DIR_ReadSauce(path) != 0) {
        const int32_t width = 2 * int32_t(SauceRecord.FileType);
        if (width == 0) return 0;
        PictureColumns = int16_t(width);
        LinesPerPage = int16_t(kCellsPerPage / width);
        has_budget = true;
        budget = SauceRecord.FileSize;
    }

    if (RD_Open(path) != 0) return -1;

    const int32_t row_bytes = 2 * int32_t(PictureColumns);
    const int32_t row_limit = std::min<int32_t>(LineLimit, kMaxRows);
    int32_t rows = 0;
    int32_t page = 0;
    int32_t position = 0;  // byte of the current page the next byte goes to
    int32_t in_row = 0;    // bytes of the row being filled
    uint32_t taken = 0;
    LS_SelectPage(0);  // again, now for the geometry just set
    uint8_t* cells = LS_Page();
    while (!RD_AtEnd && rows < row_limit && (!has_budget || taken < budget)) {
        const uint16_t c = RD_GetByte();
        if (c > 0xFF) break;
        ++taken;
        cells[position++] = uint8_t(c);
        if (++in_row < row_bytes) continue;
        in_row = 0;
        ++rows;
        position += kSpareBytes;
        if (rows % LinesPerPage == 0) {
            LS_SelectPage(++page);
            cells = LS_Page();
            position = 0;
        }
    }
    if (!RD_AtEnd && rows >= row_limit && (!has_budget || taken < budget) && RD_GetByte() <= 0xFF) {
        LS_MarkCut(rows);
        if (DebugMode)
            DBG_Log("Picture cut at line %ld: the line store holds no more\n", long(rows));
    }
    RD_Close();

    PictureLength = rows - 3;
    return int16_t(PictureLength);
}

int16_t BIN_View(char* path, int16_t action, size_t path_room) {
    LS_Clear();
    TXT_FineScroll(0);
    RD_AtEnd = 0;
    if (DebugMode) DBG_Log("BIN_View: Opening BIN file, %s...", path ? path : "");
    const int32_t length = BIN_Load(path);

    if (action == kBinActionBmp) {
        PIC_MakePicture(path, path_room, length);
        return 0;
    }
    // A changed VideoMode shows the same loaded picture again in the new mode.
    return PIC_Present(length, PictureSource::Bin);
}
