/*
 * Checks two kinds of palette fade on the emulated DAC. Fade2Grey makes one step per call and
 * leaves the timing to its caller, while the fades to black, white and a single colour run to
 * their end in one call and take 63 frames. Each test fills the palette, notes the frame count
 * where timing matters, runs the fade and reads the entries back.
 */
#include "demos/lib/palfades.h"

#include <gtest/gtest.h>

#include <vector>

#include "demos/lib/pal.h"
#include "tests/demos/mode13_fixture.h"

namespace demo_test {
namespace {

class PalFadesTest : public Mode13Test {
  protected:
    // A palette with every kind of entry: a small generator spreads the components.
    void Scramble() {
        // The fixed seed gives the same palette on every run, so a failure can be repeated. The
        // unsigned product wraps by definition, and the remainder by 64 keeps each component
        // within the DAC's 0 to 63.
        uint32_t state = 12345;
        for (int i = 0; i < 256; ++i) {
            Rgb rgb;
            for (uint8_t& c : rgb) {
                state = state * 1103515245u + 12345u;
                c = uint8_t((state >> 16) % 64);
            }
            SetDac(i, rgb);
        }
    }
    bool AllEntries(Rgb rgb) {
        for (int i = 0; i < 256; ++i) {
            if (Dac(i) != rgb) return false;
        }
        return true;
    }
};

TEST_F(PalFadesTest, Fade2GreyLeavesGreyEntriesAlone) {
    for (int i = 0; i < 256; ++i) {
        const uint8_t level = uint8_t(i % 64);
        SetDac(i, {level, level, level});
    }
    demo::Fade2Grey();
    for (int i = 0; i < 256; ++i) {
        const uint8_t level = uint8_t(i % 64);
        EXPECT_EQ(Dac(i), (Rgb{level, level, level})) << i;
    }
}

struct GreyStep {
    Rgb before, after;
};

TEST_F(PalFadesTest, Fade2GreyMovesEachComponentOneStepTowardTheGreyLevel) {
    // The grey level is the mean cut to a whole number: 60 + 0 + 3 gives 21, and 63 + 63 + 62 =
    // 188 gives 62. In the first case 60 drops to 59 while 0 and 3 rise to 1 and 4. A component
    // already at the level stays, as the 11 does.
    const std::vector<GreyStep> cases = {
        {{60, 0, 3}, {59, 1, 4}},      // grey 21
        {{0, 63, 0}, {1, 62, 1}},      // grey 21
        {{10, 11, 12}, {11, 11, 11}},  // grey 11
        {{1, 0, 0}, {0, 0, 0}},        // grey 0
        {{63, 63, 62}, {62, 62, 62}},  // grey 62
    };
    for (size_t i = 0; i < cases.size(); ++i) SetDac(int(i), cases[i].before);
    demo::Fade2Grey();
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Dac(int(i)), cases[i].after) << i;
}

TEST_F(PalFadesTest, Fade2GreyConvergesOnGrey) {
    Scramble();
    SetDac(0, {60, 0, 3});
    SetDac(1, {63, 0, 0});
    const uint64_t frame = machine.FrameCount();
    // No component can be more than 63 away from its target, so 63 steps cover the widest gap.
    for (int step = 0; step < 63; ++step) demo::Fade2Grey();
    EXPECT_EQ(machine.FrameCount(), frame);  // single steps: the caller paces them
    for (int i = 0; i < 256; ++i) {
        const Rgb rgb = Dac(i);
        EXPECT_TRUE(rgb[0] == rgb[1] && rgb[1] == rgb[2]) << i;
    }
    // The level is recomputed every step, so it drifts as the components move.
    EXPECT_EQ(Dac(0), (Rgb{29, 29, 29}));
    // Entry 1 starts with level 63 / 3 = 21, but each step takes one from red and adds one to both
    // others, so the sum grows. After 31 steps it is 32, 31, 31 with level 31, and the next step
    // settles it.
    EXPECT_EQ(Dac(1), (Rgb{31, 31, 31}));
    std::vector<Rgb> settled;
    for (int i = 0; i < 256; ++i) settled.push_back(Dac(i));
    // Three equal components have themselves as their mean, so a further step must change nothing.
    demo::Fade2Grey();
    for (int i = 0; i < 256; ++i) EXPECT_EQ(Dac(i), settled[size_t(i)]) << i;
}

TEST_F(PalFadesTest, Fade2BlackTakes63RetracesAndEndsBlack) {
    Scramble();
    // Scramble need not produce a full white entry; this one makes sure that all 63 steps are
    // needed.
    SetDac(9, {63, 63, 63});
    const uint64_t frame = machine.FrameCount();
    demo::Fade2Black();
    EXPECT_EQ(machine.FrameCount(), frame + 63);
    EXPECT_TRUE(AllEntries({0, 0, 0}));
}

TEST_F(PalFadesTest, Fade2WhiteTakes63RetracesAndEndsWhite) {
    Scramble();
    SetDac(9, {0, 0, 0});
    const uint64_t frame = machine.FrameCount();
    demo::Fade2White();
    EXPECT_EQ(machine.FrameCount(), frame + 63);
    EXPECT_TRUE(AllEntries({63, 63, 63}));
}

// One fade to a single colour, with the index in Rgb of the component it keeps.
struct TintCase {
    const char* name;
    void (*fade)();
    int component;
};

TEST_F(PalFadesTest, TintFadesEndInOneComponentAtTheOriginalGreyLevel) {
    const std::vector<TintCase> cases = {
        {"red", demo::Fade2Red, 0}, {"green", demo::Fade2Green, 1}, {"blue", demo::Fade2Blue, 2}};
    // The second value is the mean of the starting components, cut to a whole number: 0 + 63 + 63
    // gives 42, and 2 + 0 + 0 gives 0. Unlike the level in Fade2Grey, it must not drift during the
    // fade.
    const std::vector<std::pair<Rgb, uint8_t>> entries = {
        {{60, 0, 3}, 21}, {{0, 63, 63}, 42}, {{63, 63, 63}, 63}, {{0, 0, 0}, 0}, {{2, 0, 0}, 0}};
    for (const TintCase& test : cases) {
        // The fade before this one left a single component in each entry, so every case needs a
        // fresh palette.
        Scramble();
        for (size_t i = 0; i < entries.size(); ++i) SetDac(int(i), entries[i].first);
        const uint64_t frame = machine.FrameCount();
        test.fade();
        EXPECT_EQ(machine.FrameCount(), frame + 63) << test.name;
        for (size_t i = 0; i < entries.size(); ++i) {
            Rgb expected{0, 0, 0};
            expected[size_t(test.component)] = entries[i].second;
            EXPECT_EQ(Dac(int(i)), expected) << test.name << " entry " << i;
        }
        for (int i = 0; i < 256; ++i) {
            const Rgb rgb = Dac(i);
            for (int c = 0; c < 3; ++c) {
                if (c != test.component) {
                    EXPECT_EQ(rgb[size_t(c)], 0) << test.name << " " << i;
                }
            }
        }
    }
}

}  // namespace
}  // namespace demo_test
