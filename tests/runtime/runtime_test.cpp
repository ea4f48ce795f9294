/*
 * Runs the C runtime's process, console, keyboard, timing, far memory and interrupt calls on a
 * default machine. Each test has its own machine, made current before the runtime is reset. Keys
 * enter through the emulated keyboard and time is the machine's virtual clock, so results do not
 * depend on the speed of the host.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "machine/dos.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "runtime/bios.h"
#include "runtime/conio.h"
#include "runtime/dos.h"
#include "runtime/stdio.h"
#include "runtime/stdlib.h"
#include "runtime/time.h"

namespace {

struct RuntimeTest : ::testing::Test {
    pc::Machine m;
    RuntimeTest() {
        pc::SetCurrent(&m);
        rt::ResetRuntime();
    }
    // The machine is serviced after the press and again after the release, so each is handled by
    // itself before the next step of the test.
    void Tap(pc::Key key) {
        m.keyboard().Press(key);
        m.Service();
        m.keyboard().Release(key);
        m.Service();
    }
};

// Exit handlers take no arguments, so they record their order in a global, which the test must
// clear first.
std::vector<int> g_order;
void First() {
    g_order.push_back(1);
}
void Second() {
    g_order.push_back(2);
}
void ExitAgain() {
    g_order.push_back(3);
    rt::exit(9);
}

TEST_F(RuntimeTest, ExitRunsHandlersOnceNewestFirstAndReturnsStatus) {
    g_order.clear();
    rt::atexit(First);
    rt::atexit(ExitAgain);
    rt::atexit(Second);
    int status = rt::RunProgram([](int, char**) { return 7; }, 0, nullptr);
    // Handlers run newest first: Second, then ExitAgain, whose own call to exit goes on with First
    // and does not start the list again.
    EXPECT_EQ(g_order, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(status, 9);  // the handler's own exit decides
}

TEST_F(RuntimeTest, ReturnFromMainIsExitStatus) {
    // Only the low byte of the status survives: 300 becomes 44.
    EXPECT_EQ(rt::RunProgram([](int, char**) { return 300; }, 0, nullptr), 300 & 0xFF);
}

TEST_F(RuntimeTest, PrintfReachesScreenAndConsoleCopy) {
    rt::printf("Hello %d\n\xC9\xCD\xBB\n", 42);
    // The screen keeps the raw character bytes, while the console copy holds them as Unicode, so
    // 0xC9 appears as the double-line corner.
    EXPECT_EQ(m.dos().console_output, "Hello 42\n\u2554\u2550\u2557\n");
    EXPECT_EQ(m.Read8(0xB8000), 'H');
    // A row is 80 cells of two bytes, so 160 bytes on is the start of row 1.
    EXPECT_EQ(m.Read8(0xB8000 + 160), 0xC9);  // the line feed moved to row 1, column 0
}

TEST_F(RuntimeTest, RandIsFixedSequenceInRange) {
    std::vector<int> first;
    for (int i = 0; i < 100; ++i) first.push_back(rt::rand());
    // The reset must put the generator back to its starting seed for the second run to match.
    rt::ResetRuntime();
    for (int i = 0; i < 100; ++i) {
        int v = rt::rand();
        EXPECT_EQ(v, first[size_t(i)]);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
    std::set<int> distinct(first.begin(), first.end());
    EXPECT_GT(distinct.size(), 90u);
}

TEST_F(RuntimeTest, KbhitOnlyTestsAndGetchGivesExtendedKeysInTwoParts) {
    EXPECT_FALSE(rt::kbhit());
    Tap(pc::Key::F1);
    EXPECT_TRUE(rt::kbhit());
    EXPECT_TRUE(rt::kbhit());
    // A key without a character arrives as 0 and then its scan code, 0x3B for F1.
    EXPECT_EQ(rt::getch(), 0);
    EXPECT_EQ(rt::getch(), 0x3B);
    Tap(pc::Key::Q);
    // The high byte is the scan code 0x10 and the low byte the letter q, 0x71. Mode 1 only looks,
    // so mode 0 still gets the same key, and after that the buffer is empty.
    EXPECT_EQ(rt::bioskey(1), 0x1071);
    EXPECT_EQ(rt::bioskey(0), 0x1071);
    EXPECT_EQ(rt::bioskey(1), 0);
}

TEST_F(RuntimeTest, KbhitLoopLetsFramesPass) {
    uint64_t start = m.FrameCount();
    for (int i = 0; i < 100; ++i) rt::kbhit();
    // A program may wait in a loop that does nothing but poll for a key. Each poll has to let time
    // pass, or the clock would stand still.
    EXPECT_GE(m.FrameCount(), start + 90);
}

TEST_F(RuntimeTest, DelayAndTimeFollowTheVirtualClock) {
    rt::time_t before = rt::time(nullptr);
    int64_t start = m.Now();
    rt::delay(2500);
    // The clock counts nanoseconds. 2500 ms are 2.5 seconds, so the whole-second time moves by 2
    // or 3, depending on where in a second it began.
    EXPECT_EQ(m.Now() - start, 2'500'000'000LL);
    rt::time_t after = rt::time(nullptr);
    EXPECT_GE(after - before, 2);
    EXPECT_LE(after - before, 3);
    EXPECT_EQ(before % 86400, 12 * 3600);  // the headless machine starts at noon
}

TEST_F(RuntimeTest, FarHeapFailsCleanlyWhenMemoryRunsOut) {
    unsigned long left = rt::farcoreleft();
    EXPECT_GT(left, 400'000UL);
    // Exhaustion and a request for zero bytes both give a null pointer.
    EXPECT_FALSE(rt::farmalloc(left + 16));
    EXPECT_FALSE(rt::farmalloc(0));
    rt::far_void block = rt::farmalloc(6000);
    ASSERT_TRUE(block);
    rt::far_ptr<int16_t> cells = block;
    // 6000 bytes hold 3000 two-byte cells, so 2999 is the last one.
    cells[2999] = -5;
    EXPECT_EQ(int16_t(cells[2999]), -5);
    rt::farfree(block);
    // Freeing must give back everything, including whatever the heap used for its own records.
    EXPECT_EQ(rt::farcoreleft(), left);
}

TEST_F(RuntimeTest, FarPointerOffsetsWrapAt64K) {
    rt::far_ptr<uint8_t> p(0x5000, 0xFFFF);
    p[0] = 0x11;
    // Only the offset wraps, with no carry into the segment, so the write lands at 0x50000 and not
    // at 0x60000.
    p[1] = 0x22;  // wraps to 5000:0000
    EXPECT_EQ(m.mem[0x5FFFF], 0x11);
    EXPECT_EQ(m.mem[0x50000], 0x22);
}

// A program's own keyboard handler that counts make codes and chains to the BIOS.
int g_makes = 0;
rt::InterruptVector g_old_keyboard;
void CountingKeyboard() {
    // Bit 7 is set when a key is released, so only presses count. Writing 0x20 to port 0x20 tells
    // the interrupt controller the interrupt is done; without it further key interrupts would be
    // held back.
    uint8_t scan = rt::inportb(0x60);
    if (!(scan & 0x80)) ++g_makes;
    rt::outportb(0x20, 0x20);
}

TEST_F(RuntimeTest, ProgramKeyboardHandlerReplacesAndRestores) {
    g_makes = 0;
    // The old vector must be saved before it is replaced, as it is the only way back to the BIOS
    // handler.
    g_old_keyboard = rt::getvect(9);
    rt::setvect(9, CountingKeyboard);
    Tap(pc::Key::A);
    Tap(pc::Key::B);
    EXPECT_EQ(g_makes, 2);
    EXPECT_FALSE(rt::kbhit());  // the BIOS never saw them
    rt::setvect(9, g_old_keyboard);
    Tap(pc::Key::C);
    EXPECT_EQ(g_makes, 2);
    EXPECT_EQ(rt::getch(), 'c');
    // Installing the same routine again reuses its address.
    rt::setvect(9, CountingKeyboard);
    uint32_t first = m.Vector(9);
    rt::setvect(9, g_old_keyboard);
    rt::setvect(9, CountingKeyboard);
    EXPECT_EQ(m.Vector(9), first);
    rt::setvect(9, g_old_keyboard);
}

}  // namespace
