// The VGA card: four 64 KB planes, its register files, the DAC, and the scan-out that turns
// register state and memory into a picture.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/frame.h"
#include "machine/registers.h"
#include "machine/svga.h"

namespace pc {

class Machine;

class Vga {
  public:
    explicit Vga(Machine& machine);

    // Memory in the A0000h-BFFFFh window, addressed from A0000h; the graphics controller's
    // memory map decides what is claimed, and how bytes reach the planes.
    uint8_t MemRead(uint32_t window_offset);
    void MemWrite(uint32_t window_offset, uint8_t value);

    bool ClaimsPort(uint16_t port) const;
    uint8_t PortRead(uint16_t port);
    void PortWrite(uint16_t port, uint8_t value);

    // Refresh timing of the current mode: 70 Hz for 350- and 400-line modes, 60 Hz for
    // 480-line and larger modes.
    int64_t FramePeriodNs() const;
    int64_t RetraceNs() const;
    // Scan lines the CRT controller displays (vertical display end + 1).
    int DisplayedLines() const;

    // Turns the current state into a picture (the size of the displayed mode: 720x400 for
    // mode 3, 640x400 for 8-dot text, 320x200 for mode 13h, 640x480 for mode 12h, ...).
    void ScanOut(Frame& frame);
    bool InTextMode() const;
    TextDump DumpText() const;

    // BIOS video services (interrupt 10h).
    void BiosVideo(Registers& regs);
    void SetMode(uint8_t mode, bool clear = true);

    // Where font block 0-7 starts in plane 2 (blocks 4-7 sit 8 KB above blocks 0-3).
    static uint32_t FontBlockOffset(int block) {
        return (uint32_t(block & 3) << 14) | (uint32_t(block & 4) << 11);
    }

    // State, open for the BIOS, the scan-out and tests.
    std::array<std::array<uint8_t, 0x10000>, 4> planes{};
    uint8_t misc_output = 0x67;
    uint8_t seq_index = 0;
    std::array<uint8_t, 8> seq{};
    uint8_t crtc_index = 0;
    std::array<uint8_t, 0x20> crtc{};
    uint8_t gc_index = 0;
    std::array<uint8_t, 0x10> gc{};
    uint8_t attr_index = 0;           // as written, with bit 5 the palette address source
    bool attr_flipflop_data = false;  // false: next write to 3C0h is an index
    std::array<uint8_t, 0x20> attr{};
    std::array<uint8_t, 4> latch{};
    // The DAC, 6 bits a component.
    std::array<std::array<uint8_t, 3>, 256> dac{};
    uint8_t dac_mask = 0xFF;
    uint8_t dac_write_index = 0, dac_read_index = 0;
    uint8_t dac_write_component = 0, dac_read_component = 0;
    bool dac_reading = false;
    std::array<uint8_t, 3> dac_pending{};
    uint8_t bios_mode = 3;
    // The SVGA side: its memory, window and the VESA mode on (machine/svga.h).
    Svga svga;

  private:
    // Window offset to card address, or false when the memory map leaves it unclaimed.
    bool MapWindow(uint32_t window_offset, uint32_t* address) const;
    void WriteThroughPipeline(uint32_t plane_offset, uint8_t plane_enable, uint8_t value);
    void WriteCrtc(uint8_t index, uint8_t value);
    void WriteDacData(uint8_t value);
    uint8_t ReadDacData();
    // The card as the BIOS leaves it at power-on: mode 3 registers, palette and font, and
    // the ROM font tables in the video BIOS segment.
    void PowerOn();

    Machine& machine_;
    std::vector<uint32_t> line_buffer_;  // one scan line, one character wider for panning
};

}  // namespace pc
