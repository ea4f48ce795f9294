#include "demos/lib/pal.h"

#include "runtime/dos.h"

namespace demo {

static constexpr uint16_t kDacReadIndex = 0x3C7;
static constexpr uint16_t kDacWriteIndex = 0x3C8;
static constexpr uint16_t kDacData = 0x3C9;

void SetPal(uint8_t colorno, uint8_t r, uint8_t g, uint8_t b) {
    rt::outportb(kDacWriteIndex, colorno);
    rt::outportb(kDacData, r);
    rt::outportb(kDacData, g);
    rt::outportb(kDacData, b);
}

void GetPal(uint8_t colorno, uint8_t& r, uint8_t& g, uint8_t& b) {
    rt::outportb(kDacReadIndex, colorno);
    r = rt::inportb(kDacData);
    g = rt::inportb(kDacData);
    b = rt::inportb(kDacData);
}

void PalInc() {
    for (int i = 0; i < 256; ++i) {
        uint8_t r, g, b;
        GetPal(uint8_t(i), r, g, b);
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
