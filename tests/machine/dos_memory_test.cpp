#include <gtest/gtest.h>

#include "machine/dos.h"
#include "machine/machine.h"

namespace pc {
namespace {

TEST(DosMemory, AllocateFreeAndJoin) {
    Machine m;
    SetCurrent(&m);
    Dos& dos = m.dos();
    ASSERT_TRUE(dos.ChainIntact());
    uint16_t free_before = dos.LargestFree();
    uint16_t a = dos.Allocate(0x100, nullptr);
    uint16_t b = dos.Allocate(0x200, nullptr);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(b, a + 0x101);
    EXPECT_TRUE(dos.ChainIntact());
    EXPECT_EQ(dos.LargestFree(), free_before - 0x302);
    EXPECT_TRUE(dos.Free(a));
    EXPECT_TRUE(dos.Free(b));
    EXPECT_EQ(dos.LargestFree(), free_before);
    // The freed blocks are joined again when searched.
    uint16_t big = dos.Allocate(0x302, nullptr);
    EXPECT_EQ(big, a);
    EXPECT_TRUE(dos.ChainIntact());
}

TEST(DosMemory, FailureReportsLargestAndBadBlocksAreRefused) {
    Profile small;
    small.conventional_kb = 192;
    Machine m(small);
    SetCurrent(&m);
    uint16_t largest = 0;
    EXPECT_EQ(m.dos().Allocate(0xF000, &largest), 0);
    EXPECT_EQ(largest, m.dos().LargestFree());
    EXPECT_GT(largest, 0);
    EXPECT_FALSE(m.dos().Free(0x1234));
    EXPECT_TRUE(m.dos().ChainIntact());
}

TEST(DosMemory, ResizeGrowsIntoFreeSpaceAndShrinks) {
    Machine m;
    SetCurrent(&m);
    Dos& dos = m.dos();
    uint16_t a = dos.Allocate(0x10, nullptr);
    uint16_t b = dos.Allocate(0x10, nullptr);
    dos.Free(b);
    EXPECT_TRUE(dos.Resize(a, 0x800, nullptr));
    uint16_t possible = 0;
    EXPECT_FALSE(dos.Resize(a, 0xFFFF, &possible));
    EXPECT_GT(possible, 0x800);
    EXPECT_TRUE(dos.Resize(a, 0x8, nullptr));
    EXPECT_TRUE(dos.ChainIntact());
}

// A header overwritten by a stray write, or a free block that claims to run past the first
// megabyte: the chain is reported broken, and allocations stop there instead of wandering
// (or joining the block to itself for ever).
TEST(DosMemory, BrokenChainStopsEveryWalkAtTheBreak) {
    for (bool runs_past_the_top : {false, true}) {
        SCOPED_TRACE(runs_past_the_top ? "block past the top" : "overwritten header");
        Machine m;
        SetCurrent(&m);
        Dos& dos = m.dos();
        const uint16_t a = dos.Allocate(0x100, nullptr);
        const uint16_t b = dos.Allocate(0x100, nullptr);
        ASSERT_NE(b, 0);
        const uint16_t after_b = uint16_t(b + 0x100);  // the free rest's header
        if (runs_past_the_top) {
            m.mem[Linear(after_b, 0)] = 'M';
            m.mem.SetWord(Linear(after_b, 3), 0xFFFF);
        } else {
            m.mem[Linear(after_b, 0)] = 'X';
        }
        EXPECT_FALSE(dos.ChainIntact());
        uint16_t largest = 0xFFFF;
        const uint16_t got = dos.Allocate(0x2000, &largest);
        if (runs_past_the_top) {
            // The block is free and large enough as far as its header tells.
            EXPECT_EQ(got, uint16_t(after_b + 1));
        } else {
            EXPECT_EQ(got, 0);
            EXPECT_EQ(largest, 0);
        }
        // Blocks before the break are still found.
        EXPECT_TRUE(dos.Free(a));
        EXPECT_EQ(dos.Allocate(0x80, nullptr), a);
    }
}

TEST(DosMemory, Int21MemoryCalls) {
    Machine m;
    SetCurrent(&m);
    Registers r;
    r.set_ah(0x48);
    r.bx = 0xFFFF;
    m.Interrupt(0x21, r);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, doserr::kInsufficientMemory);
    uint16_t largest = r.bx;
    r = {};
    r.set_ah(0x48);
    r.bx = largest;
    m.Interrupt(0x21, r);
    ASSERT_FALSE(r.carry());
    uint16_t seg = r.ax;
    r = {};
    r.set_ah(0x49);
    r.es = seg;
    m.Interrupt(0x21, r);
    EXPECT_FALSE(r.carry());
    r = {};
    r.set_ah(0x49);
    r.es = 0x0123;
    m.Interrupt(0x21, r);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, doserr::kInvalidBlock);
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

TEST(DosMemory, MachineTooSmallForTheProgramHasNoFreeMemory) {
    Profile tiny;
    tiny.conventional_kb = 64;
    Machine m(tiny);
    SetCurrent(&m);
    EXPECT_EQ(m.dos().LargestFree(), 0);
    EXPECT_EQ(m.dos().Allocate(1, nullptr), 0);
    EXPECT_TRUE(m.dos().ChainIntact());
}

}  // namespace
}  // namespace pc
