// The card's SVGA side: 1 MB of video memory seen through a 64 KB window at A000h, the
// 256-colour modes a VESA BIOS offers (640x400, 640x480, 800x600, 1024x768), the VESA BIOS
// functions (interrupt 10h, AH = 4Fh) and the scan-out of those modes.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/frame.h"
#include "machine/registers.h"

namespace pc {

class Machine;
class Memory;
class Vga;

struct VesaMode {
    uint16_t number;
    uint16_t width, height;
    uint16_t vertical_total;  // scan lines a frame, retrace and blanking included
    uint8_t misc_output;      // sync polarities, as the monitor tells the line count
};

struct Svga {
    static constexpr uint32_t kMemoryBytes = 0x100000;
    static constexpr uint32_t kWindowBytes = 0x10000;  // window A, also its granularity

    // The VESA mode on, or none while a standard VGA mode (or text) is shown.
    const VesaMode* mode = nullptr;
    // Window A's position in 64 KB granules.
    uint16_t window = 0;
    std::vector<uint8_t> memory = std::vector<uint8_t>(kMemoryBytes, 0);

    // Video memory through the window (an offset from A0000h); beyond the window nothing
    // is claimed.
    bool Claims(uint32_t window_offset) const { return window_offset < kWindowBytes; }
    uint8_t WindowRead(uint32_t window_offset) const;
    void WindowWrite(uint32_t window_offset, uint8_t value);
    // `count` bytes (all `fill` when bytes is null) from `window_offset`, all inside the
    // window. Returns true when the memory changed.
    bool WindowWriteSpan(uint32_t window_offset, const uint8_t* bytes, uint8_t fill, size_t count);
    // A standard VGA mode was set: the SVGA picture goes away, its memory stays.
    void Off() { mode = nullptr; }

    static const VesaMode* Find(uint16_t number);
};

// The modes in the order the controller information lists them.
extern const VesaMode kVesaModes[4];

// Interrupt 10h, AH = 4Fh: 00h controller information, 01h mode information, 02h set mode,
// 03h current mode, 05h window position. Other functions are not supported (AL not 4Fh).
void VesaBios(Vga& vga, Machine& machine, Registers& regs);
// The OEM string and mode list in the video BIOS segment, where the controller
// information points.
void VesaPowerOn(Memory& mem);
// One frame of the current VESA mode: every pixel through the pel mask and the DAC.
void SvgaScanOut(const Vga& vga, Frame& frame);

}  // namespace pc
