#include "textview/viewer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "browser/config.h"
#include "data/status_bar.h"
#include "machine/vga.h"
#include "runtime/dos.h"
#include "runtime/far.h"
#include "startup/debug.h"
#include "startup/startup.h"
#include "store/line_store.h"
#include "store/percent.h"
#include "textview/input.h"
#include "textview/textscreen.h"

int16_t ViewerFixedLayout = 0;

namespace {

using namespace keystate;

constexpr uint16_t kTextSegment = 0xB800;
// The picture starts right after the status bar, at character 244.
constexpr uint16_t kPictureStart = kStatusBarBytes;
constexpr int kRowBytes = kStatusRowBytes;
constexpr int kFixedRowBytes = 160;
// 80 cells show; the 81st comes into view while the picture is panned by a few pixels.
constexpr int kDrawnCells = 81;
constexpr int kScreenCells = 80;

struct LineMode {
    int rows_drawn;       // one more than fit, for the row that scrolls in
    int lines_below_top;  // visible lines above the status bar, less the top one
    int scan_lines;       // per text row
    int16_t split;        // where the status bar starts
};
constexpr LineMode kLines25{26, 21, 16, 352};
constexpr LineMode kLines50{54, 46, 8, 376};
constexpr int16_t kNoSplit = 400;
constexpr int16_t kSlideStep = 3;

constexpr int32_t kBandPixels = 640;
constexpr int32_t kGlidePixels = 32;
constexpr int kPixelsPerCell = 8;

// A toggle acts again only after its key has been up for more than this many frames.
constexpr int16_t kToggleRest = 5;
constexpr int16_t kCounterCap = 110;

void WriteText(uint16_t offset, const void* bytes, size_t count) {
    rt::far_from_native(rt::MK_FP(kTextSegment, offset), bytes, count);
}

}  // namespace

// Position in scan lines and speed in scan lines a frame; pan position in pixels.
static int32_t Pos = 0;
static int16_t Speed = 0;
static int16_t AutoScrolling = 0;
static int32_t HPos = 0;
static int16_t HSpeed = 0;
static int16_t StatusVisible = 0;
static int16_t RevealHidden = 0;
static int16_t StatusCounter = 1;
static int16_t GreyCounter = 1;
static int16_t RevealCounter = 1;
static int32_t MaxPos = 0;
// The status bar shows the last visible line of the frame before.
static int32_t LastVisibleLine = 0;
// What the last draw left in each picture row, so that a frame writes only the bytes that
// changed: text memory is slow to reach, and neighbouring lines of art share much. Only the
// viewer writes the picture rows while it runs; whatever else may have written them (a mode
// set, the debug window) comes before a point that forgets the copy.
static uint8_t ShownRows[kLines50.rows_drawn][2 * kDrawnCells];
static bool ShownValid = false;
static int ShownStride = 0;
// Whether VIEW_Setup prepared the screen (and captured the palette) for this viewing.
static bool SetupRan = false;

static bool FixedLayout() {
    return ViewerFixedLayout != 0;
}
static const LineMode& Lines() {
    return VideoMode == 1 ? kLines50 : kLines25;
}

static int32_t PanLimit() {
    return std::max<int32_t>(0, kPixelsPerCell * PictureColumns - kBandPixels);
}

// Five digits with leading zeros into status row 1; what does not fit is held to the range.
static void WriteNumber(int column, int32_t value) {
    char digits[kStatusNumberDigits + 1];
    std::snprintf(digits, sizeof digits, "%05d", int(std::clamp<int32_t>(value, 0, 99999)));
    uint8_t cells[kStatusNumberDigits];
    std::memcpy(cells, digits, kStatusNumberDigits);
    for (int i = 0; i < kStatusNumberDigits; ++i) {
        WriteText(StatusCellOffset(kStatusFieldRow, column + i), &cells[i], 1);
    }
}

static void WriteIndicatorText(int column, const char* text) {
    for (int i = 0; text[i] != '\0'; ++i) {
        const uint8_t cell[2] = {uint8_t(text[i]), kStatusTextAttribute};
        WriteText(StatusCellOffset(kStatusFieldRow, column + i), cell, 2);
    }
}

static void BlankIndicators() {
    uint8_t cells[2 * kStatusIndicatorCells];
    for (int i = 0; i < kStatusIndicatorCells; ++i) {
        cells[2 * i] = ' ';
        cells[2 * i + 1] = kStatusTextAttribute;
    }
    WriteText(StatusCellOffset(kStatusFieldRow, kStatusIndicatorColumn), cells, sizeof cells);
}

static void ShowIndicators() {
    BlankIndicators();
    if (RevealHidden) WriteIndicatorText(kStatusBlackColumn, "Black");
    if (PaletteIsColour == 0) WriteIndicatorText(kStatusGrayColumn, "Gray");
}

static void ForgetShownRows() {
    ShownValid = false;
}

// Writes the runs of bytes in which `row` differs from what row r shows already.
static void WriteChanged(int r, uint16_t destination, const uint8_t* row, int stride) {
    uint8_t* shown = ShownRows[r];
    if (!ShownValid || ShownStride != stride) {
        WriteText(destination, row, 2 * kDrawnCells);
        std::memcpy(shown, row, 2 * kDrawnCells);
        return;
    }
    int at = 0;
    while (at < 2 * kDrawnCells) {
        if (row[at] == shown[at]) {
            ++at;
            continue;
        }
        int end = at + 1;
        while (end < 2 * kDrawnCells && row[end] != shown[end]) ++end;
        WriteText(uint16_t(destination + at), row + at, size_t(end - at));
        std::memcpy(shown + at, row + at, size_t(end - at));
        at = end;
    }
}

void VIEW_Draw(int32_t top, int16_t cell_offset) {
    const bool fixed = FixedLayout();
    const int rows = Lines().rows_drawn;
    const int stride = fixed ? kFixedRowBytes : kRowBytes;
    const int32_t limit = LineLimit;
    // A line record holds PictureColumns cells and two spare ones; never read past it.
    const int first = std::max<int>(cell_offset, 0);
    const int cells = std::clamp<int>(PictureColumns + 2 - first, 0, kDrawnCells);
    const bool reveal = RevealHidden != 0;
    uint16_t destination = fixed ? 0 : kPictureStart;
    uint8_t row[2 * kDrawnCells];
    for (int r = 0; r < rows; ++r, destination = uint16_t(destination + stride)) {
        std::memset(row, 0, sizeof row);
        const int32_t line = top + r;
        const ScreenCell* record = line >= 0 && line < limit ? LS_Line(line) : nullptr;
        if (record != nullptr) {
            const ScreenCell* source = record + first;
            for (int x = 0; x < cells; ++x) {
                uint8_t attribute = source[x].attribute;
                // Hidden text (foreground the same as background) comes out in white.
                if (reveal && (attribute & 0x0F) == (attribute >> 4)) attribute |= 0x0F;
                row[2 * x] = source[x].character;
                row[2 * x + 1] = attribute;
            }
        }
        WriteChanged(r, destination, row, stride);
    }
    // In the fixed layout each row's 81st cell is overwritten by the next row's first.
    ShownValid = !fixed;
    ShownStride = stride;
    if (fixed) return;
    WriteNumber(kStatusLastLineColumn, LastVisibleLine);
    WriteNumber(kStatusLengthColumn, PictureLength);
}

// One frame's picture: gauge, pan, fine scroll, the rows.
static void DrawFrame() {
    const bool fixed = FixedLayout();
    if (!fixed && MaxPos != 0) PCT_SetViewerGauge(int16_t(int64_t(Pos) * 100 / MaxPos));
    const int16_t pan = int16_t(HPos & 7);
    TXT_PanPixels(pan);
    if (!fixed) {
        const uint8_t digit = uint8_t('0' + pan);
        WriteText(StatusCellOffset(kStatusPanRow, kStatusPanColumn), &digit, 1);
    }
    const LineMode& mode = Lines();
    const int16_t cell = int16_t(HPos / kPixelsPerCell);
    const int32_t top = Pos / mode.scan_lines;
    // 50-line rows move by whole lines: 8-line cells leave no room for the fine scroll.
    if (mode.scan_lines == 16) TXT_FineScroll(int16_t(Pos & 15));
    VIEW_Draw(top, cell);
    LastVisibleLine = top + mode.lines_below_top;
}

// Shift with Left or Right: one 80-column band (one tagged file) over, 32 pixels a frame.
static void Glide(int direction) {
    HSpeed = 0;
    const int32_t limit = PanLimit();
    HPos -= HPos % kGlidePixels;
    if (direction > 0 ? HPos >= limit : HPos <= 0) return;
    do {
        HPos = std::clamp<int32_t>(HPos + direction * kGlidePixels, 0, limit);
        DrawFrame();
        TXT_WaitRetrace();
    } while (HPos % kBandPixels != 0 && HPos != limit);
}

static void StepVertical() {
    const bool shift = Held(kLeftShift, kRightShift);
    const bool up = Held(kUp, kPadUp);
    const bool down = Held(kDown, kPadDown);
    auto faster_up = [] {
        AutoScrolling = 0;
        if (Speed >= -TextFast) Speed = int16_t(Speed - 2);
    };
    auto faster_down = [] {
        AutoScrolling = 0;
        if (Speed <= TextFast) Speed = int16_t(Speed + 2);
    };
    if (up && shift) {
        faster_up();
    } else if (down && shift) {
        faster_down();
    } else if (up) {
        AutoScrolling = 0;
        if (Speed > -TextSlow) Speed = int16_t(Speed - 1);
    } else if (down) {
        AutoScrolling = 0;
        if (Speed < TextSlow) Speed = int16_t(Speed + 1);
    } else if (Held(kHome, kPadHome)) {
        AutoScrolling = 0;
        Speed = 0;
        Pos = 0;
    } else if (Held(kEnd, kPadEnd)) {
        AutoScrolling = 0;
        Speed = 0;
        Pos = MaxPos;
    } else if (Held(kPgUp, kPadPgUp)) {
        faster_up();
    } else if (Held(kPgDn, kPadPgDn)) {
        faster_down();
    } else if (!AutoScrolling) {
        if (Speed > 0) Speed = int16_t(Speed - 1);
        if (Speed < 0) Speed = int16_t(Speed + 1);
    }
}

// A toggle key: acts once its counter has counted more than kToggleRest frames of rest.
static bool Toggled(bool held, int16_t& counter) {
    if (!held) {
        counter = std::min<int16_t>(int16_t(counter + 1), kCounterCap);
        return false;
    }
    if (counter <= kToggleRest) return false;
    counter = 0;
    return true;
}

static void StepToggles() {
    if (!FixedLayout() && Toggled(Held(kSpace), StatusCounter)) {
        StatusVisible = int16_t(1 - StatusVisible);
        StatusBar = int16_t(1 - StatusBar);  // the next picture starts the same way
        TXT_SplitLine(StatusVisible ? Lines().split : kNoSplit);
    }
    if (Toggled(Held(kG, kPadSlash), GreyCounter)) TXT_ToggleGrey();
    if (Toggled(Held(kB, kNumLock), RevealCounter)) RevealHidden = int16_t(1 - RevealHidden);
}

static void StepPosition() {
    Pos += Speed;
    if (Pos < 0) {
        Pos = 0;
        Speed = 0;
    }
    if (Pos > MaxPos) {
        Pos = MaxPos;
        Speed = 0;
    }
}

static void StepHorizontal() {
    const bool shift = Held(kLeftShift, kRightShift);
    if (shift && Held(kRight, kPadRight)) {
        Glide(+1);
    } else if (shift && Held(kLeft, kPadLeft)) {
        Glide(-1);
    } else if (Held(kRight)) {
        if (HSpeed < TextSlow) HSpeed = int16_t(HSpeed + 2);
    } else if (Held(kLeft)) {
        if (HSpeed > -TextSlow) HSpeed = int16_t(HSpeed - 2);
    } else {
        if (HSpeed > 0) HSpeed = int16_t(HSpeed - 1);
        if (HSpeed < 0) HSpeed = int16_t(HSpeed + 1);
    }
}

static void MovePan() {
    HPos += HSpeed;
    const int32_t limit = PanLimit();
    if (HPos > limit) {
        HPos = limit;
        HSpeed = 0;
    }
    if (HPos < 2) {
        HPos = 0;
        HSpeed = 0;
    }
}

// Every way out: the cursor back, the keyboard back to the BIOS.
static int16_t Leave(int16_t result) {
    TXT_CursorNormal();
    KEY_RemoveStateMap();
    SetupRan = false;
    return result;
}

// Keypad Ins and Del, + and -: the keys that end the viewing with a request.
static bool RequestKey(int16_t* result) {
    auto take = [](uint8_t key) {
        if (!Held(key)) return false;
        KeyDown[key] = 0;  // acts once per press
        return true;
    };
    if (take(kPadIns)) {
        *result = Leave(kViewPreviousFile);
        return true;
    }
    if (take(kPadDel)) {
        *result = Leave(kViewNextFile);
        return true;
    }
    if (FixedLayout()) return false;
    if (take(kPadPlus)) {
        VideoMode = int16_t((VideoMode + 1) % kVideoModeCount);
        *result = Leave(kViewModeChanged);
        return true;
    }
    if (take(kPadMinus)) {
        VideoMode = int16_t((VideoMode + kVideoModeCount - 1) % kVideoModeCount);
        *result = Leave(kViewModeChanged);
        return true;
    }
    return false;
}

namespace {

char ViewerTitle[64] = "";

// Characters over the bar's own, keeping its colours.
void WriteBarText(int row, int column, const char* text, int cells) {
    for (int i = 0; text[i] != '\0' && i < cells; ++i) {
        const uint8_t c = uint8_t(text[i]);
        WriteText(StatusCellOffset(row, column + i), &c, 1);
    }
}

}  // namespace

void VIEW_SetTitle(const char* title) {
    std::snprintf(ViewerTitle, sizeof ViewerTitle, "%s", title != nullptr ? title : "");
}

void VIEW_Setup() {
    SetupRan = true;
    const LineMode& mode = Lines();
    TXT_SetTextMode(VideoMode == 1 ? 50 : 25);
    ForgetShownRows();
    TXT_CaptureGrey();
    TXT_FineScroll(0);
    TXT_WaitRetrace();
    LastVisibleLine = mode.lines_below_top;
    VIEW_Draw(0, 0);
    WriteText(0, StatusBarImage.data(), StatusBarImage.size());
    // The file's long name on the bar's top edge; a picture cut at the store's end says so
    // on its bottom edge.
    if (!FixedLayout()) {
        char text[80];
        if (ViewerTitle[0] != '\0') {
            std::snprintf(text, sizeof text, " %s ", ViewerTitle);
            WriteBarText(0, 3, text, 74);
        }
        if (PictureCut) {
            std::snprintf(text, sizeof text,
                          " Cut after %ld lines: the line store holds no more of this picture ",
                          long(PictureCutAt));
            WriteBarText(2, 3, text, 74);
        }
    }
    // The display starts after the status bar; rows are 82 cells (41 words) apart.
    TXT_WriteCrtc(pc::CrtcReg::kStartAddressHigh, 0x00);
    TXT_WriteCrtc(pc::CrtcReg::kStartAddressLow, 0xF4);
    TXT_WriteCrtc(pc::CrtcReg::kOffset, 0x29);
    TXT_SetBrightBackground(OruColor);
    if (StatusBar == 1 && VideoMode != 1) {
        for (int16_t line = kNoSplit; line >= mode.split; line = int16_t(line - kSlideStep)) {
            TXT_SplitLine(line);
            TXT_WaitRetrace();
        }
    }
}

int16_t VIEW_TextViewer() {
    const bool fixed = FixedLayout();
    const LineMode& mode = Lines();
    RevealHidden = 0;
    StatusVisible = StatusBar;
    StatusCounter = 1;
    if (DebugMode) {
        if (PictureCut) {
            // The same count as the status bar's note: the lines kept.
            DBG_Log("VIEW_TextViewer: cut after %ld lines: the line store holds no more.\n",
                    long(PictureCutAt));
        } else {
            DBG_Log("VIEW_TextViewer: This picture is %d lines long.\n", int(PictureLength));
        }
        Debug_Pause();
    }
    ForgetShownRows();
    // 8-line rows in 50-line mode, so no scan doubling.
    if (VideoMode == 1) {
        TXT_WriteCrtc(pc::CrtcReg::kMaxScanLine, uint8_t(TXT_ReadCrtc(pc::CrtcReg::kMaxScanLine) &
                                                         ~pc::CrtcReg::kMaxScanDouble));
    }
    const int64_t max = (int64_t(PictureLength) - mode.lines_below_top) * int64_t(mode.scan_lines);
    MaxPos = int32_t(std::clamp<int64_t>(max, 0, INT32_MAX / 2));
    if (!fixed) BlankIndicators();
    if (StatusBar == 2) StatusVisible = 0;
    if (VideoMode == 1 && StatusBar != 0 && !fixed) TXT_SplitLine(mode.split);
    // The fixed layout's display brought its own palette: greyscale works on that one.
    if (fixed && !SetupRan) TXT_CaptureGrey();

    for (auto& flag : KeyDown) flag = 0;
    KEY_InstallStateMap();
    TXT_SetCursor(CursorShape::Hidden);
    AutoScrolling = AutoScroll ? 1 : 0;
    Speed = AutoScroll ? TextStart : 0;
    Pos = 0;
    HPos = 0;
    HSpeed = 0;

    for (;;) {
        if (Held(kEsc) || Held(kEnter) || Held(kPadEnter)) {
            TXT_CursorNormal();
            KEY_RemoveStateMap();
            TXT_SetTextMode(25);
            SetupRan = false;
            return kViewLeft;
        }
        if (Held(kLeftShift) && Held(kRightShift)) {
            AutoScrolling = 1;
            Speed = TextStart;
        }
        StepVertical();
        StepToggles();
        StepPosition();
        StepHorizontal();
        int16_t result;
        if (RequestKey(&result)) return result;
        TXT_WaitRetrace();
        MovePan();
        DrawFrame();
        if (!fixed) ShowIndicators();
    }
}

void VIEW_Reset() {
    ViewerTitle[0] = '\0';
    ViewerFixedLayout = 0;
    Pos = 0;
    Speed = 0;
    AutoScrolling = 0;
    HPos = 0;
    HSpeed = 0;
    StatusVisible = 0;
    RevealHidden = 0;
    StatusCounter = GreyCounter = RevealCounter = 1;
    MaxPos = 0;
    LastVisibleLine = 0;
    SetupRan = false;
    ShownValid = false;
}
