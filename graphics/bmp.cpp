#include "graphics/bmp.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "browser/config.h"
#include "graphics/vga_cells.h"
#include "runtime/dir.h"
#include "runtime/io.h"
#include "runtime/stdio.h"
#include "startup/debug.h"
#include "store/line_store.h"
#include "store/percent.h"
#include "store/scratch_file.h"

namespace {

// A row is as wide as the widest picture the store can hold, padded to 4 bytes.
constexpr int32_t kRowRoom = 32768;

void Put16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}
void Put32(uint8_t* at, uint32_t value) {
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

uint32_t RowBytes(int32_t columns) {
    return (uint32_t(columns) + 3) & ~3u;
}

// All bytes or a failure: DOS's own error, or a full disk when fewer bytes went out.
bool WriteAll(int handle, const uint8_t* bytes, uint32_t count) {
    const int written = rt::write(handle, bytes, unsigned(count));
    if (written == int(count)) return true;
    if (written >= 0) rt::errno_code = rt::kErrNoSpace;
    return false;
}

void ReportFailure() {
    BMP_SayFailure("ARGH: %s", rt::strerror(rt::errno_code));
    if (DebugMode) Debug_Pause();
}

}  // namespace

char BmpFailure[160] = "";

void BMP_ClearFailure() {
    BmpFailure[0] = '\0';
}

void BMP_SayFailure(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(BmpFailure, sizeof BmpFailure, format, args);
    va_end(args);
    rt::eprintf("%s\n", BmpFailure);
}

static uint8_t TopRow[kRowRoom], BottomRow[kRowRoom];
static uint8_t Header[kBmpPixelOffset];

void BMP_FillHeader(uint8_t* header, int32_t columns, int32_t n) {
    const uint32_t image = RowBytes(columns) * 2 * uint32_t(n);
    std::memset(header, 0, kBmpPixelOffset);
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, kBmpPixelOffset + image);
    Put32(header + 10, kBmpPixelOffset);
    Put32(header + 14, 40);
    Put32(header + 18, uint32_t(columns));
    Put32(header + 22, 2 * uint32_t(n));  // positive: bottom row first
    Put16(header + 26, 1);
    Put16(header + 28, 8);
    Put32(header + 34, image);
    // Colours as blue, green, red, 0, each 6-bit DAC value v widened to 4v + 3. The pixels
    // begin at 1,076, two bytes before the table's end: of entry 255, which no pixel uses,
    // only blue and green (both zero) are the header's, its red and last byte are the first
    // two pixels.
    uint8_t* table = header + kBmpHeaderBytes;
    for (int entry = 0; entry < kLastBlendEntry + 1; ++entry) {
        for (int c = 0; c < 3; ++c) {
            table[entry * 4 + 2 - c] = uint8_t(4 * VGA_Palette[entry * 3 + c] + 3);
        }
    }
}

// The two pixel rows of text line n: its cells' top and bottom colours (the spare cells are
// not part of the bitmap; padding bytes stay zero).
static void BuildRows(int32_t line, int32_t columns) {
    const ScreenCell* record = LS_Line(line);
    for (int32_t x = 0; x < columns; ++x) {
        const CellColours c =
            record != nullptr ? VGA_CellColoursAt(x, line, record[x].character, record[x].attribute)
                              : CellColours{0, 0};
        TopRow[x] = c.top;
        BottomRow[x] = c.bottom;
    }
}

bool BMP_Write(const char* name, int32_t n) {
    const int32_t columns = PictureColumns;
    // An empty picture has no pixel rows, and a bitmap of none is no picture: no file.
    if (n < 1 || columns < 1 || name == nullptr) return false;
    if (VGA_BuildPalette(n) != 0) return false;
    BMP_FillHeader(Header, columns, n);
    if (DebugMode) {
        DBG_Log("Opening %s", name);
        Debug_Pause();
    }
    char scratch[rt::MAXPATH];
    const int handle = SCR_Create(name, scratch, sizeof scratch);
    if (handle < 0) {
        if (DebugMode) DBG_Log("Open Failed!");
        ReportFailure();
        return false;
    }
    bool ok = WriteAll(handle, Header, kBmpPixelOffset);
    if (DebugMode) {
        DBG_Log("Writing Header...");
        Debug_Pause();
    }
    PCT_DrawBox();
    const uint32_t row_bytes = RowBytes(columns);
    std::memset(TopRow, 0, row_bytes);
    std::memset(BottomRow, 0, row_bytes);
    for (int32_t i = 0; ok && i < n; ++i) {
        if ((int64_t(1000) * i / n) % 10 == 0) PCT_SetGauge(int16_t(int64_t(100) * i / n));
        BuildRows(n - 1 - i, columns);
        ok = WriteAll(handle, BottomRow, row_bytes) && WriteAll(handle, TopRow, row_bytes);
    }
    int error = rt::errno_code;
    const bool closed = rt::close(handle) == 0;
    if (ok && !closed) error = rt::errno_code;
    // Only a whole bitmap takes the name (a file there is replaced in one step); a short one
    // goes, and the failure is told as an open failure is.
    if (ok && closed) {
        if (SCR_Replace(scratch, name) == 0) return true;
        error = rt::errno_code;
    } else {
        rt::unlink(scratch);
    }
    if (DebugMode) DBG_Log("Write Failed!");
    rt::errno_code = error;
    ReportFailure();
    return false;
}
