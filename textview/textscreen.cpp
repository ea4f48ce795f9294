/*
 * Drives the VGA text screen by two routes: BIOS int 10h calls for modes, fonts, cursor and
 * blinking, and direct port writes for timing, colours, scrolling, split and panning. Nearly all
 * state lives in the hardware registers; memory holds only the grey flag and two palette copies. A
 * mode set makes the BIOS reload its own font, palette and CRTC values, so TXT_SetTextMode has to
 * come before the other set-up calls. TXT_CaptureGrey has to run before TXT_ToggleGrey, which
 * sends out whatever was captured.
 */
#include "textview/textscreen.h"

#include "browser/config.h"
#include "machine/vga.h"
#include "runtime/dos.h"
#include "runtime/io.h"
#include "store/memory.h"

int16_t PaletteIsColour = 1;
const uint8_t kTextDacMap[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

namespace {

// The registers the BIOS hands back are dropped, so this suits only calls that set something.
void Bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    rt::REGS r{};
    r.x.ax = ax;
    r.x.bx = bx;
    r.x.cx = cx;
    r.x.dx = dx;
    rt::int86(0x10, &r, &r);
}

using pc::AttrReg;
using pc::CrtcReg;
using pc::SeqReg;
using pc::VgaPort;

void Sequencer(uint8_t index, uint8_t value) {
    rt::outportb(VgaPort::kSeqIndex, index);
    rt::outportb(VgaPort::kSeqData, value);
}

}  // namespace

void TXT_WriteCrtc(uint8_t index, uint8_t value) {
    rt::outportb(VgaPort::kCrtcIndex, index);
    rt::outportb(VgaPort::kCrtcData, value);
}

uint8_t TXT_ReadCrtc(uint8_t index) {
    rt::outportb(VgaPort::kCrtcIndex, index);
    return rt::inportb(VgaPort::kCrtcData);
}

void TXT_SetTextMode(int16_t lines) {
    Bios(0x0003);
    // The 8-line ROM font turns the 400 scan lines into 50 rows; any other value of lines stays at
    // 25.
    if (lines == 50) Bios(0x1112, 0x0000);
}

void TXT_SetBrightBackground(int16_t on) {
    // The BIOS flag is the other way round: 1 means blinking, 0 gives attribute bit 7 to the
    // background.
    Bios(0x1003, on ? 0 : 1);
}

void TXT_Timing8Dot() {
    // 8-dot cells on the 25 MHz clock: 640 x 400 at 70 Hz, 16-line characters.
    Sequencer(SeqReg::kReset, 0x01);  // synchronous reset while the clock changes
    Sequencer(SeqReg::kClockingMode, 0x03);
    rt::outportb(VgaPort::kMiscWrite, 0x63);
    Sequencer(SeqReg::kReset, 0x03);
    // 4Fh is 15 in the low five bits, for 16-line cells, plus bit 9 of the line compare, which
    // TXT_SplitLine clears again.
    TXT_WriteCrtc(CrtcReg::kMaxScanLine, 0x4F);
}

void TXT_LoadFont(const uint8_t* glyphs) {
    TXT_LoadFontBlock(glyphs, 0);
}

void TXT_SelectCharMaps(uint8_t select) {
    Bios(0x1103, select);
}

namespace {

// The BIOS loads a user font from ES:BP, here from the run-time library's transfer area:
// function 1110h also sets the cell height to the glyphs', 1100h leaves it.
void LoadGlyphs(const uint8_t* glyphs, uint8_t block, uint8_t height, uint16_t function) {
    // The area can be reused after the call, because the BIOS copies the glyphs into font memory.
    rt::far_void area(rt::TransferArea().segment, 0x4000);
    rt::far_from_native(area, glyphs, 256u * height);
    rt::REGPACK r{};
    r.r_ax = function;
    r.r_bx = uint16_t(height << 8 | block);
    r.r_cx = 256;
    r.r_dx = 0;
    r.r_es = area.seg;
    r.r_bp = area.off;
    rt::intr(0x10, &r);
}

}  // namespace

void TXT_LoadFont8Block(const uint8_t* glyphs, uint8_t block) {
    LoadGlyphs(glyphs, block, 8, 0x1100);
}

void TXT_LoadFontBlock(const uint8_t* glyphs, uint8_t block) {
    // The BIOS reads the table at ES:BP, here from the run-time library's transfer area.
    rt::far_void area(rt::TransferArea().segment, 0x4000);
    rt::far_from_native(area, glyphs, 4096);
    rt::REGPACK r{};
    r.r_ax = 0x1110;
    r.r_bx = uint16_t(0x1000 | block);  // 16 bytes a glyph
    r.r_cx = 256;
    r.r_dx = 0;
    r.r_es = area.seg;
    r.r_bp = area.off;
    rt::intr(0x10, &r);
}

void TXT_SetPalette16(const uint8_t* table) {
    for (int colour = 0; colour < 16; ++colour) {
        // The DAC entries are not consecutive, so the index is set anew for each colour: colour 6
        // goes to entry 20, colour 8 to entry 56.
        rt::outportb(VgaPort::kDacWriteIndex, kTextDacMap[colour]);
        rt::outportb(VgaPort::kDacData, table[colour * 3]);
        rt::outportb(VgaPort::kDacData, table[colour * 3 + 1]);
        rt::outportb(VgaPort::kDacData, table[colour * 3 + 2]);
    }
}

// Interrupts are off so that no handler can come between the index and data writes; they are on
// afterwards, whatever they were before. With SmoothScroll off the offset stays 0 and the picture
// moves by whole rows.
void TXT_FineScroll(int16_t n) {
    rt::disable();
    TXT_WriteCrtc(CrtcReg::kPresetRowScan, SmoothScroll ? uint8_t(n & 0x1F) : 0);
    rt::enable();
}

// The line compare value is spread over three registers. For 352 (160h) the low byte is 60h and
// bit 8 goes into the overflow register. Bit 9 is always cleared, so n must stay below 512; left
// set, it would turn 352 into 864, past the last scan line.
void TXT_SplitLine(int16_t n) {
    constexpr uint8_t kBit8 = CrtcReg::kOverflowLineCompare8;
    TXT_WriteCrtc(CrtcReg::kLineCompare, uint8_t(n & 0xFF));
    uint8_t overflow = TXT_ReadCrtc(CrtcReg::kOverflow);
    TXT_WriteCrtc(CrtcReg::kOverflow,
                  (n & 0x100) ? uint8_t(overflow | kBit8) : uint8_t(overflow & ~kBit8));
    TXT_WriteCrtc(CrtcReg::kMaxScanLine,
                  uint8_t(TXT_ReadCrtc(CrtcReg::kMaxScanLine) & ~CrtcReg::kMaxScanLineCompare9));
}

void TXT_PanPixels(int16_t n) {
    rt::inportb(VgaPort::kInputStatus1);  // the flip-flop to the index
    // Index and value share one port. Without the palette source bit in the index the screen would
    // go blank.
    rt::outportb(VgaPort::kAttrIndex, AttrReg::kPaletteSource | AttrReg::kHorizontalPanning);
    rt::outportb(VgaPort::kAttrIndex, uint8_t(n));
}

void TXT_WaitRetrace() {
    // A retrace already under way is waited out first, so two calls in quick succession still take
    // two frames.
    while (rt::inportb(VgaPort::kInputStatus1) & VgaPort::kStatusVerticalRetrace) {
    }
    while (!(rt::inportb(VgaPort::kInputStatus1) & VgaPort::kStatusVerticalRetrace)) {
    }
}

// Call this while the colours are showing: captured from a grey screen, the grey would be saved as
// the colour palette.
void TXT_CaptureGrey() {
    if (PaletteSave == nullptr || PaletteGrey == nullptr) return;  // before the memory set-up
    rt::outportb(VgaPort::kDacReadIndex, 0);
    for (int i = 0; i < 768; ++i) PaletteSave[i] = rt::inportb(VgaPort::kDacData);
    for (int entry = 0; entry < 256; ++entry) {
        int sum = PaletteSave[entry * 3] + PaletteSave[entry * 3 + 1] + PaletteSave[entry * 3 + 2];
        // A plain average: pure red 63, 0, 0 becomes 21, 21, 21.
        uint8_t g = uint8_t(sum / 3);
        PaletteGrey[entry * 3] = PaletteGrey[entry * 3 + 1] = PaletteGrey[entry * 3 + 2] = g;
    }
    PaletteIsColour = 1;
}

void TXT_ToggleGrey() {
    if (PaletteSave == nullptr || PaletteGrey == nullptr) return;
    PaletteIsColour = int16_t(1 - PaletteIsColour);
    const uint8_t* source = PaletteIsColour ? PaletteSave : PaletteGrey;
    rt::outportb(VgaPort::kDacWriteIndex, 0);
    // The DAC index advances by itself after every third byte, so one start index serves all 256
    // entries.
    for (int i = 0; i < 768; ++i) rt::outportb(VgaPort::kDacData, source[i]);
}

void TXT_SetCursor(CursorShape shape) {
    // Start line 20h hides the cursor; lines 6-7 are the colour text mode's underline.
    Bios(0x0100, 0, shape == CursorShape::Hidden ? 0x2000 : 0x0607);
}

void TXT_PlaceCursor(int16_t column, int16_t row) {
    // Row in the high byte, column in the low: row 2, column 5 gives 0205h. The mask keeps a
    // negative column from spilling into the row.
    Bios(0x0200, 0, 0, uint16_t((row << 8) | (column & 0xFF)));
}
