#include "machine/vga.h"

#include "machine/machine.h"

namespace pc {

namespace {

// Graphics controller registers and their fields.
constexpr int kSetReset = 0, kEnableSetReset = 1, kColourCompare = 2, kDataRotate = 3;
constexpr int kReadMapSelect = 4, kGcMode = 5, kGcMisc = 6, kColourDontCare = 7, kBitMask = 8;
// Sequencer.
constexpr int kMapMask = 2, kMemoryMode = 4;
constexpr uint8_t kChain4 = 0x08, kOddEvenDisable = 0x04;
constexpr uint8_t kHostOddEven = 0x10, kReadMode1 = 0x08;
// CRT controller.
constexpr int kOverflow = 7, kVerticalTotal = 6, kVerticalDisplayEnd = 0x12, kRetraceEnd = 0x11;
constexpr uint8_t kProtect = 0x80, kLineCompareBit8 = 0x10;
constexpr int kAttrRegisters = 0x15;

constexpr int64_t kPeriod70Hz = 14'285'714;
constexpr int64_t kPeriod60Hz = 16'666'667;

uint8_t Expand(bool bit) {
    return bit ? 0xFF : 0x00;
}

uint8_t Rotate(uint8_t value, int count) {
    count &= 7;
    return uint8_t((value >> count) | (value << (8 - count)));
}

}  // namespace

Vga::Vga(Machine& machine) : machine_(machine) {
    PowerOn();
}

bool Vga::MapWindow(uint32_t window_offset, uint32_t* address) const {
    switch ((gc[kGcMisc] >> 2) & 3) {
        case 0:  // A0000h, 128 KB
            *address = window_offset & 0x1FFFF;
            return window_offset < 0x20000;
        case 1:  // A0000h, 64 KB
            *address = window_offset;
            return window_offset < 0x10000;
        case 2:  // B0000h, 32 KB
            *address = window_offset - 0x10000;
            return window_offset >= 0x10000 && window_offset < 0x18000;
        default:  // B8000h, 32 KB
            *address = window_offset - 0x18000;
            return window_offset >= 0x18000 && window_offset < 0x20000;
    }
}

uint8_t Vga::MemRead(uint32_t window_offset) {
    if (svga.mode != nullptr)
        return svga.Claims(window_offset) ? svga.WindowRead(window_offset) : 0xFF;
    uint32_t address;
    if (!MapWindow(window_offset, &address)) return 0xFF;
    uint32_t offset;
    int plane;
    if (seq[kMemoryMode] & kChain4) {
        plane = int(address & 3);
        offset = address & 0xFFFC;
    } else if (gc[kGcMode] & kHostOddEven) {
        plane = int((gc[kReadMapSelect] & 2) | (address & 1));
        offset = address & 0xFFFE;
    } else {
        plane = gc[kReadMapSelect] & 3;
        offset = address & 0xFFFF;
    }
    for (int p = 0; p < 4; ++p) latch[size_t(p)] = planes[size_t(p)][offset];
    if (!(gc[kGcMode] & kReadMode1)) return latch[size_t(plane)];
    // Colour compare: a bit is set where every plane that counts matches the colour.
    uint8_t differs = 0;
    for (int p = 0; p < 4; ++p) {
        if (!(gc[kColourDontCare] & (1 << p))) continue;
        differs |= uint8_t(latch[size_t(p)] ^ Expand(gc[kColourCompare] & (1 << p)));
    }
    return uint8_t(~differs);
}

void Vga::MemWrite(uint32_t window_offset, uint8_t value) {
    if (svga.mode != nullptr) {
        if (svga.Claims(window_offset)) svga.WindowWrite(window_offset, value);
        return;
    }
    uint32_t address;
    if (!MapWindow(window_offset, &address)) return;
    uint8_t enable = seq[kMapMask] & 0x0F;
    uint32_t offset;
    if (seq[kMemoryMode] & kChain4) {
        enable &= uint8_t(1 << (address & 3));
        offset = address & 0xFFFC;
    } else if (!(seq[kMemoryMode] & kOddEvenDisable)) {
        enable &= (address & 1) ? 0x0A : 0x05;
        offset = address & 0xFFFE;
    } else {
        offset = address & 0xFFFF;
    }
    if (enable == 0) return;
    WriteThroughPipeline(offset, enable, value);
}

void Vga::WriteThroughPipeline(uint32_t offset, uint8_t enable, uint8_t value) {
    const uint8_t mode = gc[kGcMode] & 3;
    const uint8_t function = (gc[kDataRotate] >> 3) & 3;
    uint8_t mask = gc[kBitMask];
    uint8_t rotated = Rotate(value, gc[kDataRotate]);
    if (mode == 3) mask &= rotated;
    for (int p = 0; p < 4; ++p) {
        if (!(enable & (1 << p))) continue;
        const uint8_t bit = uint8_t(1 << p);
        const uint8_t latched = latch[size_t(p)];
        uint8_t data;
        switch (mode) {
            case 0:
                data = (gc[kEnableSetReset] & bit) ? Expand(gc[kSetReset] & bit) : rotated;
                break;
            case 1:  // the latches go back unchanged
                planes[size_t(p)][offset] = latched;
                continue;
            case 2:
                data = Expand(value & bit);
                break;
            default:
                data = Expand(gc[kSetReset] & bit);
                break;
        }
        switch (function) {
            case 1:
                data &= latched;
                break;
            case 2:
                data |= latched;
                break;
            case 3:
                data ^= latched;
                break;
            default:
                break;
        }
        planes[size_t(p)][offset] = uint8_t((data & mask) | (latched & ~mask));
    }
}

bool Vga::ClaimsPort(uint16_t port) const {
    return (port >= 0x3C0 && port <= 0x3CF) || port == 0x3D4 || port == 0x3D5 || port == 0x3DA;
}

uint8_t Vga::PortRead(uint16_t port) {
    switch (port) {
        case 0x3C0:
            return attr_index;
        case 0x3C1: {
            int index = attr_index & 0x1F;
            return index < kAttrRegisters ? attr[size_t(index)] : 0;
        }
        case 0x3C3:  // the card is enabled
            return 0x01;
        case 0x3C4:
            return seq_index;
        case 0x3C5:
            return seq[seq_index & 7];
        case 0x3C6:
            return dac_mask;
        case 0x3C7:  // DAC state: 3 after a read index was set, 0 after a write index
            return dac_reading ? 0x03 : 0x00;
        case 0x3C8:
            return dac_write_index;
        case 0x3C9:
            return ReadDacData();
        case 0x3CC:
            return misc_output;
        case 0x3CE:
            return gc_index;
        case 0x3CF:
            return gc[gc_index & 0x0F];
        case 0x3D4:
            return crtc_index;
        case 0x3D5:
            return crtc[crtc_index & 0x1F];
        case 0x3DA:
            attr_flipflop_data = false;
            return machine_.InputStatus1();
        default:  // input status 0, feature control and the rest read as zero
            return 0x00;
    }
}

void Vga::PortWrite(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x3C0:
            if (!attr_flipflop_data) {
                attr_index = value & 0x3F;
            } else if ((attr_index & 0x1F) < kAttrRegisters) {
                attr[attr_index & 0x1F] = value;
            }
            attr_flipflop_data = !attr_flipflop_data;
            return;
        case 0x3C2:
            misc_output = value;
            return;
        case 0x3C4:
            seq_index = value;
            return;
        case 0x3C5:
            seq[seq_index & 7] = value;
            return;
        case 0x3C6:
            dac_mask = value;
            return;
        case 0x3C7:
            dac_read_index = value;
            dac_read_component = 0;
            dac_reading = true;
            return;
        case 0x3C8:
            dac_write_index = value;
            dac_write_component = 0;
            dac_reading = false;
            return;
        case 0x3C9:
            WriteDacData(value);
            return;
        case 0x3CE:
            gc_index = value;
            return;
        case 0x3CF:
            gc[gc_index & 0x0F] = value;
            return;
        case 0x3D4:
            crtc_index = value;
            return;
        case 0x3D5:
            WriteCrtc(crtc_index & 0x1F, value);
            return;
        default:
            return;
    }
}

void Vga::WriteCrtc(uint8_t index, uint8_t value) {
    // With the protect bit on, registers 0-7 keep their values, all but the line compare's
    // bit 8 in the overflow register, which split-screen programs change at will.
    if (index <= kOverflow && (crtc[kRetraceEnd] & kProtect)) {
        if (index == kOverflow) {
            crtc[kOverflow] =
                uint8_t((crtc[kOverflow] & ~kLineCompareBit8) | (value & kLineCompareBit8));
        }
        return;
    }
    crtc[index] = value;
}

void Vga::WriteDacData(uint8_t value) {
    dac_pending[dac_write_component] = value & 0x3F;
    if (++dac_write_component < 3) return;
    dac[dac_write_index] = dac_pending;
    dac_write_component = 0;
    ++dac_write_index;  // wraps from 255 to 0
}

uint8_t Vga::ReadDacData() {
    uint8_t value = dac[dac_read_index][dac_read_component];
    if (++dac_read_component == 3) {
        dac_read_component = 0;
        ++dac_read_index;
    }
    return value;
}

int Vga::DisplayedLines() const {
    int end = crtc[kVerticalDisplayEnd] | ((crtc[kOverflow] & 0x02) << 7) |
              ((crtc[kOverflow] & 0x40) << 3);
    return end + 1;
}

int64_t Vga::FramePeriodNs() const {
    return DisplayedLines() > 400 ? kPeriod60Hz : kPeriod70Hz;
}

// The retrace pulse lasts two scan lines, as the BIOS modes program it: the frame period
// split over the vertical total (449 lines at 70 Hz, 525 at 60 Hz), about 64 us.
int64_t Vga::RetraceNs() const {
    int total =
        crtc[kVerticalTotal] | ((crtc[kOverflow] & 0x01) << 8) | ((crtc[kOverflow] & 0x20) << 4);
    total += 2;
    if (total <= DisplayedLines()) total = DisplayedLines() > 400 ? 525 : 449;
    return FramePeriodNs() * 2 / total;
}

bool Vga::InTextMode() const {
    return !(attr[0x10] & 0x01);
}

}  // namespace pc
