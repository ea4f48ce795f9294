/*
 * Shows a picture from the line store in 256-colour graphics and scrolls it until a key ends the
 * view. VGA_View builds the palette, sets the unchained mode and draws the first band, then makes
 * one pass a frame: keys set the speed, the speed moves the top line, DrawBand draws what comes
 * into view and VGA_ShowLine moves the display start. Drawing and display both wrap at 64 KB, so a
 * picture of any length can pass through the window. Drawing functions take row units, two a text
 * line; VGA_ShowLine counts steps of 160 bytes.
 */
#include "graphics/vga.h"

#include <algorithm>
#include <cstring>

#include "browser/config.h"
#include "graphics/vga_cells.h"
#include "graphics/view_keys.h"
#include "machine/vga.h"
#include "runtime/bios.h"
#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/stdio.h"
#include "startup/debug.h"
#include "startup/startup.h"
#include "store/line_store.h"
#include "textview/input.h"
#include "textview/textscreen.h"

namespace {

using namespace keystate;
using namespace view_keys;

using pc::CrtcReg;
using pc::SeqReg;
using pc::VgaPort;

constexpr uint16_t kGraphicsSegment = 0xA000;
constexpr uint8_t kUnchained = 0x06;       // chain-4 off, odd/even off, extended memory
constexpr uint8_t kByteAddressing = 0xE3;  // mode control as mode 13h has it, byte mode on
constexpr uint8_t kAllPlanes = 0x0F;

// Two scan lines of 80 bytes: a whole text line in VGA, half of one in VGAW.
constexpr int32_t kTextLineBytes = 160;  // the display start moves in these steps
constexpr int32_t kCellsAcross = 160;    // VGAW cell positions on the screen
// Both stand for 196 of the 200 scan lines, so a long picture stops with 4 scan lines free below
// its last line.
constexpr int32_t kNarrowRows = 196, kWideRows = 98;

// A toggle acts again only after its key has been up for more than this many frames.
constexpr int16_t kToggleRest = 5;
// The rest counter stops here instead of growing as long as the view lasts. It also starts here,
// so the first press acts at once.
constexpr int16_t kCounterCap = 110;
// Text lines a frame. The margins in VGA_Redraw and the line counts in DrawBand are only just wide
// enough for this speed.
constexpr int16_t kTopSpeed = 4;

void Sequencer(uint8_t index, uint8_t value) {
    rt::outportb(VgaPort::kSeqIndex, index);
    rt::outportb(VgaPort::kSeqData, value);
}

rt::far_void Graphics(int32_t offset) {
    return rt::MK_FP(kGraphicsSegment, uint16_t(offset & 0xFFFF));
}

}  // namespace

// x0 counts cells, not pixels, and takes in the two spare cells of a record. 80 columns make 82
// cells, so x0 is 39 in VGAW and 119 in VGA. 164 columns in VGAW give -3, and VGA_DrawLine then
// cuts cells on both sides.
VgaGeometry VGA_Geometry() {
    const int32_t cells = int32_t(PictureColumns) + 2;
    if (VideoMode == kVgaWideMode) return {true, (kCellsAcross - cells) / 2, kWideRows};
    return {false, kVgaScreenWidth / 2 - cells / 2, kNarrowRows};
}

// Setting a BIOS mode loads these registers afresh, so the changes to them must follow both calls.
void VGA_SetUnchainedMode(int16_t lines) {
    rt::REGS r{};
    r.x.ax = 0x0012;
    rt::int86(0x10, &r, &r);
    r.x.ax = 0x0013;
    rt::int86(0x10, &r, &r);
    Sequencer(SeqReg::kMemoryMode, kUnchained);
    TXT_WriteCrtc(CrtcReg::kModeControl, kByteAddressing);
    TXT_WriteCrtc(CrtcReg::kUnderlineLocation, 0x00);
    if (lines == 400) {
        // The register holds other fields beside the scan line count, so it is read back and only
        // the count is cleared.
        const uint8_t max_scan = TXT_ReadCrtc(CrtcReg::kMaxScanLine);
        TXT_WriteCrtc(CrtcReg::kMaxScanLine, uint8_t(max_scan & ~CrtcReg::kMaxScanMask));
    }
    // With all four planes selected, one 64 KB fill clears the whole 256 KB.
    Sequencer(SeqReg::kMapMask, kAllPlanes);
    rt::far_memset(Graphics(0), 0, 0x10000);
}

// The DAC moves to the next entry by itself after three bytes, so the index is set only once.
void VGA_LoadDac(const uint8_t* rgb) {
    rt::outportb(VgaPort::kDacWriteIndex, 0);
    for (int i = 0; i < kPaletteEntries * 3; ++i) rt::outportb(VgaPort::kDacData, rgb[i]);
}

// The start wraps as in Graphics: v = 410 gives 65600, which shows from byte 64. Waiting for the
// end of the retrace too keeps a second call from passing within the same one, so the frame loop
// runs once a frame.
void VGA_ShowLine(int32_t v) {
    const uint16_t start = uint16_t(v * kTextLineBytes);
    TXT_WriteCrtc(CrtcReg::kStartAddressHigh, uint8_t(start >> 8));
    TXT_WriteCrtc(CrtcReg::kStartAddressLow, uint8_t(start));
    while (!(rt::inportb(VgaPort::kInputStatus1) & VgaPort::kStatusVerticalRetrace)) {
    }
    while (rt::inportb(VgaPort::kInputStatus1) & VgaPort::kStatusVerticalRetrace) {
    }
}

void VGA_ClearLine(int32_t u) {
    const bool wide = VideoMode == kVgaWideMode;
    // VGA_DrawLine leaves the mask on a single plane, so it has to be opened again here.
    Sequencer(SeqReg::kMapMask, kAllPlanes);
    const int32_t bytes = wide ? 2 * kTextLineBytes : kTextLineBytes;
    rt::far_memset(Graphics(u * (bytes / 2)), 0, size_t(bytes));
}

void VGA_DrawLine(int32_t u) {
    const VgaGeometry g = VGA_Geometry();
    const int32_t line = u >> 1;  // rows before line 0 pair up the same way
    const ScreenCell* record = line >= 0 ? LS_Line(line) : nullptr;

    // The cells that land on the screen; the rest would run into the neighbouring scan lines.
    const int32_t pixels_per_cell = g.wide ? 2 : 1;
    const int32_t positions = kVgaScreenWidth / pixels_per_cell;
    // With x0 = -3 in VGAW and 164 columns, cells 3 to 162 remain, which fill the 160 positions
    // exactly.
    const int32_t first = std::max<int32_t>(0, -g.x0);
    const int32_t last = std::min<int32_t>(int32_t(PictureColumns) + 1, positions - 1 - g.x0);
    if (first > last) return;

    // The pixels of the line's top half and bottom half, then written plane by plane.
    uint8_t top[kVgaScreenWidth], bottom[kVgaScreenWidth];
    for (int32_t x = first; x <= last; ++x) {
        const int32_t px = (x + g.x0) * pixels_per_cell;
        if (record == nullptr) {
            top[px] = bottom[px] = 0;
            if (g.wide) top[px + 1] = bottom[px + 1] = 0;
            continue;
        }
        const uint8_t character = record[x].character, attribute = record[x].attribute;
        const int16_t cell_class = VGA_CellClass(character);
        // Only VGAW has two pixels a cell to split; in VGA a half block goes on to its
        // medium-shade blend.
        if (g.wide && (cell_class == kCellRightHalf || cell_class == kCellLeftHalf)) {
            // A true half cell: one pixel column in the foreground, the full height.
            uint8_t fg = 0, bg = 0;
            VGA_CellInks(x, line, attribute, &fg, &bg);
            top[px] = bottom[px] = cell_class == kCellLeftHalf ? fg : bg;
            top[px + 1] = bottom[px + 1] = cell_class == kCellRightHalf ? fg : bg;
            continue;
        }
        const CellColours colours = VGA_CellColoursAt(x, line, character, attribute);
        top[px] = colours.top;
        bottom[px] = colours.bottom;
        if (g.wide) {
            top[px + 1] = colours.top;
            bottom[px + 1] = colours.bottom;
        }
    }

    // The two rows are filled only from first_px to last_px, so the plane loop must not read
    // outside them.
    const int32_t first_px = (first + g.x0) * pixels_per_cell;
    const int32_t last_px = (last + g.x0) * pixels_per_cell + pixels_per_cell - 1;
    // VGA: scan lines u and u + 1; VGAW: 2u .. 2u + 3, two for each half.
    const int32_t scan_lines = g.wide ? 4 : 2;
    const int32_t first_scan_line = g.wide ? 2 * u : u;
    uint8_t plane_bytes[kVgaBytesPerScanLine];
    for (int32_t s = 0; s < scan_lines; ++s) {
        const uint8_t* row = s < scan_lines / 2 ? top : bottom;
        const int32_t base = (first_scan_line + s) * kVgaBytesPerScanLine;
        for (int plane = 0; plane < 4; ++plane) {
            // Plane p holds pixels 4k + p at byte k of the scan line.
            const int32_t k0 = (first_px - plane + 3) >> 2;
            // k0 rounds up and k1 rounds down, to stay within the pixels. For pixels 119 to 200,
            // plane 0 takes bytes 30 to 50 (pixels 120 to 200) and plane 3 bytes 29 to 49 (pixels
            // 119 to 199).
            const int32_t k1 = (last_px - plane) >> 2;
            if (k1 < k0) continue;
            for (int32_t k = k0; k <= k1; ++k) plane_bytes[k - k0] = row[4 * k + plane];
            Sequencer(SeqReg::kMapMask, uint8_t(1 << plane));
            rt::far_from_native(Graphics(base + k0), plane_bytes, size_t(k1 - k0 + 1));
        }
    }
}

// The band reaches five text lines beyond the screen at top and bottom, more than one frame can
// scroll. Band and cleared lines come to 67200 bytes, a little over the 64 KB window, so nothing
// old stays; where the ends wrap round and overlap, cleared lines meet only cleared lines.
void VGA_Redraw(int32_t p) {
    const VgaGeometry g = VGA_Geometry();
    const int32_t e = 2 * p;
    if (g.wide) {
        VGA_ShowLine(2 * p);
        for (int32_t u = e - 160; u <= e - 12; u += 2) VGA_ClearLine(u);
        for (int32_t u = e + 110; u <= e + 258; u += 2) VGA_ClearLine(u);
        for (int32_t u = e - 10; u <= e + 108; u += 2) VGA_DrawLine(u);
    } else {
        VGA_ShowLine(p);
        for (int32_t u = e - 10; u <= e + 208; u += 2) VGA_DrawLine(u);
        for (int32_t u = e - 320; u <= e - 12; u += 2) VGA_ClearLine(u);
        for (int32_t u = e + 210; u <= e + 518; u += 2) VGA_ClearLine(u);
    }
}

namespace {

// The scroll state of one viewing.
struct Scroll {
    int32_t n = 0;     // picture length
    int32_t rows = 0;  // R, visible row units
    int32_t top = 0;   // P
    int16_t speed = 0;
    bool automatic = false;
    int16_t grey_rest = kCounterCap;

    // Half of rows is the screen in text lines: a picture of 200 lines stops at 102 in VGA and at
    // 151 in VGAW. One shorter than the screen stays at 0.
    int32_t MaxTop() const { return std::max<int32_t>(0, n - rows / 2); }
};

// Up, Down, Home, End, PgUp, PgDn: the first one held acts.
bool MoveKeys(Scroll& s) {
    // Up and Down change the speed by one a pass, so Up held during a downward scroll brakes
    // first. Returning true keeps VGA_View from slowing the scroll in the same pass.
    if (CursorHeld(kPadUp)) {
        s.automatic = false;
        if (s.speed >= -(kTopSpeed - 1)) --s.speed;
    } else if (CursorHeld(kPadDown)) {
        s.automatic = false;
        if (s.speed <= kTopSpeed - 1) ++s.speed;
    } else if (CursorHeld(kPadHome)) {
        s.automatic = false;
        // VGA_View still adds the speed to top after a jump, so every jump key sets it to 0.
        s.speed = 0;
        s.top = 0;
        VGA_Redraw(s.top);
        WaitForRelease(kPadHome);
    } else if (CursorHeld(kPadEnd)) {
        s.automatic = false;
        s.speed = 0;
        s.top = s.MaxTop();
        VGA_Redraw(s.top);
        WaitForRelease(kPadEnd);
    } else if (CursorHeld(kPadPgUp)) {
        s.automatic = false;
        s.speed = 0;
        s.top = std::max<int32_t>(0, s.top - s.rows / 2);
        VGA_Redraw(s.top);
        WaitForRelease(kPadPgUp);
    } else if (CursorHeld(kPadPgDn)) {
        s.automatic = false;
        s.speed = 0;
        s.top = std::min<int32_t>(s.top + s.rows / 2, s.MaxTop());
        VGA_Redraw(s.top);
        WaitForRelease(kPadPgDn);
    } else {
        return false;
    }
    return true;
}

// The new lines at the leading edge of the band and the old ones at the trailing edge.
void DrawBand(const Scroll& s) {
    const int32_t e = 2 * s.top;
    if (s.speed > 0) {
        // Speeds 1 and 2 give k = 8, four text lines; 3 and 4 give 10, five lines. That is at
        // least one line more than the step, so successive passes leave no gap.
        const int32_t k = ((s.speed + 3) & ~1) + 4;
        for (int32_t i = 0; i < k; i += 2) {
            VGA_DrawLine(e + s.rows + i + 6);
            VGA_ClearLine(e - 10 - i);
        }
    } else if (s.top < s.n && s.speed < 0) {
        const int32_t k = ((3 - s.speed) & ~1) + 4;
        for (int32_t i = 0; i < k; i += 2) {
            VGA_DrawLine(e - i);
            VGA_ClearLine(e + s.rows + i + 8);
        }
    }
}

}  // namespace

int16_t VGA_View(int32_t n) {
    if (PictureColumns > kVgaMaxColumns) {
        rt::printf(
            "We're sorry, but currently Kolbrin is limited to 2-wide tagging of ANSIs in\n"
            "VGA modes. :(");
        rt::printf("\nPlease press a key...");
        rt::bioskey(0);
        return 0;
    }
    rt::printf("One moment...\n");
    const VgaGeometry g = VGA_Geometry();
    if (DebugMode) {
        DBG_Log("File was %d lines long.", int(n));
        Debug_Pause();
    }
    if (VGA_BuildPalette(n) != 0) return 0;

    VGA_SetUnchainedMode(200);
    VGA_LoadDac(VGA_Palette);
    TXT_CaptureGrey();
    KEY_InstallStateMap();
    // Flags left set from before would count as held keys in the first pass.
    for (auto& flag : KeyDown) flag = 0;

    Scroll s;
    s.n = n;
    s.rows = g.rows;
    s.automatic = AutoScroll != 0;
    s.speed = s.automatic ? 1 : 0;
    s.top = 0;
    VGA_LoadDac(VGA_Palette);
    VGA_Redraw(0);

    do {
        if (Held(kLeftShift) && Held(kRightShift)) {
            s.automatic = true;
            s.speed = 1;
        }
        // With no move key held the speed falls to 0 by one a pass; an automatic scroll keeps its
        // speed.
        if (!MoveKeys(s) && !s.automatic) {
            if (s.speed > 0) --s.speed;
            if (s.speed < 0) ++s.speed;
        }
        // The counter grows only while G is up, so holding the key toggles once.
        if (!Held(kG)) {
            s.grey_rest = std::min<int16_t>(int16_t(s.grey_rest + 1), kCounterCap);
        } else if (s.grey_rest > kToggleRest) {
            s.grey_rest = 0;
            TXT_ToggleGrey();
        }
        int16_t result;
        if (TakeRequest(&result)) return result;

        s.top += s.speed;
        // This test comes before the one for 0 because a short picture makes the limit negative:
        // 25 lines in VGA give -73, which the next test puts back to 0.
        if (s.top > s.n - s.rows / 2) {
            s.top = s.n - s.rows / 2;
            s.speed = 0;
        }
        if (s.top < 0) {
            s.top = 0;
            s.speed = 0;
        }
        // Drawn before the display start moves, so new lines are ready when they appear. A pass
        // stopped at either end has speed 0 and draws nothing; it moved three lines at most, which
        // the margin covers.
        DrawBand(s);
        VGA_ShowLine(g.wide ? 2 * s.top : s.top);
    } while (!LeaveKeyHeld());

    Leave(0);
    IN_FlushKeys();
    TXT_SetTextMode(25);
    return 0;
}
