// Detection of the VESA BIOS, the five 256-colour modes, the display page and the way back
// to text mode.
#include <cstring>

#include "kits/svga/screen.h"
#include "kits/svga/svgakit.h"
#include "runtime/dos.h"
#include "runtime/io.h"

namespace svgakit {

KitScreen Screen;
int16_t DetectedMemoryKb = 0;

namespace {

constexpr uint16_t kVesaDone = 0x004F;

rt::REGS Vesa(uint8_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0,
              rt::SREGS* segs = nullptr) {
    rt::REGS r{};
    r.x.ax = uint16_t(0x4F00 | function);
    r.x.bx = bx;
    r.x.cx = cx;
    r.x.dx = dx;
    rt::SREGS s{};
    if (segs == nullptr) segs = &s;
    rt::int86x(0x10, &r, &r, segs);
    return r;
}

int16_t SetVesaMode(uint16_t number, int width, int height) {
    // The mode must be listed as supported, 8 bits a pixel with a 64 KB window at A000h.
    const uint16_t segment = rt::TransferArea().segment;
    rt::SREGS segs{};
    segs.es = segment;
    rt::REGS r{};
    r.x.ax = 0x4F01;
    r.x.cx = number;
    r.x.di = 0;
    rt::int86x(0x10, &r, &r, &segs);
    if (r.x.ax != kVesaDone) return 0;
    uint8_t info[32];
    rt::far_to_native(info, rt::MK_FP(segment, 0), sizeof info);
    auto word = [&](int at) { return uint16_t(info[at] | info[at + 1] << 8); };
    if (!(word(0) & 0x01) || info[25] != 8 || word(4) != 64 || word(8) != 0xA000 ||
        word(16) != width) {
        return 0;
    }
    if (Vesa(0x02, number).x.ax != kVesaDone) return 0;
    Screen = KitScreen{width, height, true, -1, 0, 0, width - 1, height - 1};
    return 1;
}

}  // namespace

int16_t Detect() {
    const uint16_t segment = rt::TransferArea().segment;
    rt::SREGS segs{};
    segs.es = segment;
    rt::REGS r{};
    r.x.ax = 0x4F00;
    r.x.di = 0;
    rt::int86x(0x10, &r, &r, &segs);
    uint8_t info[20];
    rt::far_to_native(info, rt::MK_FP(segment, 0), sizeof info);
    if (r.x.ax != kVesaDone || std::memcmp(info, "VESA", 4) != 0) {
        DetectedMemoryKb = 0;
        return 0;
    }
    DetectedMemoryKb = int16_t(uint16_t(info[18] | info[19] << 8) * 64);
    return kChipsetVesa;
}

int16_t Set320x200() {
    rt::REGS r{};
    r.x.ax = 0x0013;
    rt::int86(0x10, &r, &r);
    r.x.ax = 0x0F00;
    rt::int86(0x10, &r, &r);
    if ((r.h.al & 0x7F) != 0x13) return 0;
    Screen = KitScreen{320, 200, false, -1, 0, 0, 319, 199};
    return 1;
}

int16_t Set640x400() {
    return SetVesaMode(0x100, 640, 400);
}
int16_t Set640x480() {
    return SetVesaMode(0x101, 640, 480);
}
int16_t Set800x600() {
    return SetVesaMode(0x103, 800, 600);
}
int16_t Set1024x768() {
    return SetVesaMode(0x105, 1024, 768);
}

int16_t ScreenWidth() {
    return int16_t(Screen.width);
}
int16_t ScreenHeight() {
    return int16_t(Screen.height);
}

void SetPage(int16_t page) {
    // The kit keeps one page: drawing and display both start at video memory 0, where
    // every mode set leaves them.
    (void)page;
}

void RestoreTextMode() {
    rt::REGS r{};
    r.x.ax = 0x0003;
    rt::int86(0x10, &r, &r);
    Screen = KitScreen{};
}

}  // namespace svgakit
