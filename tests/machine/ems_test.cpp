/*
 * Drives the expanded memory manager through interrupt 67h on an emulated machine, as a DOS
 * program would. A fixture boots a machine with a chosen number of pages and installs the manager;
 * the tests then load registers, place any parameter blocks in conventional memory, raise the
 * interrupt and read back AH, the other registers and memory. Page contents are checked by writing
 * a byte pattern through a frame window or a move, changing the mapping, and looking for the
 * pattern where the page should now appear. Handles and mappings belong to the booted machine, so
 * booting again starts afresh.
 */
#include "machine/ems.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace pc {
namespace {

// A segment times 16 is its linear address, so frame segment E000h starts at E0000h.
constexpr uint32_t kFrame = uint32_t(kEmsFrameSegment) << 4;
// Scratch areas in conventional memory, above the program image.
constexpr uint16_t kBufferSegment = 0x5000;
// The scratch segments lie 1000h paragraphs, or 64 KB, apart, so a block that stays within one
// segment cannot run into the next.
constexpr uint16_t kCopySegment = 0x6000;
constexpr uint16_t kStructSegment = 0x7000;

// Fixture that owns one machine and wraps the interrupt calls. Its helpers read and write memory
// through the machine's own access methods, so they see what a program would see.
class EmsTest : public ::testing::Test {
  protected:
    // Replaces the machine, so handles from an earlier boot mean nothing afterwards. The new
    // machine is made current before the manager is installed, and this must be repeated for each
    // machine because the old one is destroyed by the assignment.
    void Boot(uint32_t pages) {
        Profile profile;
        profile.ems_pages = pages;
        m = std::make_unique<Machine>(profile);
        SetCurrent(m.get());
        InstallEms(*m);
    }
    void SetUp() override { Boot(8); }

    // Returns the registers as the interrupt left them: the status is in AH, and results such as a
    // page count or a handle are in BX, CX or DX.
    Registers Call(uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) {
        Registers r;
        r.ax = ax;
        r.bx = bx;
        r.dx = dx;
        m->Interrupt(0x67, r);
        return r;
    }
    uint8_t Status(uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) { return Call(ax, bx, dx).ah(); }

    // A failed allocation is recorded but does not stop the test, and DX is returned even then.
    uint16_t Allocate(uint16_t pages) {
        Registers r = Call(0x4300, pages);
        EXPECT_EQ(r.ah(), emserr::kOk);
        return r.dx;
    }
    // The physical page goes in AL, the logical page in BX and the handle in DX. Logical page
    // FFFFh unmaps the window instead.
    uint8_t Map(uint8_t physical, uint16_t logical, uint16_t handle) {
        return Status(uint16_t(0x4400 | physical), logical, handle);
    }
    // Function 42h returns the free pages in BX and the total in DX.
    uint16_t FreePages() { return Call(0x4200).bx; }

    // What a program writes and reads through a far pointer into the frame.
    void Fill(uint32_t linear, uint32_t count, uint8_t seed) {
        // Byte i is seed + 7i, cut to eight bits: seed 1 gives 1, 8, 15 and so on. As 7 is odd,
        // the values repeat only after 256 bytes, so data shifted by a few bytes does not pass for
        // the right data.
        for (uint32_t i = 0; i < count; ++i) m->Write8(linear + i, uint8_t(seed + i * 7));
    }
    bool Holds(uint32_t linear, uint32_t count, uint8_t seed) {
        for (uint32_t i = 0; i < count; ++i) {
            if (m->Read8(linear + i) != uint8_t(seed + i * 7)) return false;
        }
        return true;
    }
    // Windows are 16 KB apart, so window 3 starts at E0000h + 3 * 4000h = EC000h.
    static uint32_t Window(int physical) { return kFrame + uint32_t(physical) * kEmsPageSize; }
    // The logical page each physical page shows, FFFFh for none, as 4E00h reports it.
    std::vector<uint16_t> Shown() {
        // The array is written to kCopySegment:0800h, overwriting what was there. Each window has
        // a four-byte entry with the logical page in its second word, so window 1 is read at 800h
        // + 4 + 2.
        Registers r;
        r.ax = 0x4E00;
        r.es = kCopySegment;
        r.di = 0x800;
        m->Interrupt(0x67, r);
        EXPECT_EQ(r.ah(), emserr::kOk);
        std::vector<uint16_t> pages;
        for (int p = 0; p < kEmsPhysicalPages; ++p) {
            pages.push_back(m->Read16(Linear(kCopySegment, uint16_t(0x800 + p * 4 + 2))));
        }
        return pages;
    }

    std::unique_ptr<Machine> m;
};

TEST_F(EmsTest, AbsentWithoutPagesPresentWithThem) {
    struct Case {
        uint32_t pages;
        uint16_t reported;
    };
    // A request for 5000 pages is cut to 2048, which is 32 MB at 16 KB a page.
    for (Case c : {Case{0, 0}, Case{4, 4}, Case{512, 512}, Case{5000, 2048}}) {
        SCOPED_TRACE(c.pages);
        Boot(c.pages);
        uint32_t vector = m->Vector(0x67);
        if (c.pages == 0) {
            EXPECT_EQ(vector, 0u);
            Registers r = Call(0x4000);
            // With no handler AX comes back as it went in; an installed manager would have put a
            // status in AH.
            EXPECT_EQ(r.ax, 0x4000);  // nothing answers
            continue;
        }
        // Programs commonly detect the manager by this device name, found at offset 0Ah of the
        // segment that the interrupt 67h vector points to.
        std::string name;
        for (int i = 0; i < 8; ++i)
            name += char(m->Read8(Linear(uint16_t(vector >> 16), 0x0A + i)));
        EXPECT_EQ(name, "EMMXXXX0");
        EXPECT_EQ(Status(0x4000), emserr::kOk);
        EXPECT_EQ(Call(0x4100).bx, kEmsFrameSegment);
        Registers counts = Call(0x4200);
        EXPECT_EQ(counts.bx, c.reported);
        EXPECT_EQ(counts.dx, c.reported);
        Registers version = Call(0x4600);
        EXPECT_EQ(version.ah(), 0);
        // The version is in BCD, so 40h means 4.0.
        EXPECT_EQ(version.al(), 0x40);
    }
}

TEST_F(EmsTest, InstallingAgainKeepsTheManagerAndItsHandles) {
    uint16_t handle = Allocate(3);
    InstallEms(*m);
    // Three of the eight pages are still taken, so the second installation did not reset the
    // counts.
    EXPECT_EQ(FreePages(), 5);
    Registers r = Call(0x4C00, 0, handle);
    EXPECT_EQ(r.ah(), emserr::kOk);
    EXPECT_EQ(r.bx, 3);
}

TEST_F(EmsTest, AllocationLimitsOnFewPages) {
    Boot(4);
    EXPECT_EQ(Status(0x4300, 0), emserr::kZeroPages);
    // Five pages can never fit in a total of four, which has its own status. Further down, two
    // pages are refused only because one is free at that moment.
    EXPECT_EQ(Status(0x4300, 5), emserr::kMoreThanTotal);
    uint16_t first = Allocate(3);
    EXPECT_NE(first, 0);  // handle 0 is the system's
    EXPECT_EQ(Status(0x4300, 2), emserr::kMoreThanFree);
    uint16_t second = Allocate(1);
    EXPECT_NE(second, first);
    EXPECT_EQ(FreePages(), 0);
    EXPECT_EQ(Status(0x4300, 1), emserr::kMoreThanFree);

    EXPECT_EQ(Status(0x4500, 0, first), emserr::kOk);
    EXPECT_EQ(FreePages(), 3);
    // The handle is invalid as soon as it is released, so a second release is refused and cannot
    // return its pages twice.
    EXPECT_EQ(Status(0x4500, 0, first), emserr::kBadHandle);
    EXPECT_EQ(Status(0x4500, 0, 0x1234), emserr::kBadHandle);
    EXPECT_EQ(Status(0x4C00, 0, first), emserr::kBadHandle);
    // The raw allocation of LIM 4.0 takes zero pages.
    Registers raw = Call(0x5A00, 0);
    EXPECT_EQ(raw.ah(), emserr::kOk);
    EXPECT_EQ(Call(0x4C00, 0, raw.dx).bx, 0);
    EXPECT_EQ(Status(0x5A02, 1), emserr::kBadSubfunction);
}

TEST_F(EmsTest, ManyPagesAllocateInFull) {
    Boot(2048);
    uint16_t handle = Allocate(2048);
    EXPECT_EQ(FreePages(), 0);
    // Logical pages count from 0, so 2047 is the last of 2048.
    EXPECT_EQ(Map(3, 2047, handle), emserr::kOk);
    Fill(Window(3), 64, 9);
    // Putting page 0 in window 3 forces page 2047 back to its store, so the next mapping has to
    // fetch its bytes from there.
    EXPECT_EQ(Map(3, 0, handle), emserr::kOk);
    EXPECT_EQ(Map(0, 2047, handle), emserr::kOk);
    EXPECT_TRUE(Holds(Window(0), 64, 9));
    EXPECT_EQ(Status(0x4500, 0, handle), emserr::kOk);
    EXPECT_EQ(FreePages(), 2048);
}

TEST_F(EmsTest, HandleTableRunsOutWithNoMoreHandles) {
    // Allocations of zero pages use up handles without using pages. One fewer than the maximum can
    // be opened because handle 0 belongs to the system.
    int opened = 0;
    while (Status(0x5A00, 0) == emserr::kOk) ++opened;
    EXPECT_EQ(opened, kEmsMaxHandles - 1);
    EXPECT_EQ(Status(0x5A00, 0), emserr::kNoHandles);
    // All eight pages are still free, so only the full handle table can be the reason for this
    // refusal.
    EXPECT_EQ(Status(0x4300, 1), emserr::kNoHandles);
    EXPECT_EQ(Call(0x4B00).bx, kEmsMaxHandles);
}

TEST_F(EmsTest, MapRefusesBadArguments) {
    uint16_t handle = Allocate(2);
    struct Case {
        uint8_t physical;
        uint16_t logical;
        uint16_t handle;
        uint8_t status;
    };
    // The handle has pages 0 and 1 and the frame has windows 0 to 3, so page 2 and window 4 are
    // the first bad ones. FFFFh is accepted because it asks for unmapping, while 7FFFh is just a
    // page that does not exist.
    for (Case c : {Case{4, 0, handle, emserr::kBadPhysicalPage},
                   Case{0xFF, 0, handle, emserr::kBadPhysicalPage},
                   Case{0, 2, handle, emserr::kBadLogicalPage},
                   Case{0, 0x7FFF, handle, emserr::kBadLogicalPage},
                   Case{0, 0, uint16_t(handle + 1), emserr::kBadHandle},
                   Case{0, 0, 0xFFFF, emserr::kBadHandle}, Case{3, 1, handle, emserr::kOk},
                   Case{3, 0xFFFF, handle, emserr::kOk}}) {
        SCOPED_TRACE(testing::Message() << int(c.physical) << " " << c.logical);
        EXPECT_EQ(Map(c.physical, c.logical, c.handle), c.status);
    }
}

TEST_F(EmsTest, FrameContentsFollowTheirLogicalPages) {
    uint16_t handle = Allocate(3);
    ASSERT_EQ(Map(0, 0, handle), emserr::kOk);
    Fill(Window(0), kEmsPageSize, 1);
    ASSERT_EQ(Map(0, 1, handle), emserr::kOk);  // page 0 goes back to its store
    EXPECT_FALSE(Holds(Window(0), 16, 1));
    Fill(Window(0), kEmsPageSize, 100);
    // Page 1 now holds the second pattern. Bringing page 0 back must save that pattern to page 1
    // and restore the first one.
    ASSERT_EQ(Map(0, 0, handle), emserr::kOk);
    EXPECT_TRUE(Holds(Window(0), kEmsPageSize, 1));
    ASSERT_EQ(Map(2, 1, handle), emserr::kOk);
    EXPECT_TRUE(Holds(Window(2), kEmsPageSize, 100));

    // Unmapping saves the page; mapping it again brings it back.
    ASSERT_EQ(Map(2, 0xFFFF, handle), emserr::kOk);
    Fill(Window(2), 32, 55);  // no page behind the window now
    // Window 1 must get the stored copy of page 1, not the bytes just written to the unmapped
    // window 2.
    ASSERT_EQ(Map(1, 1, handle), emserr::kOk);
    EXPECT_TRUE(Holds(Window(1), kEmsPageSize, 100));
}

TEST_F(EmsTest, OnePageInTwoWindowsShowsTheSameBytesAfterEachCall) {
    uint16_t handle = Allocate(2);
    ASSERT_EQ(Map(0, 1, handle), emserr::kOk);
    Fill(Window(0), 256, 3);
    // The bytes written through window 0 must reach the page before window 1 is loaded from it.
    ASSERT_EQ(Map(1, 1, handle), emserr::kOk);
    EXPECT_TRUE(Holds(Window(1), 256, 3));
    Fill(Window(1), 256, 40);
    // Mapping an unrelated page is enough to bring window 0 up to date with what was written
    // through window 1. The test asks for equal windows only after a call, not right after the
    // write.
    ASSERT_EQ(Map(2, 0, handle), emserr::kOk);
    EXPECT_TRUE(Holds(Window(0), 256, 40));
}

TEST_F(EmsTest, ReleaseUnmapsAndRefusesWhileAContextIsSaved) {
    uint16_t keep = Allocate(1);
    uint16_t other = Allocate(1);
    ASSERT_EQ(Map(0, 0, keep), emserr::kOk);
    Fill(Window(0), 64, 5);
    // Function 47h saves the map under the handle. A handle holds one saved map at a time, and it
    // cannot be released until 48h has restored that map.
    ASSERT_EQ(Status(0x4700, 0, keep), emserr::kOk);
    EXPECT_EQ(Status(0x4700, 0, keep), emserr::kContextAlreadySaved);
    EXPECT_EQ(Status(0x4500, 0, keep), emserr::kContextSaved);

    ASSERT_EQ(Map(0, 0, other), emserr::kOk);
    Fill(Window(0), 64, 77);
    // Restoring puts keep's page back in window 0, but first the bytes written for other must be
    // saved; window 1 shows them further down.
    ASSERT_EQ(Status(0x4800, 0, keep), emserr::kOk);
    EXPECT_TRUE(Holds(Window(0), 64, 5));
    EXPECT_EQ(Status(0x4800, 0, keep), emserr::kNoContext);
    EXPECT_EQ(Status(0x4500, 0, keep), emserr::kOk);
    // Releasing a handle also unmaps its pages from the frame.
    EXPECT_EQ(Shown()[0], 0xFFFF);

    // The released page is no longer behind the window: writes there reach no page.
    Fill(Window(0), 64, 90);
    ASSERT_EQ(Map(1, 0, other), emserr::kOk);
    EXPECT_TRUE(Holds(Window(1), 64, 77));

    // A saved map that names a page released since restores as unmapped.
    ASSERT_EQ(Status(0x4700, 0, other), emserr::kOk);
    // Shrinking to zero pages keeps the handle valid along with its saved map, so 48h still
    // succeeds although the page named in that map is gone.
    ASSERT_EQ(Status(0x5100, 0, other), emserr::kOk);
    ASSERT_EQ(Status(0x4800, 0, other), emserr::kOk);
    EXPECT_EQ(Shown(), (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
}

TEST_F(EmsTest, ReallocateKeepsDataAndDropsMappingsOfLostPages) {
    Boot(4);
    uint16_t handle = Allocate(2);
    ASSERT_EQ(Map(0, 0, handle), emserr::kOk);
    Fill(Window(0), 128, 8);
    ASSERT_EQ(Map(1, 1, handle), emserr::kOk);
    EXPECT_EQ(Status(0x5100, 5, handle), emserr::kMoreThanTotal);
    // Five pages are too many here as well, yet the bad handle is what gets reported.
    EXPECT_EQ(Status(0x5100, 5, 0x99), emserr::kBadHandle);
    // The new size includes the pages the handle already has: two held and two free make four.
    Registers grown = Call(0x5100, 4, handle);
    ASSERT_EQ(grown.ah(), emserr::kOk);
    EXPECT_EQ(grown.bx, 4);
    EXPECT_EQ(Status(0x4300, 1), emserr::kMoreThanFree);
    // Shrinking drops the pages from the end, so page 0 keeps its contents and its window while
    // page 1 disappears from window 1.
    ASSERT_EQ(Status(0x5100, 1, handle), emserr::kOk);
    EXPECT_EQ(FreePages(), 3);
    EXPECT_EQ(Shown(), (std::vector<uint16_t>{0, 0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(Map(1, 1, handle), emserr::kBadLogicalPage);
    ASSERT_EQ(Map(2, 0, handle), emserr::kOk);
    EXPECT_TRUE(Holds(Window(2), 128, 8));

    // Window 1 lost its page: what is written there does not reach the page grown anew.
    Fill(Window(1), 128, 70);
    ASSERT_EQ(Status(0x5100, 2, handle), emserr::kOk);
    ASSERT_EQ(Map(3, 1, handle), emserr::kOk);
    // Had the write to window 1 reached the page, this byte would be 70 + 7 = 77. Zero shows that
    // the page came back cleared.
    EXPECT_EQ(m->Read8(Window(3) + 1), 0);
}

TEST_F(EmsTest, HandleCountsAndPagesPerHandle) {
    uint16_t a = Allocate(2);
    uint16_t b = Allocate(5);
    EXPECT_EQ(Call(0x4B00).bx, 3);  // with the system handle
    Registers r;
    r.ax = 0x4D00;
    r.es = kBufferSegment;
    r.di = 0;
    m->Interrupt(0x67, r);
    ASSERT_EQ(r.ah(), emserr::kOk);
    ASSERT_EQ(r.bx, 3);
    // Each entry is two words, the handle and its page count. The system handle comes first with
    // no pages.
    uint32_t at = Linear(kBufferSegment, 0);
    EXPECT_EQ(m->Read16(at), 0);
    EXPECT_EQ(m->Read16(at + 2), 0);
    EXPECT_EQ(m->Read16(at + 4), a);
    EXPECT_EQ(m->Read16(at + 6), 2);
    EXPECT_EQ(m->Read16(at + 8), b);
    EXPECT_EQ(m->Read16(at + 10), 5);
}

TEST_F(EmsTest, HandleNamesAreUniqueAndSearchable) {
    uint16_t a = Allocate(1);
    uint16_t b = Allocate(1);
    // Copies exactly eight bytes, so a shorter name must be padded with zeros in its literal or
    // the loop would read past its end.
    auto put_name = [&](const char* name) {
        for (int i = 0; i < 8; ++i)
            m->Write8(Linear(kBufferSegment, uint16_t(i)), uint8_t(name[i]));
    };
    // DS:SI points to the name passed in and ES:DI to the place where a name is returned. Both are
    // set for each call, so one helper serves the get, set and search subfunctions.
    auto call_with_name = [&](uint16_t ax, uint16_t handle) {
        Registers r;
        r.ax = ax;
        r.dx = handle;
        r.ds = kBufferSegment;
        r.si = 0;
        r.es = kCopySegment;
        r.di = 0;
        m->Interrupt(0x67, r);
        return r;
    };
    put_name("KOLBRIN\0");
    EXPECT_EQ(call_with_name(0x5301, a).ah(), emserr::kOk);
    // The name is already in use by the first handle, so giving it to a second one is refused.
    EXPECT_EQ(call_with_name(0x5301, b).ah(), emserr::kNameExists);
    EXPECT_EQ(call_with_name(0x5300, a).ah(), emserr::kOk);
    EXPECT_EQ(m->Read8(Linear(kCopySegment, 0)), 'K');
    EXPECT_EQ(m->Read8(Linear(kCopySegment, 6)), 'N');
    Registers found = call_with_name(0x5401, 0);
    EXPECT_EQ(found.ah(), emserr::kOk);
    EXPECT_EQ(found.dx, a);
    put_name("NOSUCH\0\0");
    EXPECT_EQ(call_with_name(0x5401, 0).ah(), emserr::kNameNotFound);
    put_name("\0\0\0\0\0\0\0\0");
    EXPECT_EQ(call_with_name(0x5401, 0).ah(), emserr::kNameExists);
    EXPECT_EQ(call_with_name(0x5300, 0x77).ah(), emserr::kBadHandle);
    EXPECT_EQ(Call(0x5402).bx, kEmsMaxHandles);
}

// Adds the call that maps several pages at once from a list in memory.
class EmsMapMultipleTest : public EmsTest {
  protected:
    // Each pair is a logical page followed by a window number or, when by_segment is 1, by the
    // window's segment. The list goes to DS:SI and its length to CX.
    Registers MapMultiple(uint8_t by_segment, std::vector<std::pair<uint16_t, uint16_t>> pairs,
                          uint16_t handle) {
        for (size_t i = 0; i < pairs.size(); ++i) {
            uint32_t at = Linear(kStructSegment, uint16_t(i * 4));
            m->Write16(at, pairs[i].first);
            m->Write16(at + 2, pairs[i].second);
        }
        Registers r;
        r.ax = uint16_t(0x5000 | by_segment);
        r.cx = uint16_t(pairs.size());
        r.dx = handle;
        r.ds = kStructSegment;
        r.si = 0;
        m->Interrupt(0x67, r);
        return r;
    }
};

TEST_F(EmsMapMultipleTest, MapsByNumberOrSegmentAndChecksTheWholeList) {
    uint16_t handle = Allocate(4);
    // Each page is filled through window 0, and the next mapping saves it. Page p thus has seed
    // 50p: 0, 50, 100 and 150.
    for (uint16_t page = 0; page < 4; ++page) {
        ASSERT_EQ(Map(0, page, handle), emserr::kOk);
        Fill(Window(0), 16, uint8_t(page * 50));
    }
    EXPECT_EQ(MapMultiple(0, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}, handle).ah(), emserr::kOk);
    // The list is in reverse order, so window p shows page 3 - p; window 1, for example, shows
    // page 2 with seed 100.
    for (int p = 0; p < 4; ++p) EXPECT_TRUE(Holds(Window(p), 16, uint8_t((3 - p) * 50))) << p;

    // Windows are 400h paragraphs apart, so E000h is window 0 and EC00h is window 3.
    EXPECT_EQ(MapMultiple(1, {{0, 0xE000}, {1, 0xEC00}}, handle).ah(), emserr::kOk);
    EXPECT_TRUE(Holds(Window(0), 16, 0));
    EXPECT_TRUE(Holds(Window(3), 16, 50));

    // One bad entry and nothing is mapped.
    EXPECT_EQ(MapMultiple(1, {{3, 0xE400}, {2, 0xE100}}, handle).ah(), emserr::kBadPhysicalPage);
    EXPECT_EQ(MapMultiple(0, {{0, 1}, {9, 2}}, handle).ah(), emserr::kBadLogicalPage);
    // Both refused lists begin with a valid entry for window 1. It still shows page 2, so the
    // lists were checked in full before anything was mapped.
    EXPECT_TRUE(Holds(Window(1), 16, 100));
    EXPECT_EQ(MapMultiple(2, {}, handle).ah(), emserr::kBadSubfunction);
}

TEST_F(EmsTest, PageMapArrayRoundTripsAndRefusesCorruptArrays) {
    uint16_t handle = Allocate(2);
    ASSERT_EQ(Map(1, 1, handle), emserr::kOk);
    Fill(Window(1), 32, 21);
    Registers size = Call(0x4E03);
    ASSERT_EQ(size.ah(), emserr::kOk);
    Registers get;
    get.ax = 0x4E00;
    get.es = kBufferSegment;
    m->Interrupt(0x67, get);
    ASSERT_EQ(get.ah(), emserr::kOk);

    // Window 1 is changed after the array was taken, so setting the array has real work to do: it
    // must bring back page 1 with its bytes.
    ASSERT_EQ(Map(1, 0, handle), emserr::kOk);
    Registers set;
    set.ax = 0x4E01;
    set.ds = kBufferSegment;
    m->Interrupt(0x67, set);
    ASSERT_EQ(set.ah(), emserr::kOk);
    EXPECT_TRUE(Holds(Window(1), 32, 21));

    // A map naming a page the handle does not have.
    m->Write16(Linear(kBufferSegment, 4 + 2), 9);
    Registers corrupt;
    corrupt.ax = 0x4E01;
    corrupt.ds = kBufferSegment;
    m->Interrupt(0x67, corrupt);
    EXPECT_EQ(corrupt.ah(), emserr::kBadMapArray);
    // Four windows at four bytes each need at least 16 bytes.
    EXPECT_GE(size.al(), 16);
}

TEST_F(EmsTest, MappableArrayAndHardwareInformation) {
    Registers r;
    r.ax = 0x5800;
    r.es = kBufferSegment;
    m->Interrupt(0x67, r);
    ASSERT_EQ(r.ah(), emserr::kOk);
    EXPECT_EQ(r.cx, 4);
    // Windows are listed by rising segment: E000h, E400h, E800h and EC00h for numbers 0 to 3.
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(m->Read16(Linear(kBufferSegment, uint16_t(p * 4))), 0xE000 + p * 0x400);
        EXPECT_EQ(m->Read16(Linear(kBufferSegment, uint16_t(p * 4 + 2))), p);
    }
    EXPECT_EQ(Call(0x5801).cx, 4);
    r = Registers{.ax = 0x5900, .es = kBufferSegment};
    m->Interrupt(0x67, r);
    ASSERT_EQ(r.ah(), emserr::kOk);
    // 1024 paragraphs of 16 bytes are 16 KB, so a raw page is as large as a standard one.
    EXPECT_EQ(m->Read16(Linear(kBufferSegment, 0)), 1024);  // raw page size in paragraphs
    Allocate(3);
    Registers raw = Call(0x5901);
    // Three of the eight pages are allocated, leaving five free in BX; DX keeps the total.
    EXPECT_EQ(raw.bx, 5);
    EXPECT_EQ(raw.dx, 8);
}

TEST_F(EmsTest, UnknownFunctionsAndSubfunctions) {
    // The numbers lie below, between and above the functions that the other tests use.
    for (uint16_t ax : {0x3F00, 0x4900, 0x5500, 0x6000, 0xFF00}) {
        EXPECT_EQ(Status(ax), emserr::kBadFunction) << std::hex << ax;
    }
    for (uint16_t ax : {0x4E04, 0x5303, 0x5403, 0x5702, 0x5802, 0x5902}) {
        EXPECT_EQ(Status(ax), emserr::kBadSubfunction) << std::hex << ax;
    }
}

// Throws thousands of half-random calls at the manager and then checks one invariant: the pages
// held by all handles plus the free pages equal the total. The status of each call does not
// matter, as many are refused. The generator has a fixed seed, so a failing run can be repeated.
TEST_F(EmsTest, ArbitraryCallsKeepThePageCountsWhole) {
    std::mt19937 random(67);
    for (uint32_t i = 0; i < 0x4000; ++i)
        m->Write8(Linear(kStructSegment, uint16_t(i)), uint8_t(random()));
    for (int call = 0; call < 4000; ++call) {
        Registers r;
        // AH falls in 40h to 5Bh and AL in 0 to 3, which covers the functions tested above along
        // with some unknown ones.
        r.ax = uint16_t(((0x40 + random() % 0x1C) << 8) | random() % 4);
        // Two times in three the value is small, so that many calls pass the argument checks and
        // change state; the rest are arbitrary words.
        r.bx = uint16_t(random() % 3 == 0 ? random() : random() % 6);
        r.cx = uint16_t(random() % 6);
        r.dx = uint16_t(random() % 3 == 0 ? random() : random() % 8);
        r.ds = r.es = kStructSegment;
        r.si = uint16_t(random() % 0x3000);
        // Output starts at 3000h or above while SI stays below that, so results are not written
        // from the start of the area that input is read from.
        r.di = uint16_t(0x3000 + random() % 0x800);
        m->Interrupt(0x67, r);
    }
    Registers list;
    list.ax = 0x4D00;
    list.es = kBufferSegment;
    m->Interrupt(0x67, list);
    ASSERT_EQ(list.ah(), emserr::kOk);
    // A page that was lost or counted under two handles would make this sum differ from eight.
    uint32_t allocated = 0;
    for (uint16_t i = 0; i < list.bx; ++i)
        allocated += m->Read16(Linear(kBufferSegment, uint16_t(i * 4 + 2)));
    EXPECT_EQ(allocated + FreePages(), 8u);
}

// The move structure of function 57h.
struct End {
    uint8_t type;  // 0 conventional, 1 expanded
    uint16_t handle;
    uint16_t offset;
    // A segment for conventional memory, a logical page for expanded memory; the offset counts
    // from the start of either.
    uint16_t seg_or_page;
};

// Adds function 57h, which copies or exchanges regions of conventional and expanded memory. Each
// test starts with eight pages, three of them under the fixture's own handle.
class EmsMoveTest : public EmsTest {
  protected:
    void SetUp() override {
        Boot(8);
        handle = Allocate(3);
    }
    // Builds the move structure at DS:SI, raises the interrupt and returns the status. With
    // exchange set, the two regions swap contents.
    uint8_t Move(uint32_t length, End from, End to, bool exchange = false) {
        uint32_t at = Linear(kStructSegment, 0);
        m->Write16(at, uint16_t(length));
        m->Write16(at + 2, uint16_t(length >> 16));
        // The structure is packed, so its fields are written one by one rather than copied from
        // End, which may contain padding. After the four-byte length each end takes seven bytes:
        // the source starts at offset 4 and the destination at 4 + 3 + 4 = 11.
        for (End e : {from, to}) {
            at += 4;
            m->Write8(at, e.type);
            m->Write16(at + 1, e.handle);
            m->Write16(at + 3, e.offset);
            m->Write16(at + 5, e.seg_or_page);
            at += 3;
        }
        Registers r;
        r.ax = exchange ? 0x5701 : 0x5700;
        r.ds = kStructSegment;
        r.si = 0;
        m->Interrupt(0x67, r);
        return r.ah();
    }
    // Takes the segment before the offset, as an address is written, although the structure stores
    // the offset first.
    End Conventional(uint16_t seg, uint16_t off = 0) { return {0, 0, off, seg}; }
    End Expanded(uint16_t page, uint16_t off = 0) { return {1, handle, off, page}; }

    uint16_t handle = 0;
};

TEST_F(EmsMoveTest, ConventionalToExpandedAndBackAcrossPages) {
    const uint32_t length = 20000;
    Fill(Linear(kBufferSegment, 0), length, 11);
    // Page 0 has 4000h - 3000h = 4096 bytes left after the offset, so the other 15904 go to page
    // 1.
    ASSERT_EQ(Move(length, Conventional(kBufferSegment), Expanded(0, 0x3000)), emserr::kOk);
    // The bytes landed from page 0 offset 3000h on into page 1.
    ASSERT_EQ(Map(0, 0, handle), emserr::kOk);
    ASSERT_EQ(Map(1, 1, handle), emserr::kOk);
    // Pages 0 and 1 are in neighbouring windows, so one linear check runs across the page
    // boundary.
    EXPECT_TRUE(Holds(Window(0) + 0x3000, length, 11));
    ASSERT_EQ(Move(length, Expanded(0, 0x3000), Conventional(kCopySegment, 8)), emserr::kOk);
    EXPECT_TRUE(Holds(Linear(kCopySegment, 8), length, 11));
}

TEST_F(EmsMoveTest, ConventionalSideGoesThroughTheBus) {
    Fill(Linear(kBufferSegment, 0), 160, 60);
    ASSERT_EQ(Move(160, Conventional(kBufferSegment), Expanded(2)), emserr::kOk);
    // Segment B800h is colour text memory, where a row of 80 characters takes 160 bytes with the
    // attributes.
    ASSERT_EQ(Move(160, Expanded(2), Conventional(0xB800)), emserr::kOk);
    EXPECT_TRUE(Holds(Linear(0xB800, 0), 160, 60));  // the text screen's first row
}

TEST_F(EmsMoveTest, MappedWindowsAreSeenAndUpdatedByMoves) {
    ASSERT_EQ(Map(0, 1, handle), emserr::kOk);
    Fill(Window(0), 512, 33);  // written by the program, not yet saved by the manager
    ASSERT_EQ(Move(512, Conventional(kEmsFrameSegment), Conventional(kCopySegment)), emserr::kOk);
    EXPECT_TRUE(Holds(Linear(kCopySegment, 0), 512, 33));
    // Page 2 gets the first pattern before page 1 is overwritten; mapping page 2 further down
    // checks that it arrived.
    ASSERT_EQ(Move(512, Expanded(1), Expanded(2)), emserr::kOk);
    Fill(Linear(kBufferSegment, 0), 512, 99);
    ASSERT_EQ(Move(512, Conventional(kBufferSegment), Expanded(1)), emserr::kOk);
    EXPECT_TRUE(Holds(Window(0), 512, 99));  // the frame shows the new page contents
    ASSERT_EQ(Map(0, 2, handle), emserr::kOk);
    EXPECT_TRUE(Holds(Window(0), 512, 33));

    // A move into a mapped window changes the page behind it.
    Fill(Linear(kBufferSegment, 0), 512, 120);
    ASSERT_EQ(Move(512, Conventional(kBufferSegment), Conventional(kEmsFrameSegment, 0x10)),
              emserr::kOk);
    EXPECT_TRUE(Holds(Window(0) + 0x10, 512, 120));
    // Window 0 shows page 2 by now, so frame offset 10h is offset 10h of that page, read here from
    // the expanded side.
    ASSERT_EQ(Move(512, Expanded(2, 0x10), Conventional(kCopySegment)), emserr::kOk);
    EXPECT_TRUE(Holds(Linear(kCopySegment, 0), 512, 120));
}

TEST_F(EmsMoveTest, ExchangeSwapsBothRegions) {
    Fill(Linear(kBufferSegment, 0), 1000, 1);
    ASSERT_EQ(Move(1000, Conventional(kBufferSegment), Expanded(1)), emserr::kOk);
    Fill(Linear(kBufferSegment, 0), 1000, 2);
    ASSERT_EQ(Move(1000, Conventional(kBufferSegment), Expanded(2, 100), true), emserr::kOk);
    // The buffer now holds the zeros of the fresh page; swap the two expanded regions.
    ASSERT_EQ(Move(1000, Expanded(1), Expanded(2, 100), true), emserr::kOk);
    // The first exchange put pattern 2 into page 2, and the second swapped it with pattern 1 from
    // page 1. Page 2 must therefore hold pattern 1 now, and page 1 pattern 2.
    ASSERT_EQ(Move(1000, Expanded(2, 100), Conventional(kCopySegment)), emserr::kOk);
    EXPECT_TRUE(Holds(Linear(kCopySegment, 0), 1000, 1));
    ASSERT_EQ(Move(1000, Expanded(1), Conventional(kCopySegment)), emserr::kOk);
    EXPECT_TRUE(Holds(Linear(kCopySegment, 0), 1000, 2));
}

TEST_F(EmsMoveTest, OverlappingMoveIsDoneAndReported) {
    Fill(Linear(kBufferSegment, 0), 300, 4);
    ASSERT_EQ(Move(300, Conventional(kBufferSegment), Expanded(0)), emserr::kOk);
    // Source and destination share 200 bytes, so copying upwards from the start would overwrite
    // source bytes before they were read. The status is not kOk, yet the whole move is carried
    // out.
    EXPECT_EQ(Move(300, Expanded(0), Expanded(0, 100)), emserr::kOverlapMoved);
    ASSERT_EQ(Move(300, Expanded(0, 100), Conventional(kCopySegment)), emserr::kOk);
    EXPECT_TRUE(Holds(Linear(kCopySegment, 0), 300, 4));
    EXPECT_EQ(Move(300, Conventional(kBufferSegment, 0), Conventional(kBufferSegment, 10)),
              emserr::kOverlapMoved);
    EXPECT_TRUE(Holds(Linear(kBufferSegment, 10), 300, 4));
    // The regions cover bytes 0 to 299 and 299 to 598. One shared byte is enough to refuse an
    // exchange, since it cannot hold both values.
    EXPECT_EQ(Move(300, Expanded(0), Expanded(0, 299), true), emserr::kExchangeOverlap);
}

TEST_F(EmsMoveTest, RefusesBadRegions) {
    struct Case {
        const char* what;
        uint32_t length;
        End from, to;
        uint8_t status;
    };
    const End conv = Conventional(kBufferSegment);
    // Most cases sit just past a limit: offset 4000h is the first outside a page, and 4001h bytes
    // from page 2 end one byte beyond the handle's last page. Segment FFFFh starts 16 bytes below
    // 1 MB, so 32 bytes from there cross it.
    const Case cases[] = {
        {"over 1 MB", 0x100001, conv, Expanded(0), emserr::kLengthTooLarge},
        {"memory type", 16, {2, 0, 0, 0}, Expanded(0), emserr::kBadMemoryType},
        {"handle", 16, conv, {1, 0x55, 0, 0}, emserr::kBadHandle},
        {"offset", 16, conv, Expanded(0, 0x4000), emserr::kOffsetTooLarge},
        {"page", 16, conv, Expanded(3), emserr::kBadLogicalPage},
        {"past the handle", 0x4001, conv, Expanded(2), emserr::kRegionTooLong},
        {"past 1 MB", 32, Conventional(0xFFFF, 0x0000), Expanded(0), emserr::kWrapsMemory},
    };
    // Gives page 0 known contents, so that a refused move which had still written something would
    // be noticed.
    Fill(Linear(kCopySegment, 0), 64, 17);
    ASSERT_EQ(Move(64, Conventional(kCopySegment), Expanded(0)), emserr::kOk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Move(c.length, c.from, c.to), c.status);
    }
    // The refused moves left the page alone.
    ASSERT_EQ(Move(64, Expanded(0), Conventional(kCopySegment, 0x100)), emserr::kOk);
    EXPECT_TRUE(Holds(Linear(kCopySegment, 0x100), 64, 17));
    EXPECT_EQ(Move(0, conv, Expanded(2, 0x3FFF)), emserr::kOk);  // empty, at the very end
}

}  // namespace
}  // namespace pc
