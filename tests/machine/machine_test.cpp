/*
 * Checks the emulated PC from the outside: interrupt vectors, the virtual clock and its frames,
 * BIOS ticks and date, the keyboard interrupt, memory routing and the end of a run. The fixture
 * makes a fresh machine current, then a test drives it with memory writes, port accesses and
 * Interrupt. Handlers are lambdas entered through InstallNative, whose returned address must be
 * put in a vector before an interrupt reaches them.
 */
#include "machine/machine.h"

#include <gtest/gtest.h>

#include "machine/bios.h"
#include "machine/keyboard.h"
#include "machine/pic.h"
#include "machine/vga.h"

namespace pc {
namespace {

struct MachineTest : ::testing::Test {
    Machine m;
    MachineTest() { SetCurrent(&m); }
};

TEST_F(MachineTest, EmptyVectorDoesNothingAndNativeVectorRuns) {
    Registers r;
    r.ax = 0x1234;
    m.SetVector(0x60, 0);
    m.Interrupt(0x60, r);
    EXPECT_EQ(r.ax, 0x1234);

    int calls = 0;
    uint32_t at = m.InstallNative([&calls](Registers& regs) {
        ++calls;
        regs.ax = 0xBEEF;
    });
    m.SetVector(0x60, at);
    EXPECT_EQ(m.Vector(0x60), at);
    // Vectors take four bytes with the segment in the upper word: for 60h the offset lies at 180h
    // and the segment at 182h.
    EXPECT_EQ(m.mem.Word(0x60 * 4 + 2), uint16_t(at >> 16));
    m.Interrupt(0x60, r);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r.ax, 0xBEEF);
}

TEST_F(MachineTest, VirtualClockMovesOnlyInWaits) {
    int64_t start = m.Now();
    for (int i = 0; i < 1000; ++i) m.Write8(0x50000u + uint32_t(i), uint8_t(i));
    EXPECT_EQ(m.Now(), start);
    m.WaitUntil(start + 1'000'000'000);
    EXPECT_EQ(m.Now(), start + 1'000'000'000);
    // 70 frames a second in mode 3.
    EXPECT_EQ(m.FrameCount(), 70u);
}

// The cost model: drawing, port accesses and interrupt calls move the virtual clock even
// when the program never waits, and the frames they pass begin at its next step.
TEST_F(MachineTest, WorkWithoutWaitsStillMovesTheVirtualClock) {
    const int64_t start = m.Now();
    for (int i = 0; i < 4000; ++i) m.Write8(0xB8000u + uint32_t(i), 'x');
    const int64_t drawn = m.Now() - start;
    EXPECT_GT(drawn, 0);
    Registers r;
    m.SetVector(0x60, m.InstallNative([](Registers&) {}));
    const uint64_t frames = m.FrameCount();
    for (int i = 0; i < 100'000; ++i) {
        m.Write8(0xB8000u + uint32_t(i % 4000), 'y');
        m.Interrupt(0x60, r);
    }
    // 100,000 steps of a byte drawn and a call: the frames have kept up with the work.
    EXPECT_GT(m.FrameCount(), frames + 2);
    EXPECT_LE(m.FrameStart(), m.Now());
    EXPECT_LT(m.Now(), m.NextFrameStart());
}

TEST_F(MachineTest, FramesNeverBeginInsideAHandler) {
    uint64_t frames_inside = 0;
    bool changed = false;
    m.SetVector(0x60, m.InstallNative([&](Registers&) {
        frames_inside = m.FrameCount();
        // A million port writes cost more than a frame's time, so a frame that could begin inside
        // the handler would show up as a different count.
        for (int i = 0; i < 1'000'000; ++i) m.Out(0x3C8, 0);
        changed = m.FrameCount() != frames_inside;
    }));
    Registers r;
    m.Interrupt(0x60, r);
    EXPECT_FALSE(changed);
    EXPECT_GT(m.Now(), m.NextFrameStart());  // the work ran past the frame...
    m.Out(0x3C8, 0);                         // ...which begins at the program's next step
    EXPECT_GT(m.FrameCount(), frames_inside);
    EXPECT_LT(m.Now(), m.NextFrameStart());
}

TEST_F(MachineTest, SpinningOnRetraceReturnsAtEachRetraceStart) {
    auto wait_retrace = [this] {
        // Leave a retrace already under way first; otherwise a second call within the same retrace
        // would return at once and the ten waits would not count ten frames.
        while (m.In(0x3DA) & 8) {
        }
        while (!(m.In(0x3DA) & 8)) {
        }
    };
    wait_retrace();
    uint64_t first = m.FrameCount();
    EXPECT_EQ(m.Now(), m.FrameStart());
    for (int i = 0; i < 10; ++i) wait_retrace();
    EXPECT_EQ(m.FrameCount(), first + 10);
    EXPECT_EQ(m.Now(), m.FrameStart());
}

TEST_F(MachineTest, BiosTicksFollowTheClock) {
    uint32_t before = m.TicksSinceMidnight();
    m.WaitUntil(m.Now() + 10'000'000'000LL);
    uint32_t after = m.TicksSinceMidnight();
    // The timer runs at about 18.2065 ticks a second; whole ticks can differ from the exact figure
    // by up to one.
    EXPECT_NEAR(double(after - before), 182.065, 1.0);
    m.Service();
    EXPECT_EQ(m.mem.Dword(bda::kTimerTicks), after);
}

TEST_F(MachineTest, HeadlessDateIsFixedAndProfileDateIsUsed) {
    Machine::DateTime t = m.Clock();
    EXPECT_EQ(t.year, 1996);
    EXPECT_EQ(t.month, 6);
    EXPECT_EQ(t.day, 15);
    EXPECT_EQ(t.weekday, 6);  // a Saturday

    Profile p;
    p.year = 1999, p.month = 12, p.day = 31, p.hour = 23, p.minute = 59, p.second = 59;
    Machine late(p);
    // Two seconds past 23:59:59 on 31 December 1999 is 00:00:01 on 1 January 2000, so second, day,
    // month and year all carry.
    late.WaitUntil(late.Now() + 2'000'000'000LL);
    Machine::DateTime next = late.Clock();
    EXPECT_EQ(next.year, 2000);
    EXPECT_EQ(next.month, 1);
    EXPECT_EQ(next.day, 1);
    EXPECT_EQ(next.second, 1);
    SetCurrent(&m);
}

TEST_F(MachineTest, KeyboardIrqRunsInstalledHandlerUntilItAcknowledges) {
    int seen = 0;
    uint8_t last = 0;
    bool acknowledge = false;
    m.SetVector(0x09, m.InstallNative([&](Registers&) {
        ++seen;
        last = m.In(0x60);
        if (acknowledge) m.Out(0x20, 0x20);
    }));
    m.keyboard().Press(Key::A);
    m.Service();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(last, 0x1E);
    // No end-of-interrupt: the controller keeps the level in service, nothing more arrives.
    m.keyboard().Release(Key::A);
    m.Service();
    EXPECT_EQ(seen, 1);
    acknowledge = true;
    // Ends the first interrupt by hand, so the release that was held back can arrive at the next
    // Service; its code is 1Eh with bit 7 set, 9Eh.
    m.Out(0x20, 0x20);
    m.Service();
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(last, 0x9E);
}

TEST_F(MachineTest, RomIsReadOnlyAndVideoWindowGoesToTheCard) {
    m.Write8(0xF0000, 0x55);
    EXPECT_NE(m.Read8(0xF0000), 0x55);
    m.Write8(0xB8000, 'Q');
    m.Write8(0xB8001, 0x1F);
    // Text mode sends even addresses to plane 0 and odd ones to plane 1, so both bytes of the
    // first cell land at offset 0.
    EXPECT_EQ(m.vga().planes[0][0], 'Q');
    EXPECT_EQ(m.vga().planes[1][0], 0x1F);
}

TEST_F(MachineTest, CtrlBreakEndsTheRunThroughDos) {
    // The break is taken up by the next DOS call, not here: an exception from this line would fail
    // the test.
    m.CtrlBreak();
    Registers r;
    r.set_ah(0x0B);
    EXPECT_THROW(m.Interrupt(0x21, r), RunEnded);
}

}  // namespace
}  // namespace pc
