/*
 * Checks the palette calls against the emulated DAC itself. SetDac and Dac reach the machine's
 * table directly, so a call that writes is not judged by one that reads, nor the other way round.
 * Components run from 0 to 63; the single steps must stop at those ends and must not wait for the
 * display.
 */
#include "demos/lib/pal.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/demos/mode13_fixture.h"

namespace demo_test {
namespace {

using PalTest = Mode13Test;

TEST_F(PalTest, SetPalKeepsOnlyTheLowSixBits) {
    const std::vector<std::pair<uint8_t, uint8_t>> cases = {
        {0, 0}, {21, 21}, {63, 63}, {64, 0}, {100, 36}, {128, 0}, {191, 63}, {255, 63}};
    // Only the low six bits count: 100 is 64 + 36 and shows as 36, while 64 and 128 show as 0.
    for (auto [written, shown] : cases) {
        demo::SetPal(7, written, written, written);
        EXPECT_EQ(Dac(7), (Rgb{shown, shown, shown})) << int(written);
    }
}

TEST_F(PalTest, SetPalWritesRedGreenBlueOfOneEntryOnly) {
    const Rgb before6 = Dac(6), before8 = Dac(8);
    demo::SetPal(7, 1, 2, 3);
    EXPECT_EQ(Dac(7), (Rgb{1, 2, 3}));
    EXPECT_EQ(Dac(6), before6);
    EXPECT_EQ(Dac(8), before8);
    demo::SetPal(255, 63, 0, 40);
    EXPECT_EQ(Dac(255), (Rgb{63, 0, 40}));
}

TEST_F(PalTest, GetPalReadsTheEntry) {
    SetDac(0, {4, 5, 6});
    SetDac(200, {63, 31, 0});
    // 99 lies outside 0 to 63, so a component that GetPal left unfilled would show up.
    uint8_t r = 99, g = 99, b = 99;
    demo::GetPal(200, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{63, 31, 0}));
    demo::GetPal(0, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{4, 5, 6}));
}

TEST_F(PalTest, PalIncStepsEachComponentUpAndStopsAt63) {
    SetDac(0, {63, 0, 30});
    SetDac(1, {62, 63, 0});
    SetDac(255, {63, 63, 63});
    demo::PalInc();
    EXPECT_EQ(Dac(0), (Rgb{63, 1, 31}));
    EXPECT_EQ(Dac(1), (Rgb{63, 63, 1}));
    EXPECT_EQ(Dac(255), (Rgb{63, 63, 63}));
    // One step is already done; 62 more make 63, just enough to lift a component from 0 to 63.
    for (int step = 1; step < 63; ++step) demo::PalInc();
    for (int i = 0; i < 256; ++i) EXPECT_EQ(Dac(i), (Rgb{63, 63, 63})) << i;
}

TEST_F(PalTest, PalDecStepsEachComponentDownAndStopsAt0) {
    SetDac(0, {63, 0, 30});
    SetDac(1, {1, 63, 0});
    // Full white needs all 63 steps to reach 0, so one step too few would leave 1 in these
    // entries.
    for (int i = 2; i < 256; ++i) SetDac(i, {63, 63, 63});
    demo::PalDec();
    EXPECT_EQ(Dac(0), (Rgb{62, 0, 29}));
    EXPECT_EQ(Dac(1), (Rgb{0, 62, 0}));
    for (int step = 1; step < 63; ++step) demo::PalDec();
    for (int i = 0; i < 256; ++i) EXPECT_EQ(Dac(i), (Rgb{0, 0, 0})) << i;
}

TEST_F(PalTest, SingleStepsTakeNoRetrace) {
    const uint64_t frame = machine.FrameCount();
    demo::PalInc();
    demo::PalDec();
    EXPECT_EQ(machine.FrameCount(), frame);
}

}  // namespace
}  // namespace demo_test
