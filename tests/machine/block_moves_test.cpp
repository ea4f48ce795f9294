// Block moves and fills through the bus (far_memcpy, far_memset, far_to_native,
// far_from_native) against the same bytes moved one at a time with Read8 and Write8: the
// planes, the latches, memory, the virtual clock and whether the picture changed must all
// come out the same, in every memory layout of the card and for overlapping copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "machine/machine.h"
#include "machine/vga.h"
#include "runtime/far.h"

namespace pc {
namespace {

// Copy moves within the machine's memory; ToNative and FromNative have a plain host buffer on one
// side. Fill ignores the source address, as the native moves ignore the address on their host
// side.
enum class Op { Copy, Fill, ToNative, FromNative };

// In the optional fields 0xFF means "leave what the mode set chose", except for the bit mask,
// which is written every time and where 0xFF lets all bits through. The memory map uses 4 for
// "leave" because 0 to 3 are all real choices.
struct BlockCase {
    const char* name;
    uint8_t mode;  // BIOS mode
    Op op;
    uint16_t dst_seg, dst_off, src_seg, src_off;
    uint32_t count;
    // Register changes after the mode set: map mask, read map select, graphics mode,
    // enable set/reset, bit mask, memory map (graphics misc bits 2-3; 4: leave).
    uint8_t map_mask = 0xFF, read_map = 0xFF, gc_mode = 0xFF, enable_set_reset = 0xFF,
            bit_mask = 0xFF, memory_map = 4;
};

// Found by googletest, which then shows a failing case by its name instead of dumping the struct's
// bytes.
void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

// Run once on each machine and must leave both in the same state, or the comparison means nothing.
// The mode set comes first because it loads the registers that the case then changes.
void Prepare(Machine& m, const BlockCase& c) {
    Registers r;
    r.ax = c.mode;
    m.Interrupt(0x10, r);
    Vga& vga = m.vga();
    // The fixed seed gives both machines the same bytes.
    std::mt19937 random(7);
    for (auto& plane : vga.planes) {
        for (uint8_t& b : plane) b = uint8_t(random());
    }
    for (uint32_t a = 0x10000; a < 0x90000; ++a) m.mem[a] = uint8_t(random());
    if (c.map_mask != 0xFF) vga.seq[SeqReg::kMapMask] = c.map_mask;
    if (c.read_map != 0xFF) vga.gc[GcReg::kReadMapSelect] = c.read_map;
    if (c.gc_mode != 0xFF) vga.gc[GcReg::kMode] = c.gc_mode;
    if (c.enable_set_reset != 0xFF) vga.gc[GcReg::kEnableSetReset] = c.enable_set_reset;
    // Matters only where set/reset is in use: enabling plane 0 alone in write mode 0 fills that
    // plane with ones, as bit 0 is set here.
    vga.gc[GcReg::kSetReset] = 0x05;
    vga.gc[GcReg::kBitMask] = c.bit_mask;
    if (c.memory_map != 4) {
        // Replaces bits 2-3 only: 0x05 with map 0 becomes 0x01, which opens the window from A000
        // through BFFF.
        vga.gc[GcReg::kMisc] =
            uint8_t((vga.gc[GcReg::kMisc] & ~0x0C) | (c.memory_map << GcReg::kMiscMemoryMapShift));
    }
    // A different value in each plane, so a wrong latch shows. The text fill with bit mask 0x0F
    // takes its high four bits from here: 0x5A lands as 0x1A in plane 0 and 0x2A in plane 1.
    vga.latch = {0x11, 0x22, 0x33, 0x44};
}

// The reference: one byte after another through the bus.
void ByBytes(Machine& m, const BlockCase& c, std::vector<uint8_t>& native) {
    for (uint32_t i = 0; i < c.count; ++i) {
        // Offsets wrap within the segment: the fill from 0xFFF0 puts its 17th byte at offset 0,
        // not in the next segment.
        const uint32_t to = Linear(c.dst_seg, uint16_t(c.dst_off + i));
        const uint32_t from = Linear(c.src_seg, uint16_t(c.src_off + i));
        switch (c.op) {
            case Op::Copy:
                // Each byte is read after the earlier ones were written, so copying 3 bytes ahead
                // repeats the first three throughout. The block copy must do the same, which rules
                // out memmove's behaviour.
                m.Write8(to, m.Read8(from));
                break;
            case Op::Fill:
                m.Write8(to, 0x5A);
                break;
            case Op::ToNative:
                native[i] = m.Read8(from);
                break;
            case Op::FromNative:
                m.Write8(to, native[i]);
                break;
        }
    }
}

// No machine is passed: the far functions act on the current one, so SetCurrent must come first.
// The fill value has to match the one in ByBytes.
void ByBlocks(const BlockCase& c, std::vector<uint8_t>& native) {
    const rt::far_void dst(c.dst_seg, c.dst_off), src(c.src_seg, c.src_off);
    switch (c.op) {
        case Op::Copy:
            rt::far_memcpy(dst, src, c.count);
            break;
        case Op::Fill:
            rt::far_memset(dst, 0x5A, c.count);
            break;
        case Op::ToNative:
            rt::far_to_native(native.data(), src, c.count);
            break;
        case Op::FromNative:
            rt::far_from_native(dst, native.data(), c.count);
            break;
    }
}

class BlockMovesTest : public ::testing::TestWithParam<BlockCase> {};

// The same case runs on two machines, bytewise on one and in blocks on the other, and everything
// they hold is then compared.
TEST_P(BlockMovesTest, LeaveTheMachineAsByteMovesDo) {
    const BlockCase& c = GetParam();
    auto bytes = std::make_unique<Machine>();
    auto blocks = std::make_unique<Machine>();
    std::vector<uint8_t> native_bytes(c.count), native_blocks(c.count);
    for (uint32_t i = 0; i < c.count; ++i) native_bytes[i] = native_blocks[i] = uint8_t(i * 7);

    SetCurrent(bytes.get());
    Prepare(*bytes, c);
    Frame frame;
    PictureStamp stamp_bytes;
    // Records the picture before the move, for the check at the end; the frame itself is never
    // compared.
    bytes->vga().ScanOut(frame, &stamp_bytes);
    // Taken after the setup and the scan, so that only the move's own time counts.
    const int64_t start_bytes = bytes->Now();
    ByBytes(*bytes, c, native_bytes);

    SetCurrent(blocks.get());
    Prepare(*blocks, c);
    PictureStamp stamp_blocks;
    blocks->vga().ScanOut(frame, &stamp_blocks);
    const int64_t start_blocks = blocks->Now();
    ByBlocks(c, native_blocks);
    // The machines die with this test, so the current pointer must not go on naming one of them.
    SetCurrent(nullptr);

    for (int p = 0; p < 4; ++p) {
        // A plain truth check, so a mismatch doesn't print whole planes.
        EXPECT_TRUE(bytes->vga().planes[size_t(p)] == blocks->vga().planes[size_t(p)])
            << "plane " << p;
    }
    EXPECT_EQ(bytes->vga().latch, blocks->vga().latch);
    // All of memory, not just the target range, so stray writes are caught too.
    EXPECT_EQ(0, std::memcmp(bytes->mem.data(), blocks->mem.data(), kMemorySize));
    EXPECT_EQ(native_bytes, native_blocks);
    EXPECT_EQ(bytes->Now() - start_bytes, blocks->Now() - start_blocks);
    // The two answers are compared with each other rather than with a fixed one, since some cases
    // only read the screen.
    EXPECT_EQ(bytes->vga().PictureUnchanged(stamp_bytes),
              blocks->vga().PictureUnchanged(stamp_blocks));
}

// Trailing values follow the field order, so reaching a later register means writing 0xFF for
// those before it. The distances are screen rows: 160 bytes in text, 320 in mode 13h, 80 in mode
// 12h. The wrapping copy makes its target wrap after 0x100 bytes and its source after 0x200, so
// its 0x400 bytes fall into three unbroken runs.
const BlockCase kCases[] = {
    {"TextScrollUp", 3, Op::Copy, 0xB800, 0, 0xB800, 160, 3840},
    {"TextCopyOntoBytesAhead", 3, Op::Copy, 0xB800, 2, 0xB800, 0, 1000},
    {"TextCopyOddLength", 3, Op::Copy, 0xB800, 1, 0xB800, 161, 333},
    {"TextCopyEveryPlane", 3, Op::Copy, 0xB800, 0, 0xB800, 320, 2000, 0x0F},
    {"TextCopyReadingPlanesTwoAndThree", 3, Op::Copy, 0xB800, 0, 0xB800, 320, 2000, 0xFF, 2},
    {"TextCopyInWriteModeOne", 3, Op::Copy, 0xB800, 0, 0xB800, 160, 800, 0xFF, 0xFF, 0x11},
    {"TextCopyWithSetReset", 3, Op::Copy, 0xB800, 0, 0xB800, 160, 800, 0xFF, 0xFF, 0xFF, 0x01},
    {"TextFill", 3, Op::Fill, 0xB800, 3840, 0, 0, 160},
    {"TextFillWithBitMask", 3, Op::Fill, 0xB800, 0, 0, 0, 400, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F},
    {"TextToConventional", 3, Op::Copy, 0x2000, 0, 0xB800, 0, 4000},
    {"ConventionalToText", 3, Op::Copy, 0xB800, 0, 0x2000, 0, 4000},
    {"TextToNative", 3, Op::ToNative, 0, 0, 0xB800, 1, 4000},
    {"NativeToText", 3, Op::FromNative, 0xB800, 1, 0, 0, 4000},
    {"ChainFourCopy", 0x13, Op::Copy, 0xA000, 0, 0xA000, 320, 32000},
    {"ChainFourFill", 0x13, Op::Fill, 0xA000, 5, 0, 0, 3000},
    {"ChainFourToNative", 0x13, Op::ToNative, 0, 0, 0xA000, 3, 3000},
    {"PlanarCopyBackwards", 0x12, Op::Copy, 0xA000, 0, 0xA000, 80, 30000, 0x0F},
    {"PlanarCopyOntoBytesAhead", 0x12, Op::Copy, 0xA000, 80, 0xA000, 0, 3000, 0x0F},
    {"PlanarCopyWriteModeTwo", 0x12, Op::Copy, 0xA000, 0, 0xA000, 80, 3000, 0x0F, 0, 0x02},
    {"PlanarCopyReadModeOne", 0x12, Op::Copy, 0xA000, 0, 0xA000, 80, 3000, 0x0F, 0, 0x08},
    {"PlanarToNative", 0x12, Op::ToNative, 0, 0, 0xA000, 0, 5000, 0xFF, 1},
    {"PlanarThroughBothHalvesOfTheWideMap", 0x12, Op::Copy, 0xB000, 0, 0xA000, 40, 3000, 0x0F, 0,
     0xFF, 0xFF, 0xFF, 0},
    {"ConventionalCopyOntoBytesAhead", 3, Op::Copy, 0x3000, 3, 0x3000, 0, 5000},
    {"ConventionalCopyBackwards", 3, Op::Copy, 0x3000, 0, 0x3000, 3, 5000},
    {"ConventionalIntoTheVideoWindow", 3, Op::Copy, 0x9F00, 0xF000, 0x4000, 0, 0x2000},
    {"CopyWrappingAtTheSegmentEnd", 3, Op::Copy, 0x5000, 0xFF00, 0x6000, 0xFE00, 0x400},
    {"FillWrappingAtTheSegmentEnd", 3, Op::Fill, 0xB800, 0xFFF0, 0, 0, 0x40},
    {"CopyIntoTheRom", 3, Op::Copy, 0xF000, 0x8000, 0x4000, 0, 0x100},
};

// The names become test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, BlockMovesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pc
