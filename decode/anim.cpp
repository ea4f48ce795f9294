#include "decode/anim.h"

#include <algorithm>

#include "decode/escape.h"
#include "runtime/conio.h"
#include "runtime/far.h"
#include "store/reader.h"
#include "textview/textscreen.h"

namespace {

// ANSI colours 0-7 (black, red, green, yellow, blue, magenta, cyan, white) in the text
// attribute's own colour order.
constexpr int32_t kColumns = 80;
constexpr int32_t kRows = 25;
constexpr uint16_t kRowBytes = kColumns * 2;
constexpr uint16_t kScreenBytes = kRows * kRowBytes;
constexpr uint16_t kTextSegment = 0xB800;
constexpr int kParameterRoom = 22;  // 21 characters of parameter text and the NUL
constexpr int kMaxColourNumbers = 4;
constexpr uint16_t kTab = 8, kLineFeed = 10, kCarriageReturn = 13, kEndMark = 26, kEscape = 27;

}  // namespace

static int16_t Column = 0, Row = 0;
static int16_t SavedColumn = 0, SavedRow = 0;
static int16_t Foreground = 7, Background = 0, Bright = 0;

static rt::far_void ScreenAt(uint16_t offset) {
    return rt::MK_FP(kTextSegment, offset);
}

static void ResetColours() {
    Foreground = 7;
    Background = 0;
    Bright = 0;
}

static uint8_t Attribute() {
    return uint8_t((Background * 16 + Foreground) | Bright);
}

// Playing to the end, the cells of a run of characters along a row are gathered and go to
// the screen at once, before anything else touches it: the same bytes in the same places
// at the same cost, in one write instead of two a character. (Played for a viewer, every
// cell is written before the keyboard is asked.)
static bool Gathering = false;
static uint8_t Run[kRowBytes];
static uint16_t RunStart = 0, RunBytes = 0;

static void WriteRun() {
    if (RunBytes == 0) return;
    rt::far_from_native(ScreenAt(RunStart), Run, RunBytes);
    RunBytes = 0;
}

// Moves rows 1-24 up one row and blanks row 24 (character 0 on black).
static void ScrollUp() {
    WriteRun();
    rt::far_memcpy(ScreenAt(0), ScreenAt(kRowBytes), kScreenBytes - kRowBytes);
    rt::far_memset(ScreenAt(kScreenBytes - kRowBytes), 0, kRowBytes);
}

// One row down; past the bottom the screen scrolls instead.
static void NextRow() {
    if (++Row >= kRows) {
        ScrollUp();
        Row = kRows - 1;
    }
}

static void SetRow(int32_t row) {
    Row = int16_t(std::clamp<int32_t>(row, 0, kRows - 1));
}
static void SetColumn(int32_t column) {
    Column = int16_t(std::clamp<int32_t>(column, 0, kColumns - 1));
}

static void PutCharacter(uint8_t c) {
    // Only a tab leaves the cursor at column 80: the character starts the next row.
    if (Column >= kColumns) {
        Column = 0;
        NextRow();
    }
    const uint16_t offset = uint16_t(Row * kRowBytes + Column * 2);
    if (Gathering) {
        if (RunBytes > 0 && (RunStart + RunBytes != offset || size_t(RunBytes) + 2 > sizeof Run))
            WriteRun();
        if (RunBytes == 0) RunStart = offset;
        Run[RunBytes++] = c;
        Run[RunBytes++] = Attribute();
    } else {
        const auto cell = rt::far_ptr<uint8_t>(ScreenAt(offset));
        cell[0] = c;
        cell[1] = Attribute();
    }
    if (++Column == kColumns) {
        WriteRun();  // a run stays within its row
        Column = 0;
        NextRow();
    }
}

static void ApplyColour(int32_t v) {
    if (v >= 40 && v <= 47) {
        Background = kEscapeColourTable[v - 40];
    } else if (v >= 30 && v <= 37) {
        Foreground = kEscapeColourTable[v - 30];
    } else if (v == 1) {
        Bright = 8;
    } else if (v == 2) {
        Bright = 0;
    } else if (v == 0 || (v >= 3 && v <= 29)) {
        ResetColours();  // blink and reverse too: playback never sets bit 7
    }
}

static void Escape() {
    char text[kParameterRoom];
    const uint16_t final = ESC_ReadSequence(text, kParameterRoom);
    if (final == 0) return;  // not a sequence, or one the file cut short

    switch (final) {
        case 'A':
            SetRow(int32_t(Row) - ESC_MoveCount(text));
            break;
        case 'B': {
            const int32_t row = int32_t(Row) + ESC_MoveCount(text);
            if (row >= kRows) ScrollUp();  // once, however far it went
            SetRow(row >= kRows ? row - 1 : row);
            break;
        }
        case 'C':
            SetColumn(int32_t(Column) + ESC_MoveCount(text));
            break;
        case 'D':
            SetColumn(int32_t(Column) - ESC_MoveCount(text));
            break;
        case 'H': {
            int32_t position[2];
            if (ESC_ReadNumbers(text, 2, position) == 2) {
                SetRow(position[0] - 1);
                SetColumn(position[1] - 1);
            }
            break;
        }
        case 'J':  // whatever the parameter, the whole screen goes
            WriteRun();
            rt::far_memset(ScreenAt(0), 0, kScreenBytes);
            Column = Row = 0;
            break;
        case 'm': {
            int32_t numbers[kMaxColourNumbers];
            const int count = ESC_ReadNumbers(text, kMaxColourNumbers, numbers);
            for (int i = 0; i < count; ++i) ApplyColour(numbers[i]);
            break;
        }
        case 's':
            SavedColumn = Column;
            SavedRow = Row;
            break;
        case 'u':
            Column = SavedColumn;
            Row = SavedRow;
            break;
        default:  // other letters, and a sequence the file cut short
            break;
    }
}

static void PlayByte(uint16_t b) {
    switch (b) {
        case kTab:
            Column = int16_t(std::min<int32_t>((Column + 8) & ~7, kColumns));
            break;
        case kLineFeed:
            Column = 0;
            NextRow();
            break;
        case kCarriageReturn:
            break;
        case kEndMark:  // what follows (a SAUCE record, say) is not animation
            RD_AtEnd = 1;
            break;
        case kEscape:
            Escape();
            break;
        default:
            PutCharacter(uint8_t(b));
            break;
    }
}

static void Play(const char* path, bool stop_on_key) {
    if (path == nullptr || RD_Open(path) != 0) return;
    Gathering = !stop_on_key;
    while (!RD_AtEnd) {
        const uint16_t b = RD_GetByte();
        if (b > 0xFF) break;
        PlayByte(b);
        if (stop_on_key && rt::kbhit()) break;
    }
    WriteRun();
    Gathering = false;
    RD_Close();
}

void ANIM_Play(const char* path) {
    Play(path, true);
}

void ANIM_PlayToEnd(const char* path) {
    Play(path, false);
}

void ANIM_Reset() {
    Column = Row = 0;
    SavedColumn = SavedRow = 0;
    ResetColours();
}

int16_t ANIM_View(const char* path) {
    TXT_SetTextMode(25);
    RD_Quiet = 1;
    RD_AtEnd = 0;
    ANIM_Reset();
    ANIM_Play(path);
    RD_Quiet = 0;

    // The key that stopped playback, or the next one; a key without a character is 0 and
    // then its scan code, so keypad Delete and "." both mean the next file, in either
    // NumLock state.
    int key = rt::getch();
    if (key == 0) key = rt::getch();
    if (key == 0x53 || key == '.') return kAnimNextFile;
    if (key == 0x52 || key == '0') return kAnimPreviousFile;
    return kAnimLeave;
}
