#include "decode/ansi.h"

#include <algorithm>
#include <cstring>

#include "browser/config.h"
#include "decode/escape.h"
#include "decode/picture.h"
#include "startup/debug.h"
#include "startup/startup.h"
#include "store/line_store.h"
#include "store/reader.h"
#include "textview/input.h"
#include "textview/textscreen.h"

namespace {

// ANSI colours 0-7 (black, red, green, yellow, blue, magenta, cyan, white) in the text
// attribute's own colour order.
// The cursor is 16-bit: columns pushed further right stay at the last one, and a store
// larger than that is used up to this row.
constexpr int32_t kMaxColumn = 32767;
constexpr int32_t kMaxRow = 32767;
constexpr int kMaxColourNumbers = 4;
constexpr uint16_t kTab = 9, kLineFeed = 10, kCarriageReturn = 13, kEndMark = 26, kEscape = 27;

}  // namespace

static int16_t CursorX = 0, CursorY = 0;
// Survives from one file to the next, so a picture can restore where an earlier one saved.
static int16_t SavedX = 0, SavedY = 0;
static int16_t Foreground = 7, Background = 0, Bold = 0;
static uint8_t Attribute = 7;

// Where the decoding call writes. RowLimit ends the decoding when the cursor reaches it;
// RowCells is cell 0 of the cursor row's record in the current page, null when that row
// cannot be stored.
static int32_t RowLimit = 0;
static int32_t Band = 0, Stride = 0;
static bool CanStore = false;
static int32_t WritePage = -1;
static uint8_t* PageBytes = nullptr;
static uint8_t* RowCells = nullptr;

static void ResetColours() {
    Foreground = 7;
    Background = 0;
    Bold = 0;
    Attribute = 7;
}

static void SetRow(int32_t row) {
    CursorY = int16_t(std::clamp<int32_t>(row, 0, RowLimit));
    if (!CanStore || CursorY >= RowLimit) {
        RowCells = nullptr;
        return;
    }
    const int32_t page = CursorY / LinesPerPage;
    if (page != WritePage) {
        LS_SelectPage(page);
        PageBytes = LS_Page();
        WritePage = page;
    }
    RowCells = PageBytes + (CursorY % LinesPerPage) * Stride * 2;
}

static void SetColumn(int32_t column) {
    CursorX = int16_t(std::clamp<int32_t>(column, 0, kMaxColumn));
}

static void PutCharacter(uint8_t c) {
    const int32_t cell = Band + CursorX;
    if (RowCells != nullptr && cell < Stride) {
        RowCells[2 * cell] = c;
        RowCells[2 * cell + 1] = Attribute;
    }
    const int32_t next = int32_t(CursorX) + 1;
    if (next >= kAnsiBandColumns) {
        CursorX = 0;
        SetRow(int32_t(CursorY) + 1);
    } else {
        CursorX = int16_t(next);
    }
}

static void ApplyColour(int32_t v) {
    if (v >= 40 && v <= 47) {
        Background = kEscapeColourTable[v - 40];
    } else if (v >= 30 && v <= 37) {
        Foreground = kEscapeColourTable[v - 30];
    } else if (v == 38 || v == 39 || v >= 48) {
        return;
    } else if (v == 1) {
        Bold = 8;
    } else if (v == 2) {
        Bold = 0;
    } else {
        // 0, every other attribute (underline, blink, reverse ...) and negative numbers.
        ResetColours();
    }
    Attribute = uint8_t((Background * 16 + Foreground) | Bold);
}

static void Escape() {
    char text[kAnsiParameterRoom];
    const uint16_t final = ESC_ReadSequence(text, kAnsiParameterRoom);
    if (final == 0) return;  // not a sequence, or one the file cut short

    switch (final) {
        case 'A':
            SetRow(int32_t(CursorY) - ESC_MoveCount(text));
            break;
        case 'B':
            SetRow(int32_t(CursorY) + ESC_MoveCount(text));
            break;
        case 'C':
            SetColumn(int32_t(CursorX) + ESC_MoveCount(text));
            break;
        case 'D':
            SetColumn(int32_t(CursorX) - ESC_MoveCount(text));
            break;
        case 'H': {
            int32_t position[2] = {1, 1};  // a missing number stays 1
            ESC_ReadNumbers(text, 2, position);
            SetColumn(position[1] - 1);
            SetRow(position[0] - 1);
            break;
        }
        case 'J':  // homes the cursor; what was drawn stays and is drawn over
            SetColumn(0);
            SetRow(0);
            break;
        case 'h':
            break;
        case 'm': {
            int32_t numbers[kMaxColourNumbers];
            const int count = ESC_ReadNumbers(text, kMaxColourNumbers, numbers);
            for (int i = 0; i < count; ++i) ApplyColour(numbers[i]);
            break;
        }
        case 's':
            SavedX = CursorX;
            SavedY = CursorY;
            break;
        case 'u':
            SetColumn(SavedX);
            SetRow(SavedY);
            break;
        default:
            if (DebugMode) DBG_Log("Bad ANSI code! Code=%c\n", char(final));
            break;
    }
}

void ANSI_Reset() {
    LS_Clear();
    CursorX = CursorY = 0;
    TXT_FineScroll(0);
    ResetColours();
    RD_AtEnd = 0;
}

int16_t ANSI_Decode(const char* path, int16_t band, int16_t stride) {
    if (RD_Open(path) != 0) return -1;
    RowLimit = std::min<int32_t>(LineLimit, kMaxRow);
    Band = band;
    Stride = stride;
    // A record never reaches past its page: the page holds LinesPerPage records of
    // PictureColumns + 2 cells.
    CanStore = band >= 0 && stride > 0 && stride <= PictureColumns + 2 && LinesPerPage > 0;
    WritePage = -1;
    SetRow(CursorY);

    while (!RD_AtEnd && CursorY < RowLimit) {
        const uint16_t c = RD_GetByte();
        if (c > kEscape) {
            if (c > 0xFF) break;
            PutCharacter(uint8_t(c));
            continue;
        }
        switch (c) {
            case kTab:
                SetColumn((int32_t(CursorX) + 4) & ~3);
                break;
            case kLineFeed:
                CursorX = 0;
                SetRow(int32_t(CursorY) + 1);
                break;
            case kCarriageReturn:
                break;
            case kEndMark:  // what follows (a SAUCE record, say) is not picture
                RD_AtEnd = 1;
                break;
            case kEscape:
                Escape();
                break;
            default:
                PutCharacter(uint8_t(c));
                break;
        }
    }
    // Stopped at the store's end with picture still to come: the picture is cut.
    if (!RD_AtEnd && CursorY >= RowLimit) {
        const uint16_t next = RD_GetByte();
        if (next <= 0xFF && next != kEndMark) {
            LS_MarkCut(RowLimit);
            if (DebugMode)
                DBG_Log("Picture cut at line %ld: the line store holds no more\n", long(RowLimit));
        }
    }
    RD_Close();
    RowCells = PageBytes = nullptr;
    return int16_t(CursorY - 1);
}

int32_t ANSI_LoadPicture(const char* path) {
    CursorX = CursorY = 0;
    ResetColours();
    ANSI_Reset();
    if (DebugMode) DBG_Log("ANSI_View: Opening ANSI file, %s...", path ? path : "");
    PictureColumns = kAnsiBandColumns;
    LinesPerPage = kAnsiLinesPerPage;
    PictureLength = ANSI_Decode(path, 0, kAnsiBandColumns + 2);
    return PictureLength;
}

int32_t ANSI_LoadTagged(const char (*names)[kAnsiTagSlot], int16_t count) {
    if (names == nullptr || count <= 0) return -1;
    const int16_t k = std::min<int16_t>(count, kAnsiMaxTags);
    ANSI_Reset();
    PictureColumns = int16_t(kAnsiBandColumns * k);
    LinesPerPage = int16_t(100 / k);
    int16_t length = -1;
    for (int16_t i = 0; i < k; ++i) {
        char name[kAnsiTagSlot];
        std::memcpy(name, names[i], kAnsiTagSlot - 1);
        name[kAnsiTagSlot - 1] = '\0';
        CursorX = CursorY = 0;
        ResetColours();
        length = std::max(
            length, ANSI_Decode(name, int16_t(kAnsiBandColumns * i), int16_t(PictureColumns + 2)));
    }
    PictureLength = length;
    return PictureLength;
}

int16_t ANSI_View(char* path, int16_t action, size_t path_room) {
    const int32_t length = ANSI_LoadPicture(path);
    int16_t result;
    if (action == kAnsiActionBmp) {
        PIC_MakePicture(path, path_room, length);
        result = 0;
    } else {
        result = PIC_Present(length, PictureSource::Ansi);
    }
    IN_FlushKeys();
    return result;
}

int16_t ANSI_ViewTagged(const char (*names)[kAnsiTagSlot], int16_t count) {
    if (names == nullptr || count <= 0) return 0;
    const int16_t result = PIC_Present(ANSI_LoadTagged(names, count), PictureSource::Ansi);
    IN_FlushKeys();
    return result;
}

void ANSI_ResetModule() {
    CursorX = CursorY = SavedX = SavedY = 0;
    ResetColours();
    RowLimit = Band = Stride = 0;
    CanStore = false;
    WritePage = -1;
    PageBytes = RowCells = nullptr;
}
