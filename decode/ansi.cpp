#include "decode/ansi.h"

#include <algorithm>
#include <cstring>

#include "browser/config.h"
#include "browser/sauce.h"
#include "decode/escape.h"
#include "decode/picture.h"
#include "decode/unicode.h"
#include "startup/debug.h"
#include "startup/startup.h"
#include "store/line_store.h"
#include "store/look.h"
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
// The widest SAUCE width the modern reading lays a picture out at, and the bytes of a page
// its line records share (an 80-column page: 97 records of 82 cells).
constexpr int32_t kMaxSauceColumns = 4096;
constexpr int32_t kAnsiPageBytes = kAnsiLinesPerPage * (kAnsiBandColumns + 2) * 2;
constexpr uint8_t kSauceCharacter = 1, kSauceAscii = 0, kSauceAnsiMation = 2;
constexpr uint16_t kTab = 9, kLineFeed = 10, kCarriageReturn = 13, kEndMark = 26, kEscape = 27;

}  // namespace

// The UTF-8 reading (decode/unicode.h), for a file that reads as UTF-8 art: characters
// are Unicode, shown by their CP437 counterparts, and SGR colours may be 24-bit (38;2 and
// 48;2), 256-colour (38;5 and 48;5) or bright (90-97, 100-107). Such colours give the
// attribute the nearest text colour (backgrounds among 0-7) and keep their exact value in
// the look's colour layer.
constexpr int kModernParameterRoom = 96;
constexpr int kModernColourNumbers = 32;
static bool Utf8 = false;
static bool LayerBegun = false;
static bool ExactForeground = false, ExactBackground = false;
static uint32_t ForegroundRgb = 0, BackgroundRgb = 0;

static int16_t CursorX = 0, CursorY = 0;
// Survives from one file to the next, so a picture can restore where an earlier one saved.
static int16_t SavedX = 0, SavedY = 0;
static int16_t Foreground = 7, Background = 0, Bold = 0;
// The modern reading's attributes: the blink bit (SGR 5) and reversed colours (SGR 7).
static bool Blink = false, Reverse = false;
static uint8_t Attribute = 7;
// The column after which the cursor wraps: the file's band of 80, or in the modern reading
// the SAUCE width.
static int32_t WrapColumns = kAnsiBandColumns;

// Where the decoding call writes. RowLimit ends the decoding when the cursor reaches it;
// RowCells is cell 0 of the cursor row's record in the current page, null when that row
// cannot be stored.
static int32_t RowLimit = 0;
static int32_t Band = 0, Stride = 0;
static bool CanStore = false;
static int32_t WritePage = -1;
// The last row a character was put on, for ANSI_CountLines.
static int32_t LastDrawnRow = -1;
static uint8_t* PageBytes = nullptr;
static uint8_t* RowCells = nullptr;

static void ResetColours() {
    Foreground = 7;
    Background = 0;
    Bold = 0;
    Blink = Reverse = false;
    Attribute = 7;
    ExactForeground = ExactBackground = false;
}

static uint32_t TextRgb(int colour) {
    const uint8_t* c = LOOK_TextColours() + colour * 3;
    return uint32_t((c[0] << 2 | c[0] >> 4) << 16 | (c[1] << 2 | c[1] >> 4) << 8 |
                    (c[2] << 2 | c[2] >> 4));
}

static void UpdateAttribute() {
    const int shown_foreground = Reverse ? Background : Foreground;
    const int shown_background = Reverse ? Foreground : Background;
    Attribute = uint8_t((shown_background * 16 + shown_foreground) | Bold | (Blink ? 0x80 : 0));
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
    LastDrawnRow = std::max<int32_t>(LastDrawnRow, CursorY);
    const int32_t cell = Band + CursorX;
    if (RowCells != nullptr && cell < Stride) {
        RowCells[2 * cell] = c;
        RowCells[2 * cell + 1] = Attribute;
        if (LayerBegun) {
            LOOK_SetColours(cell, CursorY,
                            ExactForeground ? ForegroundRgb : TextRgb(Attribute & 0x0F),
                            ExactBackground ? BackgroundRgb : TextRgb((Attribute >> 4) & 7));
        }
    }
    const int32_t next = int32_t(CursorX) + 1;
    if (next >= WrapColumns) {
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

// An exact colour for the foreground or the background.
static void ExactColour(bool foreground, uint32_t rgb) {
    if (!LayerBegun) {
        LOOK_BeginColours(PictureColumns + 2);
        LayerBegun = true;
    }
    if (foreground) {
        ExactForeground = true;
        ForegroundRgb = rgb;
        Foreground = LOOK_NearestText(rgb, false);
        Bold = 0;
    } else {
        ExactBackground = true;
        BackgroundRgb = rgb;
        Background = LOOK_NearestText(rgb, true);
    }
    UpdateAttribute();
}

// The attribute numbers as ECMA-48 has them (the modern reading), for one number; the
// colour numbers of 38 and 48 are skipped so that they are not read as attributes.
static int ApplyEcma48Attribute(const int32_t* numbers, int count) {
    const int32_t v = numbers[0];
    if (v == 38 || v == 48) {
        if (count > 1 && numbers[1] == 5) return std::min(3, count);
        if (count > 1 && numbers[1] == 2) return std::min(5, count);
        return 1;
    }
    if (v >= 40 && v <= 47) {
        ExactBackground = false;
        Background = kEscapeColourTable[v - 40];
    } else if (v >= 30 && v <= 37) {
        ExactForeground = false;
        Foreground = kEscapeColourTable[v - 30];
    } else if (v == 0) {
        ResetColours();
    } else if (v == 1) {
        Bold = 8;
    } else if (v == 2 || v == 22) {  // faint, normal intensity: no bright foreground
        Bold = 0;
    } else if (v == 5 || v == 6) {  // slow or rapid blink: the blink bit
        Blink = true;
    } else if (v == 25) {
        Blink = false;
    } else if (v == 7) {
        Reverse = true;
    } else if (v == 27) {
        Reverse = false;
    }
    // 3, 4, 8, 9, 10-20, 21 (double underline), 23, 24, 26, 28, 29 and the rest: no look of
    // the colour text mode, so nothing changes.
    UpdateAttribute();
    return 1;
}

// The colour numbers of the UTF-8 and the modern readings; returns how many numbers were
// used.
static int ApplyModernColour(const int32_t* numbers, int count) {
    const int32_t v = numbers[0];
    // 24-bit, 256 and bright colours: the UTF-8 reading's, and the modern reading's in any file.
    const bool wide_colours = Utf8 || AnsiReading == kAnsiReadingModern;
    if (wide_colours && (v == 38 || v == 48) && count >= 2) {
        if (numbers[1] == 2 && count >= 5) {
            const uint32_t rgb = uint32_t(std::clamp<int32_t>(numbers[2], 0, 255) << 16 |
                                          std::clamp<int32_t>(numbers[3], 0, 255) << 8 |
                                          std::clamp<int32_t>(numbers[4], 0, 255));
            ExactColour(v == 38, rgb);
            return 5;
        }
        if (numbers[1] == 5 && count >= 3) {
            ExactColour(v == 38, UNI_Colour256(std::clamp<int32_t>(numbers[2], 0, 255)));
            return 3;
        }
        return count;  // a colour this reading cannot tell: the rest is its
    }
    if (wide_colours && v >= 90 && v <= 97) {
        ExactForeground = false;
        Foreground = int16_t(kEscapeColourTable[v - 90] | 8);
    } else if (wide_colours && v >= 100 && v <= 107) {
        ExactColour(false, TextRgb(kEscapeColourTable[v - 100] | 8));
        return 1;
    } else if (v == 39) {
        ExactForeground = false;
        Foreground = 7;
    } else if (v == 49) {
        ExactBackground = false;
        Background = 0;
    } else if (AnsiReading == kAnsiReadingModern) {
        return ApplyEcma48Attribute(numbers, count);
    } else {
        if (v >= 30 && v <= 37) ExactForeground = false;
        if (v >= 40 && v <= 47) ExactBackground = false;
        ApplyColour(v);
        return 1;
    }
    UpdateAttribute();
    return 1;
}

static void Escape() {
    char text[kModernParameterRoom];
    const bool long_parameters = Utf8 || AnsiReading == kAnsiReadingModern;
    const uint16_t final =
        ESC_ReadSequence(text, long_parameters ? kModernParameterRoom : kAnsiParameterRoom);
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
            if (Utf8 || AnsiReading == kAnsiReadingModern) {
                int32_t numbers[kModernColourNumbers];
                // The modern reading has every number, an empty one 0; the UTF-8 reading
                // alone stops at an empty one, as the DOS reading does.
                const int count = AnsiReading == kAnsiReadingModern
                                      ? ESC_ReadParameters(text, kModernColourNumbers, numbers)
                                      : ESC_ReadNumbers(text, kModernColourNumbers, numbers);
                if (count == 0) ResetColours();  // ESC [ m
                for (int i = 0; i < count;) i += ApplyModernColour(numbers + i, count - i);
                break;
            }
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

// A UTF-8 sequence from its lead byte: the CP437 code to show, or -1 for nothing (the byte
// order mark).
static int32_t ReadUtf8(uint8_t lead) {
    uint8_t bytes[4] = {lead};
    const int length = UNI_SequenceLength(lead);
    if (length == 0) return '?';
    for (int i = 1; i < length; ++i) {
        const uint16_t next = RD_GetByte();
        if (next > 0xFF) return '?';
        bytes[i] = uint8_t(next);
    }
    const char32_t c = UNI_Decode(bytes, length);
    if (c == 0xFEFF) return -1;
    return UNI_ToCp437(c);
}

void ANSI_Reset() {
    LS_Clear();
    LOOK_Reset();
    LayerBegun = false;
    CursorX = CursorY = 0;
    TXT_FineScroll(0);
    ResetColours();
    RD_AtEnd = 0;
}

// ANSI_Decode up to row `row_limit`.
static int16_t DecodeRows(const char* path, int16_t band, int16_t stride, int32_t row_limit) {
    Utf8 = UNI_IsUtf8Art(path);
    if (RD_Open(path) != 0) return -1;
    RowLimit = row_limit;
    LastDrawnRow = -1;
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
            if (Utf8 && c >= 0x80) {
                const int32_t shown = ReadUtf8(uint8_t(c));
                if (shown >= 0) PutCharacter(uint8_t(shown));
                continue;
            }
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

int16_t ANSI_Decode(const char* path, int16_t band, int16_t stride) {
    return DecodeRows(path, band, stride, std::min<int32_t>(LineLimit, kMaxRow));
}

int32_t ANSI_CountLines(const char* path) {
    // Everything the decoding changes but the reader is put back afterwards: this pass
    // only looks.
    const int16_t x = CursorX, y = CursorY, saved_x = SavedX, saved_y = SavedY;
    const int16_t foreground = Foreground, background = Background, bold = Bold;
    const bool blink = Blink, reverse = Reverse, utf8 = Utf8, layer = LayerBegun;
    const bool exact_fg = ExactForeground, exact_bg = ExactBackground;
    const uint32_t fg_rgb = ForegroundRgb, bg_rgb = BackgroundRgb;
    const uint8_t attribute = Attribute;
    const int32_t wrap = WrapColumns, last_drawn = LastDrawnRow;
    const uint8_t at_end = RD_AtEnd, cut = PictureCut;
    const int32_t cut_at = PictureCutAt;

    CursorX = CursorY = 0;
    ResetColours();
    LayerBegun = true;  // no colour layer is begun or cleared by this pass
    RD_AtEnd = 0;
    WrapColumns = ANSI_ModernColumns(path);
    int32_t lines = -1;
    if (RD_Open(path) == 0) {
        RD_Close();
        DecodeRows(path, -1, 0, kMaxRow);
        lines = std::max<int32_t>({int32_t(CursorY), LastDrawnRow + 1, 1});
    }

    CursorX = x;
    CursorY = y;
    SavedX = saved_x;
    SavedY = saved_y;
    Foreground = foreground;
    Background = background;
    Bold = bold;
    Blink = blink;
    Reverse = reverse;
    Utf8 = utf8;
    LayerBegun = layer;
    ExactForeground = exact_fg;
    ExactBackground = exact_bg;
    ForegroundRgb = fg_rgb;
    BackgroundRgb = bg_rgb;
    Attribute = attribute;
    WrapColumns = wrap;
    LastDrawnRow = last_drawn;
    RD_AtEnd = at_end;
    PictureCut = cut;
    PictureCutAt = cut_at;
    return lines;
}

int32_t ANSI_ModernColumns(const char* path) {
    if (AnsiReading != kAnsiReadingModern || path == nullptr || DIR_ReadSauce(path) == 0) {
        return kAnsiBandColumns;
    }
    const bool has_width = SauceRecord.DataType == kSauceCharacter &&
                           SauceRecord.FileType >= kSauceAscii &&
                           SauceRecord.FileType <= kSauceAnsiMation;
    if (!has_width || SauceRecord.TInfo1 == 0) return kAnsiBandColumns;
    return std::min<int32_t>(SauceRecord.TInfo1, kMaxSauceColumns);
}

int32_t ANSI_LoadPicture(const char* path) {
    CursorX = CursorY = 0;
    ResetColours();
    ANSI_Reset();
    if (DebugMode) DBG_Log("ANSI_View: Opening ANSI file, %s...", path ? path : "");
    const int32_t columns = ANSI_ModernColumns(path);
    PictureColumns = int16_t(columns);
    LinesPerPage = columns == kAnsiBandColumns
                       ? kAnsiLinesPerPage
                       : int16_t(std::max<int32_t>(1, kAnsiPageBytes / (2 * columns + 4)));
    WrapColumns = columns;
    PictureLength = ANSI_Decode(path, 0, int16_t(columns + 2));
    WrapColumns = kAnsiBandColumns;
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
    WrapColumns = kAnsiBandColumns;
    RowLimit = Band = Stride = 0;
    CanStore = false;
    Utf8 = LayerBegun = false;
    WritePage = -1;
    PageBytes = RowCells = nullptr;
}
