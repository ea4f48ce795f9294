#include "machine/svga.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "machine/bios.h"
#include "machine/machine.h"
#include "machine/memory.h"
#include "machine/scanout_simd.h"
#include "machine/vga.h"

namespace pc {

const VesaMode kVesaModes[4] = {
    {0x100, 640, 400, 449, 0x63},  // 70 Hz, like the VGA's 400-line modes
    {0x101, 640, 480, 525, 0xE3},  // 60 Hz
    {0x103, 800, 600, 628, 0x23},
    {0x105, 1024, 768, 806, 0x23},
};

namespace {

// Where the controller information's pointers lead, in the video BIOS segment.
constexpr uint16_t kRomSegment = 0xC000;
constexpr uint16_t kOemStringAt = 0x3700;
constexpr uint16_t kModeListAt = 0x3740;
constexpr char kOemString[] = "Kolbrin virtual SVGA";

constexpr uint16_t kVbeVersion = 0x0102;
constexpr uint16_t kSupported = 0x004F;  // AL 4Fh: supported; AH 0: done
constexpr uint16_t kFailed = 0x014F;     // AH 1: the call failed
constexpr uint16_t kKeepMemory = 0x8000;
constexpr uint16_t kModeNumberBits = 0x01FF;

// Mode attributes: supported, extended information present, colour, graphics.
constexpr uint16_t kModeAttributes = 0x001B;
constexpr uint8_t kWindowAttributes = 0x07;  // present, readable, writable
constexpr uint8_t kPackedPixel = 4;

void Put16(uint8_t* block, size_t at, uint16_t value) {
    block[at] = uint8_t(value);
    block[at + 1] = uint8_t(value >> 8);
}

void Put32(uint8_t* block, size_t at, uint32_t value) {
    Put16(block, at, uint16_t(value));
    Put16(block, at + 2, uint16_t(value >> 16));
}

void CopyOut(Machine& machine, const Registers& r, const uint8_t* block, size_t size) {
    for (size_t i = 0; i < size; ++i) machine.Write8(Linear(r.es, uint16_t(r.di + i)), block[i]);
}

void ControllerInfo(Machine& machine, Registers& r) {
    uint8_t info[256] = {};
    std::memcpy(info, "VESA", 4);
    Put16(info, 4, kVbeVersion);
    Put32(info, 6, uint32_t(kRomSegment) << 16 | kOemStringAt);
    Put32(info, 10, 0);  // capabilities: a fixed 6-bit DAC
    Put32(info, 14, uint32_t(kRomSegment) << 16 | kModeListAt);
    Put16(info, 18, uint16_t(Svga::kMemoryBytes / Svga::kWindowBytes));
    CopyOut(machine, r, info, sizeof info);
    r.ax = kSupported;
}

void ModeInfo(Machine& machine, Registers& r) {
    const VesaMode* m = Svga::Find(r.cx & kModeNumberBits);
    if (m == nullptr) {
        r.ax = kFailed;
        return;
    }
    uint8_t info[256] = {};
    Put16(info, 0, kModeAttributes);
    info[2] = kWindowAttributes;                          // window A
    info[3] = 0;                                          // no window B
    Put16(info, 4, uint16_t(Svga::kWindowBytes / 1024));  // granularity, KB
    Put16(info, 6, uint16_t(Svga::kWindowBytes / 1024));  // size, KB
    Put16(info, 8, 0xA000);
    Put16(info, 10, 0);
    Put32(info, 12, 0);  // no window function: positioning goes through function 05h
    Put16(info, 16, m->width);
    Put16(info, 18, m->width);
    Put16(info, 20, m->height);
    info[22] = 8;   // character cell
    info[23] = 16;  //
    info[24] = 1;   // planes
    info[25] = 8;   // bits a pixel
    info[26] = 1;   // banks
    info[27] = kPackedPixel;
    info[28] = 0;  // bank size
    info[29] = uint8_t(Svga::kMemoryBytes / (uint32_t(m->width) * m->height) - 1);
    info[30] = 1;
    CopyOut(machine, r, info, sizeof info);
    r.ax = kSupported;
}

// The VGA registers as a 256-colour mode of this size leaves them: mode 13h's set-up without
// scan doubling, the CRT controller's width, display end and vertical total made to match,
// so the refresh follows the line count (60 Hz above 400 lines, 70 Hz at 400).
void ProgramRegisters(Vga& vga, const VesaMode& m) {
    auto& c = vga.crtc;
    c[CrtcReg::kVerticalRetraceEnd] &= uint8_t(~CrtcReg::kRetraceEndProtect);
    c[CrtcReg::kHorizontalDisplayEnd] = uint8_t(m.width / 8 - 1);
    c[CrtcReg::kMaxScanLine] = CrtcReg::kMaxScanLineCompare9;  // one scan line a row
    c[CrtcReg::kOffset] = uint8_t(m.width / 8);
    const int end = m.height - 1;
    const int total = m.vertical_total - 2;
    c[CrtcReg::kVerticalDisplayEnd] = uint8_t(end);
    c[CrtcReg::kVerticalTotal] = uint8_t(total);
    c[CrtcReg::kOverflow] =
        uint8_t(((end >> 8) & 1 ? CrtcReg::kOverflowDisplayEnd8 : 0) |
                ((end >> 9) & 1 ? CrtcReg::kOverflowDisplayEnd9 : 0) |
                ((total >> 8) & 1 ? CrtcReg::kOverflowTotal8 : 0) |
                ((total >> 9) & 1 ? CrtcReg::kOverflowTotal9 : 0) | CrtcReg::kOverflowLineCompare8);
    c[CrtcReg::kStartAddressHigh] = c[CrtcReg::kStartAddressLow] = 0;
    vga.misc_output = m.misc_output;
}

void SetMode(Vga& vga, Registers& r) {
    const uint16_t number = r.bx & kModeNumberBits;
    const bool keep = r.bx & kKeepMemory;
    if (number < 0x100) {  // a standard VGA mode, through the ordinary mode set
        vga.SetMode(uint8_t(number), !keep);
        r.ax = kSupported;
        return;
    }
    const VesaMode* m = Svga::Find(number);
    if (m == nullptr) {
        r.ax = kFailed;
        return;
    }
    vga.SetMode(0x13, !keep);  // registers, palette and the data area of a 256-colour mode
    ProgramRegisters(vga, *m);
    Svga& svga = vga.svga;
    svga.mode = m;
    svga.window = 0;
    if (!keep) std::fill(svga.memory.begin(), svga.memory.end(), 0);
    r.ax = kSupported;
}

void WindowControl(Vga& vga, Registers& r) {
    Svga& svga = vga.svga;
    if (svga.mode == nullptr || r.bl() != 0) {  // window A only, in a VESA mode
        r.ax = kFailed;
        return;
    }
    if (r.bh() == 0) {
        if (r.dx >= Svga::kMemoryBytes / Svga::kWindowBytes) {
            r.ax = kFailed;
            return;
        }
        svga.window = r.dx;
    } else if (r.bh() == 1) {
        r.dx = svga.window;
    } else {
        r.ax = kFailed;
        return;
    }
    r.ax = kSupported;
}

}  // namespace

const VesaMode* Svga::Find(uint16_t number) {
    for (const VesaMode& m : kVesaModes) {
        if (m.number == number) return &m;
    }
    return nullptr;
}

uint8_t Svga::WindowRead(uint32_t window_offset) const {
    return memory[(uint32_t(window) * kWindowBytes + window_offset) & (kMemoryBytes - 1)];
}

void Svga::WindowWrite(uint32_t window_offset, uint8_t value) {
    memory[(uint32_t(window) * kWindowBytes + window_offset) & (kMemoryBytes - 1)] = value;
}

bool Svga::WindowWriteSpan(uint32_t window_offset, const uint8_t* bytes, uint8_t fill,
                           size_t count) {
    // A granule lies wholly inside the megabyte, so a span inside the window does too.
    const uint32_t granule = (uint32_t(window) * kWindowBytes) & (kMemoryBytes - 1);
    uint8_t* to = memory.data() + granule + window_offset;
    bool changed;
    if (bytes != nullptr) {
        changed = std::memcmp(to, bytes, count) != 0;
        std::memcpy(to, bytes, count);
    } else {
        changed = std::any_of(to, to + count, [fill](uint8_t b) { return b != fill; });
        std::memset(to, fill, count);
    }
    return changed;
}

void VesaBios(Vga& vga, Machine& machine, Registers& r) {
    switch (r.al()) {
        case 0x00:
            ControllerInfo(machine, r);
            return;
        case 0x01:
            ModeInfo(machine, r);
            return;
        case 0x02:
            SetMode(vga, r);
            return;
        case 0x03:
            r.bx = vga.svga.mode != nullptr ? vga.svga.mode->number : machine.mem[bda::kVideoMode];
            r.ax = kSupported;
            return;
        case 0x05:
            WindowControl(vga, r);
            return;
        default:  // not offered: AL is not 4Fh
            return;
    }
}

void VesaPowerOn(Memory& mem) {
    std::memcpy(&mem[Linear(kRomSegment, kOemStringAt)], kOemString, sizeof kOemString);
    uint32_t at = Linear(kRomSegment, kModeListAt);
    for (const VesaMode& m : kVesaModes) {
        mem.SetWord(at, m.number);
        at += 2;
    }
    mem.SetWord(at, 0xFFFF);
}

void SvgaScanOut(const Vga& vga, Frame& frame) {
    const VesaMode& m = *vga.svga.mode;
    if (frame.width != m.width || frame.height != m.height) frame.Resize(m.width, m.height);
    // The sequencer's screen-off bit, or the attribute controller handed to the processor,
    // blank the screen as in the VGA modes.
    if ((vga.seq[SeqReg::kClockingMode] & SeqReg::kClockingScreenOff) ||
        !(vga.attr_index & AttrReg::kPaletteSource)) {
        std::fill(frame.pixels.begin(), frame.pixels.end(), 0u);
        return;
    }
    std::array<uint32_t, 256> rgb;
    for (size_t i = 0; i < 256; ++i) {
        const auto& e = vga.dac[i & vga.dac_mask];
        auto eight = [](uint8_t v) {
            v &= 0x3F;
            return uint32_t((v << 2) | (v >> 4));
        };
        rgb[i] = (eight(e[0]) << 16) | (eight(e[1]) << 8) | eight(e[2]);
    }
    const size_t count = size_t(m.width) * m.height;
    const uint8_t* source = vga.svga.memory.data();
    uint32_t* out = frame.pixels.data();
    scan::LookupColours(source, out, count, scan::ColourTable(rgb.data()));
}

}  // namespace pc
