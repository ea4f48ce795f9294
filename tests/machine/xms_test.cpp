/*
 * Plays the part of a DOS program calling the extended memory driver: register values go in, and
 * AX, BX and DX are checked on return. The fixture starts each test on a fresh machine with 1024
 * KB of extended memory, so the sizes in the tests are sums against that total. Data reaches a
 * block by way of conventional memory: a pattern is written to one segment, moved into the block,
 * moved out to another segment and compared there. Addresses inside the pool are seen only by
 * locking a block.
 */
#include "machine/xms.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "machine/machine.h"
#include "machine/multiplex.h"

namespace pc {
namespace {

// The three segments lie 64 KB apart (linear 0x50000, 0x60000, 0x70000), so a 40000-byte pattern
// in one cannot run into the next or into the move structure.
constexpr uint16_t kBufferSegment = 0x5000;
constexpr uint16_t kCopySegment = 0x6000;
constexpr uint16_t kStructSegment = 0x7000;

class XmsTest : public ::testing::Test {
  protected:
    // May be called again inside a test to change the memory size. The assignment to m destroys
    // the previous machine, so SetCurrent has to follow it, and handles from before the call mean
    // nothing afterwards.
    void Boot(uint32_t kb) {
        Profile profile;
        profile.xms_kb = kb;
        m = std::make_unique<Machine>(profile);
        SetCurrent(m.get());
        InstallXms(*m);
        InstallMultiplex(*m);
    }
    void SetUp() override { Boot(1024); }

    // The function number goes in AH with AL zero. For example Xms(0x0F, a, 600) enters with AX =
    // 0x0F00, the handle in DX and the new size in BX.
    Registers Xms(uint8_t function, uint16_t dx = 0, uint16_t bx = 0) {
        Registers r;
        r.ax = uint16_t(function << 8);
        r.dx = dx;
        r.bx = bx;
        CallXms(*m, r);
        return r;
    }
    // AX = 1 for success, else 0 with the error in BL.
    uint8_t Error(const Registers& r) { return r.ax == 1 ? 0 : r.bl(); }

    // Uses EXPECT because gtest's ASSERT macros need a void function. After a failure the test
    // therefore runs on with whatever DX held.
    uint16_t Allocate(uint16_t kb) {
        Registers r = Xms(0x09, kb);
        EXPECT_EQ(r.ax, 1) << std::hex << int(r.bl());
        return r.dx;
    }

    // Move structure: length, source handle and offset, destination handle and offset.
    uint8_t Move(uint32_t length, uint16_t from_handle, uint32_t from, uint16_t to_handle,
                 uint32_t to) {
        // The structure is 16 packed bytes, with fields at 0, 4, 6, 10 and 12, so both offsets sit
        // on addresses that are not multiples of four. With handle 0 the offset is read as a
        // segment:offset pointer into conventional memory instead of a position in a block.
        uint32_t at = Linear(kStructSegment, 0);
        m->mem.SetDword(at, length);
        m->mem.SetWord(at + 4, from_handle);
        m->mem.SetDword(at + 6, from);
        m->mem.SetWord(at + 10, to_handle);
        m->mem.SetDword(at + 12, to);
        Registers r;
        r.ax = 0x0B00;
        r.ds = kStructSegment;
        r.si = 0;
        CallXms(*m, r);
        return Error(r);
    }
    // The segment fills the high word: FarPointer(0x6000, 0x10) is 0x60000010, which is not the
    // linear address 0x60010.
    static uint32_t FarPointer(uint16_t seg, uint16_t off = 0) { return uint32_t(seg) << 16 | off; }

    // Since 13 is odd, the pattern takes 256 steps to repeat, so data shifted by a few bytes does
    // not match. Holds must be given the same seed.
    void Fill(uint32_t linear, uint32_t count, uint8_t seed) {
        for (uint32_t i = 0; i < count; ++i) m->Write8(linear + i, uint8_t(seed + i * 13));
    }
    bool Holds(uint32_t linear, uint32_t count, uint8_t seed) {
        for (uint32_t i = 0; i < count; ++i) {
            if (m->Read8(linear + i) != uint8_t(seed + i * 13)) return false;
        }
        return true;
    }

    std::unique_ptr<Machine> m;
};

TEST_F(XmsTest, FoundThroughTheMultiplexInterruptOnlyWhenInstalled) {
    for (uint32_t kb : {0u, 64u, 16384u, 100000u}) {
        // Zero stands for a machine without the driver, and 100000 KB is too large for a 16-bit
        // register, so the reported size has to be capped.
        SCOPED_TRACE(kb);
        Boot(kb);
        Registers check;
        check.ax = 0x4300;
        m->Interrupt(0x2F, check);
        Registers entry;
        entry.ax = 0x4310;
        m->Interrupt(0x2F, entry);
        Registers version = Xms(0x00);
        if (kb == 0) {
            EXPECT_EQ(check.al(), 0x00);
            EXPECT_EQ(entry.es, 0);
            EXPECT_EQ(version.ax, 0);
            EXPECT_EQ(version.bl(), xmserr::kNotImplemented);
            continue;
        }
        EXPECT_EQ(check.al(), 0x80);
        // ES:BX is the address a program would call from then on, so native code must be
        // registered there.
        EXPECT_NE(m->NativeAt(uint32_t(entry.es) << 16 | entry.bx), nullptr);
        EXPECT_EQ(version.ax, 0x0300);
        EXPECT_EQ(version.dx, 1);  // the high memory area exists
        Registers free = Xms(0x08);
        // Nothing is allocated yet, so the largest free block (AX) and the total free memory (DX)
        // are equal.
        EXPECT_EQ(free.ax, std::min(kb, kXmsMaxKb));
        EXPECT_EQ(free.dx, std::min(kb, kXmsMaxKb));
    }
}

TEST_F(XmsTest, InstallingAgainKeepsBlocks) {
    uint16_t handle = Allocate(100);
    // A second install must find the existing state. Starting afresh would report 1024 KB free
    // instead of 1024 - 100 = 924 and lose the handle.
    InstallXms(*m);
    InstallMultiplex(*m);
    EXPECT_EQ(Xms(0x08).dx, 924);
    EXPECT_EQ(Xms(0x0E, handle).dx, 100);
}

TEST_F(XmsTest, AllocateAndFreeAtTheLimits) {
    // Each limit is tried from both sides: 1025 KB is one more than exists, and after 600 KB are
    // taken 425 is refused while 424 fits exactly.
    EXPECT_EQ(Error(Xms(0x09, 1025)), xmserr::kAllAllocated);
    uint16_t big = Allocate(600);
    EXPECT_NE(big, 0);
    Registers free = Xms(0x08);
    EXPECT_EQ(free.ax, 424);
    EXPECT_EQ(free.dx, 424);
    EXPECT_EQ(Error(Xms(0x09, 425)), xmserr::kAllAllocated);
    uint16_t rest = Allocate(424);
    Registers none = Xms(0x08);
    EXPECT_EQ(none.ax, 0);
    EXPECT_EQ(none.bl(), xmserr::kAllAllocated);

    EXPECT_EQ(Error(Xms(0x0A, big)), 0);
    // A freed handle is as invalid as zero or a number that was not handed out, and the refusal
    // must not disturb the block still held in rest.
    EXPECT_EQ(Error(Xms(0x0A, big)), xmserr::kBadHandle);
    EXPECT_EQ(Error(Xms(0x0A, 0)), xmserr::kBadHandle);
    EXPECT_EQ(Error(Xms(0x0A, 0x1234)), xmserr::kBadHandle);
    EXPECT_EQ(Error(Xms(0x0A, rest)), 0);
    EXPECT_EQ(Xms(0x08).dx, 1024);
}

TEST_F(XmsTest, HandleTableRunsOut) {
    // One KB each keeps the memory from running out before the handles do.
    for (int i = 0; i < kXmsHandles; ++i) Allocate(1);
    EXPECT_EQ(Error(Xms(0x09, 1)), xmserr::kNoHandles);
    // A block of zero size still needs a handle, so it fails in the same way.
    EXPECT_EQ(Error(Xms(0x09, 0)), xmserr::kNoHandles);
}

TEST_F(XmsTest, FreeSpaceFragmentsAndReallocateGrowsInPlaceOrMoves) {
    // Locking is how the address is obtained. The unlock must follow at once, because a locked
    // block can be neither freed nor resized later in the test.
    auto address = [&](uint16_t handle) {
        Registers r = Xms(0x0C, handle);
        EXPECT_EQ(r.ax, 1);
        EXPECT_EQ(Error(Xms(0x0D, handle)), 0);
        return uint32_t(r.dx) << 16 | r.bx;
    };
    auto free_kb = [&]() {
        Registers r = Xms(0x08);
        return std::pair<int, int>(r.ax, r.dx);  // largest, total
    };
    // In KB from the start of the pool: x is 0-100, a 100-400, b 400-700, c 700-900, and 900-1024
    // is free. Freeing x and b leaves gaps of 100, 300 and 124, so the largest is 300 and the
    // total 524.
    uint16_t x = Allocate(100);
    uint16_t a = Allocate(300);
    uint16_t b = Allocate(300);
    uint16_t c = Allocate(200);
    const uint32_t a_at = address(a);
    EXPECT_EQ(a_at, address(x) + 100 * 1024);
    ASSERT_EQ(Error(Xms(0x0A, x)), 0);
    ASSERT_EQ(Error(Xms(0x0A, b)), 0);
    EXPECT_EQ(free_kb(), std::make_pair(300, 524));

    // Grows into the space after it rather than moving to the first gap.
    EXPECT_EQ(Error(Xms(0x0F, a, 600)), 0);
    EXPECT_EQ(address(a), a_at);
    // Block a now covers 100-700, having used up the gap left by b. That leaves 100 in front and
    // 124 at the end.
    EXPECT_EQ(free_kb(), std::make_pair(124, 224));
    // c starts at 700, so 324 takes it exactly to 1024. One more KB fits nowhere, and the refused
    // call must leave the size at 324.
    EXPECT_EQ(Error(Xms(0x0F, c, 324)), 0);
    EXPECT_EQ(Error(Xms(0x0F, c, 325)), xmserr::kAllAllocated);
    EXPECT_EQ(Xms(0x0E, c).dx, 324);
    EXPECT_EQ(free_kb(), std::make_pair(100, 100));
    EXPECT_EQ(Error(Xms(0x0F, c, 50)), 0);
    // c shrinks to 700-750, so the end gap is 1024 - 750 = 274, and with the first 100 the total
    // is 374.
    EXPECT_EQ(free_kb(), std::make_pair(274, 374));
    // No room after it: the block moves, keeping its bytes.
    Fill(Linear(kBufferSegment, 0), 64, 5);
    ASSERT_EQ(Move(64, 0, FarPointer(kBufferSegment), a, 0), 0);
    // c at 700 stops a from reaching 650 KB in place, and the free gaps are only 100 and 274. It
    // fits only if its own space counts as free, from 0 to 700, so the new place overlaps the old
    // one and the copy has to allow for that.
    EXPECT_EQ(Error(Xms(0x0F, a, 650)), 0);
    EXPECT_NE(address(a), a_at);
    ASSERT_EQ(Move(64, a, 0, 0, FarPointer(kCopySegment)), 0);
    EXPECT_TRUE(Holds(Linear(kCopySegment, 0), 64, 5));
    EXPECT_EQ(Error(Xms(0x0F, 0x99, 1)), xmserr::kBadHandle);
}

TEST_F(XmsTest, LockedBlocksStayPut) {
    uint16_t handle = Allocate(64);
    Registers lock = Xms(0x0C, handle);
    ASSERT_EQ(lock.ax, 1);
    // The lock returns a 32-bit linear address, high word in DX and low word in BX.
    EXPECT_GE(uint32_t(lock.dx) << 16 | lock.bx, kXmsBaseAddress);
    EXPECT_EQ(Error(Xms(0x0A, handle)), xmserr::kLocked);
    EXPECT_EQ(Error(Xms(0x0F, handle, 8)), xmserr::kLocked);
    Registers info = Xms(0x0E, handle);
    EXPECT_EQ(info.ax, 1);
    // BH is the lock count and BL the number of handles still free, one fewer than the table
    // holds.
    EXPECT_EQ(info.bh(), 1);
    EXPECT_EQ(info.bl(), kXmsHandles - 1);
    EXPECT_EQ(info.dx, 64);
    // One unlock balances the one lock. The second finds a count of zero and is refused, and only
    // then can the block be freed.
    EXPECT_EQ(Error(Xms(0x0D, handle)), 0);
    EXPECT_EQ(Error(Xms(0x0D, handle)), xmserr::kNotLocked);
    EXPECT_EQ(Error(Xms(0x0C, 0x40)), xmserr::kBadHandle);
    EXPECT_EQ(Error(Xms(0x0E, 0x40)), xmserr::kBadHandle);
    EXPECT_EQ(Error(Xms(0x0A, handle)), 0);
}

TEST_F(XmsTest, MoveRoundTripsThroughABlock) {
    uint16_t handle = Allocate(64);
    const uint32_t length = 40000;
    Fill(Linear(kBufferSegment, 0), length, 3);
    // The block has 65536 bytes and the move ends at 41000. The odd-looking start of 1000 and the
    // different target offset would expose an offset that was ignored on either side.
    ASSERT_EQ(Move(length, 0, FarPointer(kBufferSegment), handle, 1000), 0);
    ASSERT_EQ(Move(length, handle, 1000, 0, FarPointer(kCopySegment, 0x10)), 0);
    EXPECT_TRUE(Holds(Linear(kCopySegment, 0x10), length, 3));
    // Conventional memory is reached through the bus: the text screen too.
    ASSERT_EQ(Move(160, handle, 1000, 0, FarPointer(0xB800)), 0);
    EXPECT_TRUE(Holds(Linear(0xB800, 0), 160, 3));
}

TEST_F(XmsTest, OverlappingMovesInsideABlockComeOutRight) {
    uint16_t handle = Allocate(4);
    Fill(Linear(kBufferSegment, 0), 1000, 9);
    ASSERT_EQ(Move(1000, 0, FarPointer(kBufferSegment), handle, 0), 0);
    // Source and target share 990 bytes. Copying upwards byte by byte would overwrite bytes 10 and
    // on before reading them, repeating the first ten; the later move from 10 to 2 would break a
    // downwards copy in the same way.
    ASSERT_EQ(Move(1000, handle, 0, handle, 10), 0);
    ASSERT_EQ(Move(1000, handle, 10, 0, FarPointer(kCopySegment)), 0);
    EXPECT_TRUE(Holds(Linear(kCopySegment, 0), 1000, 9));
    ASSERT_EQ(Move(1000, handle, 10, handle, 2), 0);
    ASSERT_EQ(Move(1000, handle, 2, 0, FarPointer(kCopySegment)), 0);
    EXPECT_TRUE(Holds(Linear(kCopySegment, 0), 1000, 9));
}

TEST_F(XmsTest, MoveRefusesBadArguments) {
    uint16_t handle = Allocate(4);  // 4096 bytes
    const uint32_t conv = FarPointer(kBufferSegment);
    struct Case {
        const char* what;
        uint32_t length;
        uint16_t from_handle;
        uint32_t from;
        uint16_t to_handle;
        uint32_t to;
        uint8_t error;
    };
    // An offset beyond the block is an offset error, while a valid offset whose data runs over is
    // a length error: 4034 + 64 = 4098 passes the end at 4096. In the last case FFFF:FFE0 leaves
    // only 32 bytes before offsets run out, fewer than the 64 asked for.
    const Case cases[] = {
        {"odd length", 101, 0, conv, handle, 0, xmserr::kBadLength},
        {"source handle", 64, 0x77, 0, handle, 0, xmserr::kBadSourceHandle},
        {"unused source handle", 64, uint16_t(handle + 1), 0, handle, 0, xmserr::kBadSourceHandle},
        {"source offset", 64, handle, 4098, 0, conv, xmserr::kBadSourceOffset},
        {"destination handle", 64, 0, conv, 0x77, 0, xmserr::kBadDestHandle},
        {"destination offset", 64, 0, conv, handle, 5000, xmserr::kBadDestOffset},
        {"past the block", 64, 0, conv, handle, 4096 - 62, xmserr::kBadLength},
        {"past the high memory area", 64, 0, FarPointer(0xFFFF, 0xFFE0), handle, 0,
         xmserr::kBadSourceOffset},
    };
    // Puts a known pattern at the start of the block, where several refused moves aim, so that a
    // partial write would show.
    Fill(Linear(kCopySegment, 0), 64, 40);
    ASSERT_EQ(Move(64, 0, FarPointer(kCopySegment), handle, 0), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Move(c.length, c.from_handle, c.from, c.to_handle, c.to), c.error);
    }
    // The refused moves left the block alone.
    ASSERT_EQ(Move(64, handle, 0, 0, FarPointer(kCopySegment, 0x100)), 0);
    EXPECT_TRUE(Holds(Linear(kCopySegment, 0x100), 64, 40));
    EXPECT_EQ(Move(0, handle, 4096, 0, conv), 0);  // an empty move at the very end
}

TEST_F(XmsTest, ArbitraryCallsKeepTheSizesWhole) {
    // The fixed seed makes a failing run repeatable.
    std::mt19937 random(43);
    for (int call = 0; call < 4000; ++call) {
        Registers r;
        r.ax = uint16_t((random() % 0x14) << 8);
        // About a third of the values span all 16 bits. The rest stay below 300, so that many
        // calls name real handles and sizes that fit.
        r.bx = uint16_t(random() % 3 == 0 ? random() : random() % 300);
        r.dx = uint16_t(random() % 3 == 0 ? random() : random() % 300);
        r.ds = kStructSegment;
        r.si = uint16_t(random() % 0x100 * 16);  // structures never overlap
        if (random() % 4 == 0) {                 // a move between blocks and the scratch buffer
            uint32_t at = Linear(kStructSegment, r.si);
            m->mem.SetDword(at, random() % 4096);
            for (uint32_t end : {at + 4, at + 10}) {
                // Handles 0 to 3 mix conventional memory with blocks that are likely to exist.
                // Offset and length are each below 4096, so these moves stay well short of the
                // structure segment.
                uint16_t handle = uint16_t(random() % 4);
                uint32_t offset = random() % 4096;
                m->mem.SetWord(end, handle);
                m->mem.SetDword(
                    end + 2, handle == 0 ? FarPointer(kBufferSegment, uint16_t(offset)) : offset);
            }
            r.ax = 0x0B00;
        }
        CallXms(*m, r);
    }
    // Whatever the calls did, the sizes of the live blocks and the free total must add up to 1024.
    // Lost or doubly counted memory would break the sum.
    uint32_t used = 0;
    for (uint16_t handle = 1; handle <= kXmsHandles; ++handle) {
        Registers info = Xms(0x0E, handle);
        if (info.ax == 1) used += info.dx;
    }
    EXPECT_EQ(used + Xms(0x08).dx, 1024u);
}

TEST_F(XmsTest, HighMemoryAreaA20AndUpperMemory) {
    EXPECT_EQ(Xms(0x07).ax, 1);
    // The area has a single owner: a second claim fails until it is released, and so does a second
    // release.
    EXPECT_EQ(Error(Xms(0x01, 0xFFFF)), 0);
    EXPECT_EQ(Error(Xms(0x01, 0xFFFF)), xmserr::kHmaInUse);
    EXPECT_EQ(Error(Xms(0x02)), 0);
    EXPECT_EQ(Error(Xms(0x02)), xmserr::kHmaNotAllocated);

    // Functions 0x03 and 0x05 turn the A20 line on, 0x04 and 0x06 turn it off, and each change is
    // read back through 0x07. The line is already on at the start.
    EXPECT_EQ(Error(Xms(0x04)), 0);
    EXPECT_EQ(Xms(0x07).ax, 0);
    EXPECT_EQ(Error(Xms(0x05)), 0);
    EXPECT_EQ(Xms(0x07).ax, 1);
    EXPECT_EQ(Error(Xms(0x06)), 0);
    EXPECT_EQ(Xms(0x07).ax, 0);
    EXPECT_EQ(Error(Xms(0x03)), 0);
    EXPECT_EQ(Xms(0x07).ax, 1);

    // DX would give the largest upper memory block available, and zero says there is none at all.
    Registers umb = Xms(0x10, 100);
    EXPECT_EQ(umb.ax, 0);
    EXPECT_EQ(umb.bl(), xmserr::kNoUmbs);
    EXPECT_EQ(umb.dx, 0);
    EXPECT_EQ(Error(Xms(0x11, 0xD000)), xmserr::kBadUmb);
    for (uint8_t f : {0x13, 0x20, 0x88, 0xFF}) {
        EXPECT_EQ(Error(Xms(f)), xmserr::kNotImplemented) << int(f);
    }
}

}  // namespace
}  // namespace pc
