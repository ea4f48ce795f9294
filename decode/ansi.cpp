#include "decode/ansi.h"

#include <algorithm>
#include <cstring>

#include "browser/config.h"
#include "startup/debug.h"
#include "startup/startup.h"
#include "store/line_store.h"
#include "store/reader.h"
#include "textview/input.h"
#include "textview/textscreen.h"
#include "textview/viewer.h"

namespace {

// ANSI colours 0-7 (black, red, green, yellow, blue, magenta, cyan, white) in the text
// attribute's own colour order.
constexpr int16_t kColourTable[8] = {0, 4, 2, 6, 1, 5, 3, 7};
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

static bool IsLetter(uint16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

static bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Reads up to `most` numbers from the parameter text as "%d;%d;..." scanning does: blanks, a
// sign, digits, then ";" before each further number; the first number not found ends the
// reading. Values beyond 16 bits are held at the nearest 16-bit value. Returns the count.
static int ReadNumbers(const char* text, int most, int32_t* numbers) {
    int found = 0;
    while (found < most) {
        if (found > 0) {
            if (*text != ';') break;
            ++text;
        }
        while (IsBlank(*text)) ++text;
        bool negative = false;
        if (*text == '+' || *text == '-') negative = *text++ == '-';
        if (*text < '0' || *text > '9') break;
        int32_t value = 0;
        for (; *text >= '0' && *text <= '9'; ++text) {
            if (value <= kMaxColumn) value = value * 10 + (*text - '0');
        }
        numbers[found++] = std::clamp<int32_t>(negative ? -value : value, -32768, 32767);
    }
    return found;
}

// The count of a cursor move: its first number, 1 when there is none.
static int32_t MoveCount(const char* text) {
    int32_t n = 1;
    ReadNumbers(text, 1, &n);
    return n;
}

static void ApplyColour(int32_t v) {
    if (v >= 40 && v <= 47) {
        Background = kColourTable[v - 40];
    } else if (v >= 30 && v <= 37) {
        Foreground = kColourTable[v - 30];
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
    if (RD_GetByte() != '[') return;  // ESC and the byte after it are both dropped
    char text[kAnsiParameterRoom];
    int length = 0;
    uint16_t final = kReaderNoByte;
    while (!RD_AtEnd) {
        const uint16_t c = RD_GetByte();
        if (c > 0xFF) break;
        final = c;
        // Excess text is dropped; the final letter still acts.
        if (length < kAnsiParameterRoom - 1) text[length++] = char(c);
        if (IsLetter(c)) break;
    }
    text[length] = '\0';
    if (final == kReaderNoByte) return;

    switch (final) {
        case 'A':
            SetRow(int32_t(CursorY) - MoveCount(text));
            break;
        case 'B':
            SetRow(int32_t(CursorY) + MoveCount(text));
            break;
        case 'C':
            SetColumn(int32_t(CursorX) + MoveCount(text));
            break;
        case 'D':
            SetColumn(int32_t(CursorX) - MoveCount(text));
            break;
        case 'H': {
            int32_t position[2] = {1, 1};  // a missing number stays 1
            ReadNumbers(text, 2, position);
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
            const int count = ReadNumbers(text, kMaxColourNumbers, numbers);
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

// NAME.EXT becomes NAME.BMP in place (a name without "." gets ".BMP" added), within `room`
// bytes.
static void MakeBmpName(char* path, size_t room) {
    static const char kExtension[] = ".BMP";
    if (path == nullptr || room == 0) return;
    const size_t length = strnlen(path, room - 1);
    const char* dot = static_cast<const char*>(std::memchr(path, '.', length));
    size_t base = dot != nullptr ? size_t(dot - path) : length;
    // The name gives way before the extension does.
    const size_t extension = std::min(sizeof kExtension - 1, room - 1);
    base = std::min(base, room - 1 - extension);
    std::memcpy(path + base, kExtension, extension);
    path[base + extension] = '\0';
}

// The BMP writer takes the picture here once it is part of the program.
static int16_t WriteBmp(const char* name, int32_t length) {
    (void)name;
    (void)length;
    return 0;
}

static int16_t ShowInTextViewer() {
    VIEW_Setup();
    return VIEW_TextViewer();
}

// The one place VideoMode picks the display. The VGA (VGAW, VGA) and SVGA (S480, S600,
// S768) renderers take their modes here as they become part of the program; until then
// those modes show the picture in the text viewer too.
static int16_t Display(int32_t length) {
    (void)length;  // what the renderers are given
    switch (VideoMode) {
        case 0:
        case 1:
            return ShowInTextViewer();
        case 2:
        case 3:
            // The VGA renderer, or with VGABugFix the SVGA renderer.
            return ShowInTextViewer();
        default:
            // The SVGA renderer.
            return ShowInTextViewer();
    }
}

// Shows the picture again for as long as the display reports a changed VideoMode.
static int16_t Present(int32_t length) {
    int16_t result;
    do {
        TXT_FineScroll(0);
        result = Display(length);
        TXT_SetTextMode(25);
    } while (result == kViewModeChanged);
    return result;
}

int16_t ANSI_View(char* path, int16_t action, size_t path_room) {
    const int32_t length = ANSI_LoadPicture(path);
    int16_t result;
    if (action == kAnsiActionBmp) {
        MakeBmpName(path, path_room);
        if (DebugMode) {
            DBG_Log("Creating %s...", path ? path : "");
            Debug_Pause();
        }
        WriteBmp(path, length);
        result = 0;
    } else {
        result = Present(length);
    }
    IN_FlushKeys();
    return result;
}

int16_t ANSI_ViewTagged(const char (*names)[kAnsiTagSlot], int16_t count) {
    if (names == nullptr || count <= 0) return 0;
    const int16_t result = Present(ANSI_LoadTagged(names, count));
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
