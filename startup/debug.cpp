#include "startup/debug.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "browser/config.h"
#include "runtime/dos.h"
#include "runtime/far.h"
#include "textview/input.h"
#include "textview/textscreen.h"

int16_t DesqviewMajor = 0, DesqviewMinor = 0;

namespace {

constexpr int kLogLines = 4;
constexpr int kLineSize = 80;
constexpr int kScreenColumns = 80;
constexpr int kWindowRows = 6;
constexpr int kWindowBytes = kWindowRows * kScreenColumns * 2;
// Messages start inside the frame and never run over its right edge.
constexpr int kTextColumn = 2;
constexpr int kTextWidth = 76;
constexpr uint16_t kTextSegment = 0xB800;

constexpr std::array<uint8_t, kWindowBytes> BuildDebugWindow() {
    std::array<uint8_t, kWindowBytes> image{};
    auto put = [&image](int row, int column, uint8_t ch, uint8_t attr) {
        const int at = (row * kScreenColumns + column) * 2;
        image[size_t(at)] = ch;
        image[size_t(at + 1)] = attr;
    };
    put(0, 0, 0xDB, 0x7F);
    for (int c = 1; c <= 77; ++c) put(0, c, 0xDF, 0x8F);
    put(0, 78, 0xDF, 0x7F);
    put(0, 79, 0xDC, 0x78);
    for (int row = 1; row <= 4; ++row) {
        put(row, 0, 0xDB, 0x7F);
        put(row, 1, 0xDB, 0x78);
        for (int c = 2; c <= 77; ++c) put(row, c, ' ', 0x70);
        put(row, 78, 0xDB, 0x7F);
        put(row, 79, 0xDB, 0x78);
    }
    put(5, 0, 0xDF, 0x7F);
    put(5, 1, 0xDC, 0x78);
    for (int c = 2; c <= 78; ++c) put(5, c, 0xDF, 0x8F);
    put(5, 79, 0xDB, 0x78);
    return image;
}

}  // namespace

// The frame with its grey message area, as it lies in text memory (6 rows of 160 bytes).
static constexpr std::array<uint8_t, kWindowBytes> DebugWindow = BuildDebugWindow();

static char LogLines[kLogLines][kLineSize];
static int16_t LogCount = 0;

static void DrawWindow() {
    rt::far_from_native(rt::MK_FP(kTextSegment, 0), DebugWindow.data(), DebugWindow.size());
    for (int i = 0; i < LogCount; ++i) {
        rt::far_ptr<uint8_t> cell(kTextSegment,
                                  uint16_t(((1 + i) * kScreenColumns + kTextColumn) * 2));
        for (int k = 0; k < kTextWidth; ++k) {
            const uint8_t ch = uint8_t(LogLines[i][k]);
            // The line feed that ends most messages, a tab or a graphics character all end
            // the visible text.
            if (ch < 0x20 || ch > 0x7E) break;
            cell[2 * k] = ch;
        }
    }
}

void DBG_Log(const char* format, ...) {
    // The window's grey backgrounds need attribute bit 7 to mean a bright background.
    TXT_SetBrightBackground(1);
    char* line;
    if (LogCount == kLogLines) {
        for (int i = 1; i < kLogLines; ++i) std::memcpy(LogLines[i - 1], LogLines[i], kLineSize);
        line = LogLines[kLogLines - 1];
    } else {
        line = LogLines[LogCount++];
    }
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, kLineSize, format == nullptr ? "" : format, args);
    va_end(args);
    DrawWindow();
}

void DBG_Reset() {
    std::memset(LogLines, 0, sizeof LogLines);
    LogCount = 0;
}

void Debug_Pause() {
    if (!DebugMode) return;
    DBG_Log("Debug_Pause: Press a key...");
    IN_WaitInput();
}

int16_t I_DetectDesqview() {
    rt::REGS r{};
    r.x.ax = 0x2B01;  // a set-date call that DESQview recognises by its "DESQ" date
    r.x.cx = 0x4445;
    r.x.dx = 0x5351;
    rt::int86(0x21, &r, &r);
    if (r.h.al == 0xFF) return 0;
    DesqviewMajor = r.h.bh;
    DesqviewMinor = r.h.bl;
    return 1;
}

int16_t I_DetectWin() {
    rt::REGS r{};
    r.x.ax = 0x1600;
    rt::int86(0x2F, &r, &r);
    if (r.h.al == 0x00 || r.h.al == 0x80) return 0;
    return r.h.al;
}

int16_t I_DetectOS2() {
    rt::REGS r{};
    r.h.ah = 0x30;
    rt::int86(0x21, &r, &r);
    // The OS/2 DOS boxes report their own version times ten as the DOS major version.
    if (r.h.al == 10) return 1;
    if (r.h.al == 20) return 2;
    return 0;
}

int16_t I_DetectXDOS() {
    rt::REGS r{};
    r.x.ax = 0xD44D;
    r.x.bx = 0;
    rt::int86(0x2F, &r, &r);
    if (r.x.ax == 0x44DD) return 1;
    r = rt::REGS{};
    r.x.ax = 0xE44D;
    r.x.bx = 0;
    rt::int86(0x2F, &r, &r);
    if (r.x.ax == 0x44EE) return 2;
    return 0;
}
