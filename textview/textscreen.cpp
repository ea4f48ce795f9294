#include "textview/textscreen.h"

#include "browser/config.h"
#include "runtime/dos.h"
#include "runtime/io.h"
#include "store/memory.h"

int16_t PaletteIsColour = 1;
const uint8_t kTextDacMap[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

namespace {

void Bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    rt::REGS r{};
    r.x.ax = ax;
    r.x.bx = bx;
    r.x.cx = cx;
    r.x.dx = dx;
    rt::int86(0x10, &r, &r);
}

void Sequencer(uint8_t index, uint8_t value) {
    rt::outportb(0x3C4, index);
    rt::outportb(0x3C5, value);
}

}  // namespace

void TXT_WriteCrtc(uint8_t index, uint8_t value) {
    rt::outportb(0x3D4, index);
    rt::outportb(0x3D5, value);
}

uint8_t TXT_ReadCrtc(uint8_t index) {
    rt::outportb(0x3D4, index);
    return rt::inportb(0x3D5);
}

void TXT_SetTextMode(int16_t lines) {
    Bios(0x0003);
    if (lines == 50) Bios(0x1112, 0x0000);
}

void TXT_SetBrightBackground(int16_t on) {
    Bios(0x1003, on ? 0 : 1);
}

void TXT_Timing8Dot() {
    Sequencer(0, 0x01);
    Sequencer(1, 0x03);
    rt::outportb(0x3C2, 0x63);
    Sequencer(0, 0x03);
    TXT_WriteCrtc(9, 0x4F);
}

void TXT_LoadFont(const uint8_t* glyphs) {
    // The BIOS reads the table at ES:BP, here from the run-time library's transfer area.
    rt::far_void area(rt::TransferArea().segment, 0x4000);
    rt::far_from_native(area, glyphs, 4096);
    rt::REGPACK r{};
    r.r_ax = 0x1110;
    r.r_bx = 0x1000;  // 16 bytes a glyph, font block 0
    r.r_cx = 256;
    r.r_dx = 0;
    r.r_es = area.seg;
    r.r_bp = area.off;
    rt::intr(0x10, &r);
}

void TXT_SetPalette16(const uint8_t* table) {
    for (int colour = 0; colour < 16; ++colour) {
        rt::outportb(0x3C8, kTextDacMap[colour]);
        rt::outportb(0x3C9, table[colour * 3]);
        rt::outportb(0x3C9, table[colour * 3 + 1]);
        rt::outportb(0x3C9, table[colour * 3 + 2]);
    }
}

void TXT_FineScroll(int16_t n) {
    rt::disable();
    TXT_WriteCrtc(8, SmoothScroll ? uint8_t(n & 0x1F) : 0);
    rt::enable();
}

void TXT_SplitLine(int16_t n) {
    TXT_WriteCrtc(0x18, uint8_t(n & 0xFF));
    uint8_t overflow = TXT_ReadCrtc(7);
    TXT_WriteCrtc(7, (n & 0x100) ? uint8_t(overflow | 0x10) : uint8_t(overflow & ~0x10));
    TXT_WriteCrtc(9, uint8_t(TXT_ReadCrtc(9) & ~0x40));
}

void TXT_PanPixels(int16_t n) {
    rt::inportb(0x3DA);
    rt::outportb(0x3C0, 0x33);
    rt::outportb(0x3C0, uint8_t(n));
}

void TXT_WaitRetrace() {
    while (rt::inportb(0x3DA) & 8) {
    }
    while (!(rt::inportb(0x3DA) & 8)) {
    }
}

void TXT_CaptureGrey() {
    if (PaletteSave == nullptr || PaletteGrey == nullptr) return;  // before the memory set-up
    rt::outportb(0x3C7, 0);
    for (int i = 0; i < 768; ++i) PaletteSave[i] = rt::inportb(0x3C9);
    for (int entry = 0; entry < 256; ++entry) {
        int sum = PaletteSave[entry * 3] + PaletteSave[entry * 3 + 1] + PaletteSave[entry * 3 + 2];
        uint8_t g = uint8_t(sum / 3);
        PaletteGrey[entry * 3] = PaletteGrey[entry * 3 + 1] = PaletteGrey[entry * 3 + 2] = g;
    }
    PaletteIsColour = 1;
}

void TXT_ToggleGrey() {
    if (PaletteSave == nullptr || PaletteGrey == nullptr) return;
    PaletteIsColour = int16_t(1 - PaletteIsColour);
    const uint8_t* source = PaletteIsColour ? PaletteSave : PaletteGrey;
    rt::outportb(0x3C8, 0);
    for (int i = 0; i < 768; ++i) rt::outportb(0x3C9, source[i]);
}

void TXT_SetCursor(CursorShape shape) {
    // Start line 20h hides the cursor; lines 6-7 are the colour text mode's underline.
    Bios(0x0100, 0, shape == CursorShape::Hidden ? 0x2000 : 0x0607);
}

void TXT_PlaceCursor(int16_t column, int16_t row) {
    Bios(0x0200, 0, 0, uint16_t((row << 8) | (column & 0xFF)));
}
