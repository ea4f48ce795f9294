#include "machine/vga.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "machine/machine.h"

namespace pc {

namespace {

constexpr int64_t kPeriod70Hz = 14'285'714;
constexpr int64_t kPeriod60Hz = 16'666'667;

uint8_t Rotate(uint8_t value, int count) {
    count &= 7;
    return uint8_t((value >> count) | (value << (8 - count)));
}

// The four planes side by side in one word, plane p in bits 8p-8p+7: the graphics
// controller treats them alike, so one 32-bit operation does the work of four.
constexpr uint32_t kEveryPlane = 0x01010101;

// Four plane bits (bit p for plane p) as whole bytes: bit p set gives FFh in byte p.
constexpr std::array<uint32_t, 16> kPlaneBytes = [] {
    std::array<uint32_t, 16> table{};
    for (uint32_t bits = 0; bits < 16; ++bits) {
        for (uint32_t p = 0; p < 4; ++p) {
            if (bits & (1u << p)) table[bits] |= 0xFFu << (8 * p);
        }
    }
    return table;
}();

// The latches loaded from the four planes at offset in one store, so that the packed read of
// them a write makes next is forwarded from it (four byte stores would stall that read).
inline uint32_t LoadLatches(Vga& vga, uint32_t offset) {
    static_assert(std::endian::native == std::endian::little);
    const uint32_t packed = uint32_t(vga.planes[0][offset]) | uint32_t(vga.planes[1][offset]) << 8 |
                            uint32_t(vga.planes[2][offset]) << 16 |
                            uint32_t(vga.planes[3][offset]) << 24;
    std::memcpy(vga.latch.data(), &packed, sizeof packed);
    return packed;
}

inline uint32_t PackedLatches(const Vga& vga) {
    return uint32_t(vga.latch[0]) | uint32_t(vga.latch[1]) << 8 | uint32_t(vga.latch[2]) << 16 |
           uint32_t(vga.latch[3]) << 24;
}

// What a CPU byte written through the graphics controller becomes in each plane, from the
// latches, the write mode, set/reset, the rotation, the logical function and the bit mask.
inline uint32_t PipelineResult(const Vga& vga, uint32_t latches, uint8_t value) {
    const uint8_t mode = vga.gc[GcReg::kMode] & GcReg::kModeWriteMask;
    const uint8_t rotate = vga.gc[GcReg::kDataRotate];
    // Write mode 3 with no rotation or function, as drawing programs plot: the set/reset
    // colour through the byte written and the bit mask.
    if (mode == 3 && rotate == 0) {
        const uint32_t wide_mask = uint8_t(vga.gc[GcReg::kBitMask] & value) * kEveryPlane;
        return (kPlaneBytes[vga.gc[GcReg::kSetReset] & 0x0F] & wide_mask) | (latches & ~wide_mask);
    }
    if (mode == 1) return latches;  // the latches go back unchanged
    const uint8_t rotated = Rotate(value, rotate);
    const uint32_t set_reset = kPlaneBytes[vga.gc[GcReg::kSetReset] & 0x0F];
    uint8_t mask = vga.gc[GcReg::kBitMask];
    uint32_t data;
    switch (mode) {
        case 0: {
            const uint32_t enabled = kPlaneBytes[vga.gc[GcReg::kEnableSetReset] & 0x0F];
            data = (set_reset & enabled) | (rotated * kEveryPlane & ~enabled);
            break;
        }
        case 2:
            data = kPlaneBytes[value & 0x0F];
            break;
        default:
            data = set_reset;
            mask &= rotated;
            break;
    }
    switch ((rotate >> 3) & 3) {
        case 1:
            data &= latches;
            break;
        case 2:
            data |= latches;
            break;
        case 3:
            data ^= latches;
            break;
        default:
            break;
    }
    const uint32_t wide_mask = mask * kEveryPlane;
    return (data & wide_mask) | (latches & ~wide_mask);
}

// Bytes first, first + 2, ... of `count` (from `bytes`, or all `fill`) into one plane at
// their addresses from `offset` with bit 0 clear, as odd/even writes put them; true when a
// byte changed.
// Text memory moves and fills: built for AVX2 too, used where the processor has it.
#if defined(__x86_64__) && defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
#define KOLBRIN_TEXT_BLOCKS __attribute__((target_clones("avx2", "default")))
#else
#define KOLBRIN_TEXT_BLOCKS
#endif

// 32 plane bytes, of which those at even offsets are a character's or an attribute's.
using Block = uint64_t __attribute__((vector_size(32)));
constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;

KOLBRIN_TEXT_BLOCKS bool StoreEveryOther(uint8_t* plane, uint32_t offset, const uint8_t* bytes,
                                         uint8_t fill, size_t first, size_t count) {
    uint8_t* to = plane + ((offset + first) & 0xFFFE);
    const uint8_t* from = bytes != nullptr ? bytes + first : nullptr;
    const size_t n = count > first ? count - first : 0;  // bytes from `first` on
    // Whole blocks: the even bytes from `from` (or the fill), the odd ones kept.
    constexpr Block kEven = {kEvenBytes, kEvenBytes, kEvenBytes, kEvenBytes};
    const uint64_t fill_bytes = fill * 0x0101010101010101ull;
    const Block filled = {fill_bytes, fill_bytes, fill_bytes, fill_bytes};
    Block changes = {};
    size_t i = 0;
    for (; i + sizeof(Block) <= n; i += sizeof(Block)) {
        Block source = filled, target;
        if (from != nullptr) std::memcpy(&source, from + i, sizeof source);
        std::memcpy(&target, to + i, sizeof target);
        const Block stored = (source & kEven) | (target & ~kEven);
        changes |= stored ^ target;
        std::memcpy(to + i, &stored, sizeof stored);
    }
    uint8_t differs = (changes[0] | changes[1] | changes[2] | changes[3]) != 0;
    for (; i < n; i += 2) {
        const uint8_t value = from != nullptr ? from[i] : fill;
        differs |= uint8_t(to[i] ^ value);
        to[i] = value;
    }
    return differs != 0;
}

// Rows of text moved within planes 0 and 1 from `s` to `d` (towards lower addresses, or
// without overlap): 32 plane bytes at a time, of which the 16 at even addresses move; with
// the copy going towards lower addresses, a block is read before any write reaches it.
// True when a byte changed.
KOLBRIN_TEXT_BLOCKS bool MoveTextRows(uint8_t* characters, uint8_t* attributes, uint32_t d,
                                      uint32_t s, size_t count) {
    constexpr Block kEven = {kEvenBytes, kEvenBytes, kEvenBytes, kEvenBytes};
    Block changes = {};
    uint64_t differs = 0;
    for (uint8_t* plane : {characters, attributes}) {
        size_t i = 0;
        for (; i + sizeof(Block) <= count; i += sizeof(Block)) {
            Block from, to;
            std::memcpy(&from, plane + s + i, sizeof from);
            std::memcpy(&to, plane + d + i, sizeof to);
            const Block moved = (from & kEven) | (to & ~kEven);
            changes |= moved ^ to;
            std::memcpy(plane + d + i, &moved, sizeof moved);
        }
        for (; i < count; i += 2) {
            const uint8_t value = plane[s + i];
            differs |= uint8_t(plane[d + i] ^ value);
            plane[d + i] = value;
        }
    }
    differs |= changes[0] | changes[1] | changes[2] | changes[3];
    return differs != 0;
}

}  // namespace

Vga::Vga(Machine& machine) : machine_(machine) {
    PowerOn();
}

inline bool Vga::MapWindow(uint32_t window_offset, uint32_t* address) const {
    switch ((gc[GcReg::kMisc] >> GcReg::kMiscMemoryMapShift) & 3) {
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
    if (seq[SeqReg::kMemoryMode] & SeqReg::kMemoryChain4) {
        plane = int(address & 3);
        offset = address & 0xFFFC;
    } else if (gc[GcReg::kMode] & GcReg::kModeHostOddEven) {
        plane = int((gc[GcReg::kReadMapSelect] & 2) | (address & 1));
        offset = address & 0xFFFE;
    } else {
        plane = gc[GcReg::kReadMapSelect] & 3;
        offset = address & 0xFFFF;
    }
    const uint32_t latches = LoadLatches(*this, offset);
    if (!(gc[GcReg::kMode] & GcReg::kModeReadMode1)) return uint8_t(latches >> (8 * plane));
    // Colour compare: a bit is set where every plane that counts matches the colour.
    const uint32_t differs = (latches ^ kPlaneBytes[gc[GcReg::kColourCompare] & 0x0F]) &
                             kPlaneBytes[gc[GcReg::kColourDontCare] & 0x0F];
    return uint8_t(~(differs | differs >> 8 | differs >> 16 | differs >> 24));
}

void Vga::MemWriteAny(uint32_t window_offset, uint8_t value) {
    if (svga.mode != nullptr) {
        if (svga.Claims(window_offset)) {
            if (svga.WindowRead(window_offset) != value) NotePictureChange();
            svga.WindowWrite(window_offset, value);
        }
        return;
    }
    uint32_t address;
    if (!MapWindow(window_offset, &address)) return;
    uint8_t enable = seq[SeqReg::kMapMask] & 0x0F;
    uint32_t offset;
    if (seq[SeqReg::kMemoryMode] & SeqReg::kMemoryChain4) {
        // Mode 13h: one plane a byte, the most written memory of all.
        const uint32_t plane = address & 3;
        enable &= uint8_t(1 << plane);
        offset = address & 0xFFFC;
        if (enable != 0 && StraightWrites(enable)) {
            uint8_t& at = planes[plane][offset];
            if (at != value) {
                at = value;
                NotePictureChange();
            }
            return;
        }
    } else if (!(seq[SeqReg::kMemoryMode] & SeqReg::kMemoryOddEvenOff)) {
        // Text: a character or an attribute into its plane (and the plane two above).
        const uint32_t plane = address & 1;
        enable &= plane ? 0x0A : 0x05;
        offset = address & 0xFFFE;
        if (enable != 0 && StraightWrites(enable)) {
            bool changed = false;
            for (uint32_t p = plane; p < 4; p += 2) {
                if (!(enable & (1u << p))) continue;
                uint8_t& at = planes[p][offset];
                changed |= at != value;
                at = value;
            }
            if (changed) NotePictureChange();
            return;
        }
    } else {
        offset = address & 0xFFFF;
    }
    if (enable == 0) return;
    if (StraightWrites(enable)) {
        // The byte itself into each enabled plane, as the pipeline would put it.
        bool changed = false;
        for (int p = 0; p < 4; ++p) {
            if (!(enable & (1 << p))) continue;
            uint8_t& at = planes[size_t(p)][offset];
            changed |= at != value;
            at = value;
        }
        if (changed) NotePictureChange();
        return;
    }
    if (WriteThroughPipeline(offset, enable, value)) NotePictureChange();
}

bool Vga::MemWriteSpan(uint32_t window_offset, const uint8_t* bytes, uint8_t fill, size_t count) {
    if (count == 0) return false;
    if (svga.mode != nullptr) {  // the SVGA window takes bytes as they are
        if (!svga.Claims(window_offset + uint32_t(count) - 1)) return false;
        if (svga.WindowWriteSpan(window_offset, bytes, fill, count)) NotePictureChange();
        return true;
    }
    const Layout layout = WriteLayout();
    if (layout == Layout::Chain4) return false;
    uint32_t first;
    if (!MapSpan(window_offset, count, &first)) return false;
    const uint32_t offset = first & 0xFFFF;
    const uint8_t enable = seq[SeqReg::kMapMask] & 0x0F;
    if (layout == Layout::OddEven) {
        // Text memory: even addresses into planes 0 and 2, odd ones into 1 and 3, each at
        // the address with bit 0 clear. Only plain writes go at once.
        if (!StraightWrites(enable)) return false;
        bool changed = false;
        for (int p = 0; p < 4; ++p) {
            if (!(enable & (1 << p))) continue;
            // The bytes whose address has plane p's parity: every other one.
            const size_t first = ((offset ^ uint32_t(p)) & 1) ? 1 : 0;
            changed |= StoreEveryOther(planes[size_t(p)].data(), offset, bytes, fill, first, count);
        }
        if (changed) NotePictureChange();
        return true;
    }
    if (!StraightWrites(enable)) {
        // Writes leave the latches alone, so every byte meets the same latches: a fill is
        // one pipeline result repeated, other bytes go through the pipeline one by one.
        const uint32_t latches = PackedLatches(*this);
        bool changed = false;
        if (bytes == nullptr) {
            const uint32_t result = PipelineResult(*this, latches, fill);
            for (int p = 0; p < 4; ++p) {
                if (!(enable & (1 << p))) continue;
                const uint8_t byte = uint8_t(result >> (8 * p));
                uint8_t* to = planes[size_t(p)].data() + offset;
                changed =
                    changed || std::any_of(to, to + count, [byte](uint8_t b) { return b != byte; });
                std::memset(to, byte, count);
            }
        } else {
            for (size_t i = 0; i < count; ++i) {
                const uint32_t result = PipelineResult(*this, latches, bytes[i]);
                for (int p = 0; p < 4; ++p) {
                    if (!(enable & (1 << p))) continue;
                    const uint8_t byte = uint8_t(result >> (8 * p));
                    uint8_t& at = planes[size_t(p)][offset + i];
                    changed |= at != byte;
                    at = byte;
                }
            }
        }
        if (changed) NotePictureChange();
        return true;
    }
    for (int p = 0; p < 4; ++p) {
        if (!(enable & (1 << p))) continue;
        uint8_t* to = planes[size_t(p)].data() + offset;
        if (bytes != nullptr) {
            if (std::memcmp(to, bytes, count) != 0) NotePictureChange();
            std::memcpy(to, bytes, count);
        } else {
            if (std::any_of(to, to + count, [fill](uint8_t b) { return b != fill; }))
                NotePictureChange();
            std::memset(to, fill, count);
        }
    }
    return true;
}

Vga::Layout Vga::WriteLayout() const {
    const uint8_t memory_mode = seq[SeqReg::kMemoryMode];
    if (memory_mode & SeqReg::kMemoryChain4) return Layout::Chain4;
    if (!(memory_mode & SeqReg::kMemoryOddEvenOff)) return Layout::OddEven;
    return Layout::Planar;
}

bool Vga::MapSpan(uint32_t window_offset, size_t count, uint32_t* first) const {
    uint32_t last;
    if (count == 0 || !MapWindow(window_offset, first) ||
        !MapWindow(window_offset + uint32_t(count) - 1, &last)) {
        return false;
    }
    return last - *first == count - 1 && (*first & 0xFFFF) + count <= 0x10000;
}

bool Vga::MemReadSpan(uint32_t window_offset, uint8_t* to, size_t count) {
    if (svga.mode != nullptr || (gc[GcReg::kMode] & GcReg::kModeReadMode1)) return false;
    uint32_t first;
    if (!MapSpan(window_offset, count, &first)) return false;
    const uint32_t start = first & 0xFFFF;
    uint32_t last_offset;
    if (seq[SeqReg::kMemoryMode] & SeqReg::kMemoryChain4) {
        for (size_t i = 0; i < count; ++i) {
            const uint32_t address = start + uint32_t(i);
            to[i] = planes[address & 3][address & 0xFFFC];
        }
        last_offset = (start + uint32_t(count) - 1) & 0xFFFC;
    } else if (gc[GcReg::kMode] & GcReg::kModeHostOddEven) {
        const uint32_t high = gc[GcReg::kReadMapSelect] & 2;
        for (uint32_t parity = 0; parity < 2; ++parity) {
            const uint8_t* plane = planes[high | parity].data();
            const size_t first = ((start ^ parity) & 1) ? 1 : 0;
            const uint8_t* from = plane + ((start + first) & 0xFFFE);
            for (size_t i = first; i < count; i += 2, from += 2) to[i] = *from;
        }
        last_offset = (start + uint32_t(count) - 1) & 0xFFFE;
    } else {
        std::memcpy(to, planes[gc[GcReg::kReadMapSelect] & 3].data() + start, count);
        last_offset = start + uint32_t(count) - 1;
    }
    LoadLatches(*this, last_offset);
    return true;
}

bool Vga::MemCopySpan(uint32_t dst, uint32_t src, size_t count) {
    // Each read would load the latches its write then meets: with plain writes the latches
    // play no part, so all reads may come first.
    if (svga.mode != nullptr || WriteLayout() == Layout::Chain4) return false;
    if (!StraightWrites(seq[SeqReg::kMapMask] & 0x0F)) return false;
    uint32_t from, to;
    if (!MapSpan(src, count, &from) || !MapSpan(dst, count, &to)) return false;
    // Within a plane, addresses stand for the same bytes in both directions (also through
    // the 128 KB map's two halves): a copy onto bytes still to be read is left to the bytes.
    const uint32_t s = from & 0xFFFF, d = to & 0xFFFF;
    if (d > s && d < s + count) return false;
    if (WriteLayout() == Layout::Planar && (gc[GcReg::kMode] & GcReg::kModeHostOddEven)) {
        return false;  // reads by odd/even, writes planar: not the same bytes
    }
    if (WriteLayout() == Layout::OddEven && !(gc[GcReg::kMode] & GcReg::kModeHostOddEven)) {
        return false;
    }
    if (WriteLayout() == Layout::OddEven && (seq[SeqReg::kMapMask] & 0x0F) == 0x03 &&
        (gc[GcReg::kReadMapSelect] & 2) == 0 && ((s | d | count) & 1) == 0) {
        // Rows of text: characters in plane 0, attributes in plane 1, each moved in place
        // in the order the bytes go (towards lower addresses, or without overlap).
        const bool differs = MoveTextRows(planes[0].data(), planes[1].data(), d, s, count);
        const uint32_t last = (s + uint32_t(count) - 1) & 0xFFFE;
        for (int p = 0; p < 4; ++p) latch[size_t(p)] = planes[size_t(p)][last];
        if (differs) NotePictureChange();
        return true;
    }
    copy_buffer_.resize(count);
    if (!MemReadSpan(src, copy_buffer_.data(), count)) return false;
    return MemWriteSpan(dst, copy_buffer_.data(), 0, count);
}

inline bool Vga::WriteThroughPipeline(uint32_t offset, uint8_t enable, uint8_t value) {
    const uint32_t result = PipelineResult(*this, PackedLatches(*this), value);
    const uint32_t kept = ~kPlaneBytes[enable];
    const uint32_t before = uint32_t(planes[0][offset]) | uint32_t(planes[1][offset]) << 8 |
                            uint32_t(planes[2][offset]) << 16 | uint32_t(planes[3][offset]) << 24;
    const uint32_t after = (result & ~kept) | (before & kept);
    planes[0][offset] = uint8_t(after);
    planes[1][offset] = uint8_t(after >> 8);
    planes[2][offset] = uint8_t(after >> 16);
    planes[3][offset] = uint8_t(after >> 24);
    return after != before;
}

bool Vga::TracksPortChanges(uint16_t port) {
    switch (port) {
        case VgaPort::kAttrIndex:
        case VgaPort::kMiscWrite:
        case VgaPort::kSeqIndex:
        case VgaPort::kSeqData:
        case VgaPort::kPelMask:
        case VgaPort::kDacReadIndex:
        case VgaPort::kDacWriteIndex:
        case VgaPort::kDacData:
        case VgaPort::kGcIndex:
        case VgaPort::kGcData:
        case VgaPort::kCrtcIndex:
        case VgaPort::kCrtcData:
            return true;
        default:
            return false;
    }
}

bool Vga::ClaimsPort(uint16_t port) const {
    return (port >= VgaPort::kAttrIndex && port <= VgaPort::kGcData) ||
           port == VgaPort::kCrtcIndex || port == VgaPort::kCrtcData ||
           port == VgaPort::kInputStatus1;
}

uint8_t Vga::PortRead(uint16_t port) {
    switch (port) {
        case VgaPort::kAttrIndex:
            return attr_index;
        case VgaPort::kAttrRead: {
            int index = attr_index & AttrReg::kIndexMask;
            return index < AttrReg::kCount ? attr[size_t(index)] : 0;
        }
        case VgaPort::kEnable:  // the card is enabled
            return 0x01;
        case VgaPort::kSeqIndex:
            return seq_index;
        case VgaPort::kSeqData:
            return seq[seq_index & (SeqReg::kCount - 1)];
        case VgaPort::kPelMask:
            return dac_mask;
        case VgaPort::kDacReadIndex:  // DAC state: 3 after a read index was set, 0 after a write
                                      // index
            return dac_reading ? 0x03 : 0x00;
        case VgaPort::kDacWriteIndex:
            return dac_write_index;
        case VgaPort::kDacData:
            return ReadDacData();
        case VgaPort::kMiscRead:
            return misc_output;
        case VgaPort::kGcIndex:
            return gc_index;
        case VgaPort::kGcData:
            return gc[gc_index & (GcReg::kCount - 1)];
        case VgaPort::kCrtcIndex:
            return crtc_index;
        case VgaPort::kCrtcData:
            return crtc[crtc_index & (CrtcReg::kCount - 1)];
        case VgaPort::kInputStatus1:
            attr_flipflop_data = false;
            return machine_.InputStatus1();
        default:  // input status 0, feature control and the rest read as zero
            return 0x00;
    }
}

void Vga::PortWrite(uint16_t port, uint8_t value) {
    switch (port) {
        case VgaPort::kAttrIndex:
            if (!attr_flipflop_data) {
                // The palette address source blanks the screen or shows it again.
                if ((attr_index ^ value) & AttrReg::kPaletteSource) NotePictureChange();
                attr_index = value & 0x3F;  // bits 6-7 do not exist
            } else if ((attr_index & AttrReg::kIndexMask) < AttrReg::kCount) {
                Store(attr[attr_index & AttrReg::kIndexMask], value);
            }
            attr_flipflop_data = !attr_flipflop_data;
            return;
        case VgaPort::kMiscWrite:
            Store(misc_output, value);
            return;
        case VgaPort::kSeqIndex:
            seq_index = value;
            return;
        case VgaPort::kSeqData:
            Store(seq[seq_index & (SeqReg::kCount - 1)], value);
            return;
        case VgaPort::kPelMask:
            Store(dac_mask, value);
            return;
        case VgaPort::kDacReadIndex:
            dac_read_index = value;
            dac_read_component = 0;
            dac_reading = true;
            return;
        case VgaPort::kDacWriteIndex:
            dac_write_index = value;
            dac_write_component = 0;
            dac_reading = false;
            return;
        case VgaPort::kDacData:
            WriteDacData(value);
            return;
        case VgaPort::kGcIndex:
            gc_index = value;
            return;
        case VgaPort::kGcData:
            Store(gc[gc_index & (GcReg::kCount - 1)], value);
            return;
        case VgaPort::kCrtcIndex:
            crtc_index = value;
            return;
        case VgaPort::kCrtcData:
            WriteCrtc(crtc_index & (CrtcReg::kCount - 1), value);
            return;
        default:
            return;
    }
}

void Vga::WriteCrtc(uint8_t index, uint8_t value) {
    // With the protect bit on, registers 0-7 keep their values, all but the line compare's
    // bit 8 in the overflow register, which split-screen programs change at will.
    if (index <= CrtcReg::kOverflow &&
        (crtc[CrtcReg::kVerticalRetraceEnd] & CrtcReg::kRetraceEndProtect)) {
        if (index == CrtcReg::kOverflow) {
            constexpr uint8_t kBit8 = CrtcReg::kOverflowLineCompare8;
            Store(crtc[CrtcReg::kOverflow],
                  uint8_t((crtc[CrtcReg::kOverflow] & ~kBit8) | (value & kBit8)));
        }
        return;
    }
    Store(crtc[index], value);
}

void Vga::WriteDacData(uint8_t value) {
    dac_pending[dac_write_component] = value & 0x3F;
    if (++dac_write_component < 3) return;
    if (dac[dac_write_index] != dac_pending) NotePictureChange();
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
    const uint8_t overflow = crtc[CrtcReg::kOverflow];
    int end = crtc[CrtcReg::kVerticalDisplayEnd] |
              ((overflow & CrtcReg::kOverflowDisplayEnd8) << 7) |
              ((overflow & CrtcReg::kOverflowDisplayEnd9) << 3);
    return end + 1;
}

int64_t Vga::FramePeriodNs() const {
    return DisplayedLines() > 400 ? kPeriod60Hz : kPeriod70Hz;
}

// The retrace pulse lasts two scan lines, as the BIOS modes program it: the frame period
// split over the vertical total (449 lines at 70 Hz, 525 at 60 Hz), about 64 us.
int64_t Vga::RetraceNs() const {
    const uint8_t overflow = crtc[CrtcReg::kOverflow];
    int total = crtc[CrtcReg::kVerticalTotal] | ((overflow & CrtcReg::kOverflowTotal8) << 8) |
                ((overflow & CrtcReg::kOverflowTotal9) << 4);
    total += 2;
    if (total <= DisplayedLines()) total = DisplayedLines() > 400 ? 525 : 449;
    return FramePeriodNs() * 2 / total;
}

bool Vga::InTextMode() const {
    return !(attr[AttrReg::kModeControl] & AttrReg::kModeGraphics);
}

}  // namespace pc
