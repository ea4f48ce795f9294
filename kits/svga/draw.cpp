// Points, block scrolls and the palette, through the bank window and the DAC ports.
#include <algorithm>

#include "kits/svga/screen.h"
#include "kits/svga/svgakit.h"
#include "machine/vga.h"
#include "runtime/dos.h"

namespace svgakit {

namespace {

constexpr uint32_t kBankBytes = 0x10000;
constexpr uint16_t kVideoSegment = 0xA000;
// MoveRow's buffer holds one row of this size and has no check of its own, so a wider mode would
// need it raised first.
constexpr int kWidestRow = 1024;

// Positions the window over the bank holding `address` and gives the offset in it.
uint16_t Window(uint32_t address) {
    // The 320x200 screen takes 64000 bytes and fits one segment, so the address already is the
    // offset.
    if (!Screen.banked) return uint16_t(address);
    const int bank = int(address / kBankBytes);
    // Screen.bank remembers the last position, so runs within one bank cost no BIOS call; a mode
    // set leaves it at -1, which forces the first call. Address 70000 gives bank 1 and offset
    // 4464.
    if (bank != Screen.bank) {
        rt::REGS r{};
        r.x.ax = 0x4F05;
        r.x.bx = 0x0000;  // set window A
        r.x.dx = uint16_t(bank);
        rt::int86(0x10, &r, &r);
        Screen.bank = bank;
    }
    return uint16_t(address % kBankBytes);
}

// The part of a run [address, address + count) that lies in one bank.
int InBank(uint32_t address, int count) {
    if (!Screen.banked) return count;
    // With 100 bytes to go at address 65500, this gives 36; the caller's next turn takes the other
    // 64 from offset 0 of bank 1.
    return int(std::min<uint32_t>(uint32_t(count), kBankBytes - address % kBankBytes));
}

struct Clipped {
    int left, top, right, bottom;
    bool empty;
};

Clipped ClipToScreen(int x1, int y1, int x2, int y2) {
    // The corners may come in any order, and the result includes both ends. In text mode the right
    // and bottom limits are -1, so every rectangle comes out empty.
    Clipped c{std::max(std::min(x1, x2), Screen.clip_left),
              std::max(std::min(y1, y2), Screen.clip_top),
              std::min(std::max(x1, x2), Screen.clip_right),
              std::min(std::max(y1, y2), Screen.clip_bottom), false};
    c.empty = c.left > c.right || c.top > c.bottom;
    return c;
}

uint32_t At(int x, int y) {
    return uint32_t(y) * uint32_t(Screen.width) + uint32_t(x);
}

// One row of the rectangle moves from row `from` to row `to`.
void MoveRow(const Clipped& c, int from, int to) {
    // There is one bank window, and the two rows may lie in different banks, so the whole row is
    // copied out before any of it is written back.
    uint8_t row[kWidestRow];
    const int count = c.right - c.left + 1;
    ReadRun(At(c.left, from), row, count);
    WriteRun(At(c.left, to), row, count);
}

}  // namespace

uint32_t PointsPlotted = 0;

void WriteRun(uint32_t address, const uint8_t* bytes, int count) {
    // The run is cut at each bank border, and Window is asked again for each part, since an offset
    // holds only for the bank it was computed in. A count of 0 or less touches nothing.
    while (count > 0) {
        const int part = InBank(address, count);
        rt::far_from_native(rt::MK_FP(kVideoSegment, Window(address)), bytes, size_t(part));
        address += uint32_t(part);
        bytes += part;
        count -= part;
    }
}

void ReadRun(uint32_t address, uint8_t* bytes, int count) {
    while (count > 0) {
        const int part = InBank(address, count);
        rt::far_to_native(bytes, rt::MK_FP(kVideoSegment, Window(address)), size_t(part));
        address += uint32_t(part);
        bytes += part;
        count -= part;
    }
}

void FillRun(uint32_t address, uint8_t value, int count) {
    while (count > 0) {
        const int part = InBank(address, count);
        rt::far_memset(rt::MK_FP(kVideoSegment, Window(address)), value, size_t(part));
        address += uint32_t(part);
        count -= part;
    }
}

void PlotPoint(int16_t draw_mode, int16_t colour, int16_t x, int16_t y) {
    if (draw_mode != kDrawReplace) return;
    // This test also keeps negative coordinates from reaching the unsigned arithmetic in At.
    if (x < Screen.clip_left || x > Screen.clip_right || y < Screen.clip_top ||
        y > Screen.clip_bottom) {
        return;
    }
    ++PointsPlotted;
    const uint32_t address = At(x, y);
    rt::far_ptr<uint8_t>(kVideoSegment, Window(address))[0] = uint8_t(colour);
}

void ScrollUp(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t rows, int16_t colour) {
    const Clipped c = ClipToScreen(x1, y1, x2, y2);
    if (c.empty || rows <= 0) return;
    const int height = c.bottom - c.top + 1;
    // A scroll by the full height or more moves no row, and the fill loop then covers the whole
    // rectangle.
    const int moved = std::max(0, height - rows);
    // Going from the top down reads each row before it is overwritten. With rows 10 to 19 and a
    // scroll of 3, rows 13 to 19 go to 10 to 16, then 17 to 19 are filled.
    for (int i = 0; i < moved; ++i) MoveRow(c, c.top + rows + i, c.top + i);
    for (int y = c.top + moved; y <= c.bottom; ++y)
        FillRun(At(c.left, y), uint8_t(colour), c.right - c.left + 1);
}

void ScrollDown(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t rows, int16_t colour) {
    const Clipped c = ClipToScreen(x1, y1, x2, y2);
    if (c.empty || rows <= 0) return;
    const int height = c.bottom - c.top + 1;
    const int moved = std::max(0, height - rows);
    // The order is reversed here, from the bottom up, for the same reason: rows 16 down to 10 go
    // to 19 down to 13, then 10 to 12 are filled.
    for (int i = 0; i < moved; ++i) MoveRow(c, c.bottom - rows - i, c.bottom - i);
    for (int y = c.top; y < c.top + height - moved; ++y)
        FillRun(At(c.left, y), uint8_t(colour), c.right - c.left + 1);
}

void SetPaletteRange(const uint8_t* table, int16_t first, int16_t last) {
    if (table == nullptr) return;
    first = std::max<int16_t>(first, 0);
    last = std::min<int16_t>(last, 255);
    if (first > last) return;
    // The index is sent once, because the DAC moves to its next entry after three data bytes. With
    // first at 16, the table's first three bytes load entry 16.
    rt::outportb(pc::VgaPort::kDacWriteIndex, uint8_t(first));
    for (int i = 0; i <= last - first; ++i) {
        for (int c = 0; c < 3; ++c)
            rt::outportb(pc::VgaPort::kDacData, uint8_t(table[i * 3 + c] & 0x3F));
    }
}

}  // namespace svgakit
