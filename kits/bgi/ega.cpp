#include "kits/bgi/ega.h"

#include "machine/vga.h"
#include "runtime/dos.h"
#include "runtime/far.h"

namespace bgi::ega {

namespace {

using pc::GcReg;
using pc::SeqReg;
using pc::VgaPort;
constexpr uint8_t kWriteMode2 = 2;

const rt::far_ptr<uint8_t> kScreen(0xA000, 0);

// What the registers hold, so repeated values are not written again.
uint8_t BitMask = 0xFF, Function = 0, Mode = 0, MapMask = 0x0F;

void Gc(uint8_t index, uint8_t value) {
    rt::outport(VgaPort::kGcIndex, uint16_t(index | (value << 8)));
}
void SetBitMask(uint8_t mask) {
    if (mask != BitMask) Gc(GcReg::kBitMask, BitMask = mask);
}
void SetMode(uint8_t mode) {
    if (mode != Mode) Gc(GcReg::kMode, Mode = mode);
}
void SetMapMask(uint8_t mask) {
    if (mask != MapMask)
        rt::outport(VgaPort::kSeqIndex, uint16_t(SeqReg::kMapMask | ((MapMask = mask) << 8)));
}
uint16_t Offset(int x, int y) {
    return uint16_t(y * kRowBytes + (x >> 3));
}
// Writes colour to the bits of `mask` at offset (write mode 2; the read loads the latches
// that keep the other bits).
void Put(uint16_t offset, uint8_t mask, uint8_t colour) {
    SetBitMask(mask);
    (void)uint8_t(kScreen[offset]);
    kScreen[offset] = colour;
}

}  // namespace

void Begin() {
    Gc(GcReg::kSetReset, 0);
    Gc(GcReg::kEnableSetReset, 0);
    Gc(GcReg::kDataRotate, Function = 0);
    Gc(GcReg::kMode, Mode = kWriteMode2);
    Gc(GcReg::kBitMask, BitMask = 0xFF);
    Gc(GcReg::kColourDontCare, 0x0F);
    rt::outport(VgaPort::kSeqIndex, uint16_t(SeqReg::kMapMask | ((MapMask = 0x0F) << 8)));
}

void SetFunction(uint8_t function) {
    if (function != Function) Gc(GcReg::kDataRotate, Function = function);
}

void Plot(int x, int y, uint8_t colour) {
    SetMode(kWriteMode2);
    Put(Offset(x, y), uint8_t(0x80 >> (x & 7)), colour);
}

uint8_t Read(int x, int y) {
    SetMode(kWriteMode2);
    const uint16_t offset = Offset(x, y);
    const uint8_t bit = uint8_t(0x80 >> (x & 7));
    uint8_t colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        Gc(GcReg::kReadMapSelect, uint8_t(plane));
        if (kScreen[offset] & bit) colour |= uint8_t(1 << plane);
    }
    return colour;
}

void PatternSpan(int y, int x0, int x1, uint8_t pattern, uint8_t colour, uint8_t background) {
    if (x0 > x1) return;
    SetMode(kWriteMode2);
    const uint8_t saved = Function;
    SetFunction(0);
    for (int column = x0 >> 3; column <= x1 >> 3; ++column) {
        uint8_t mask = 0xFF;
        if (column == x0 >> 3) mask &= uint8_t(0xFF >> (x0 & 7));
        if (column == x1 >> 3) mask &= uint8_t(0xFF << (7 - (x1 & 7)));
        const uint16_t offset = uint16_t(y * kRowBytes + column);
        if (pattern == 0xFF || colour == background) {
            Put(offset, mask, colour);
            continue;
        }
        if (mask & pattern) Put(offset, uint8_t(mask & pattern), colour);
        if (mask & ~pattern) Put(offset, uint8_t(mask & ~pattern), background);
    }
    SetFunction(saved);
}

void ReadRow(int y, int x0, int n, uint8_t* colours) {
    for (int i = 0; i < n; ++i) colours[i] = 0;
    if (n <= 0) return;
    const int x1 = x0 + n - 1;
    for (int plane = 0; plane < 4; ++plane) {
        Gc(GcReg::kReadMapSelect, uint8_t(plane));
        for (int column = x0 >> 3; column <= x1 >> 3; ++column) {
            const uint8_t bits = kScreen[uint16_t(y * kRowBytes + column)];
            for (int b = 0; b < 8; ++b) {
                const int x = column * 8 + b;
                if (x < x0 || x > x1) continue;
                if (bits & (0x80 >> b)) colours[x - x0] |= uint8_t(1 << plane);
            }
        }
    }
}

void WriteRow(int y, int x0, int n, const uint8_t* colours) {
    if (n <= 0) return;
    const int x1 = x0 + n - 1;
    // Write mode 0 with no rotation: each plane's byte goes through the bit mask.
    SetMode(0);
    const uint8_t saved = Function;
    SetFunction(0);
    for (int column = x0 >> 3; column <= x1 >> 3; ++column) {
        uint8_t mask = 0;
        uint8_t planes[4] = {0, 0, 0, 0};
        for (int b = 0; b < 8; ++b) {
            const int x = column * 8 + b;
            if (x < x0 || x > x1) continue;
            mask |= uint8_t(0x80 >> b);
            for (int plane = 0; plane < 4; ++plane) {
                if (colours[x - x0] & (1 << plane)) planes[plane] |= uint8_t(0x80 >> b);
            }
        }
        const uint16_t offset = uint16_t(y * kRowBytes + column);
        SetBitMask(mask);
        (void)uint8_t(kScreen[offset]);
        for (int plane = 0; plane < 4; ++plane) {
            SetMapMask(uint8_t(1 << plane));
            kScreen[offset] = planes[plane];
        }
    }
    SetMapMask(0x0F);
    SetMode(kWriteMode2);
    SetFunction(saved);
}

uint8_t MatchByte(int y, int column, uint8_t colour) {
    Gc(GcReg::kColourCompare, colour);
    SetMode(kWriteMode2 | GcReg::kModeReadMode1);
    const uint8_t bits = kScreen[uint16_t(y * kRowBytes + column)];
    SetMode(kWriteMode2);
    return bits;
}

}  // namespace bgi::ega
