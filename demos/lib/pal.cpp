/*
 * Reads and writes the VGA palette through the DAC ports and shifts all 256 entries one step
 * brighter or darker. The shifts keep no copy: they read each entry back from the DAC, so repeated
 * calls build on whatever it holds.
 */
#include "demos/lib/pal.h"

#include "machine/vga.h"
#include "runtime/dos.h"

namespace demo {

using pc::VgaPort;

void SetPal(uint8_t colorno, uint8_t r, uint8_t g, uint8_t b) {
    // The index goes first, then red, green and blue in that order.
    rt::outportb(VgaPort::kDacWriteIndex, colorno);
    rt::outportb(VgaPort::kDacData, r);
    rt::outportb(VgaPort::kDacData, g);
    rt::outportb(VgaPort::kDacData, b);
}

void GetPal(uint8_t colorno, uint8_t& r, uint8_t& g, uint8_t& b) {
    rt::outportb(VgaPort::kDacReadIndex, colorno);
    r = rt::inportb(VgaPort::kDacData);
    g = rt::inportb(VgaPort::kDacData);
    b = rt::inportb(VgaPort::kDacData);
}

void PalInc() {
    for (int i = 0; i < 256; ++i) {
        uint8_t r, g, b;
        GetPal(uint8_t(i), r, g, b);
        // Stopping at 63 matters because 64 would wrap to 0 in the 6-bit DAC.
        if (r < 63) ++r;
        if (g < 63) ++g;
        if (b < 63) ++b;
        SetPal(uint8_t(i), r, g, b);
    }
}

void PalDec() {
    for (int i = 0; i < 256; ++i) {
        uint8_t r, g, b;
        GetPal(uint8_t(i), r, g, b);
        if (r > 0) --r;
        if (g > 0) --g;
        if (b > 0) --b;
        SetPal(uint8_t(i), r, g, b);
    }
}

}  // namespace demo
