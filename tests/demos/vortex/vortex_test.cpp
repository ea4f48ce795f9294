/*
 * Checks the vortex demo from its tables up to a complete run. Two arrays of rings hold dots in
 * ring space, a centre offset, the present depth z and the depth zo from before the last move. A
 * frame draws the rings, moves them and then erases at zo, so the erase must come after the move.
 * Most drawing tests count the pixels that differ from the background, which only works on a
 * screen cleared beforehand.
 */
#include "demos/vortex/vortex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "machine/bios.h"
#include "runtime/stdlib.h"
#include "tests/demos/mode13_fixture.h"

namespace demo_test {
namespace {

class VortexTest : public Mode13Test {
  protected:
    // The base constructor has already switched to mode 13h, so the screen can be cleared here.
    // CountOther then starts from 0 in each test.
    VortexTest() {
        vortex::InitRings(ring);
        vortex::InitRings2(ring2);
        demo::Cls(vortex::kBackground, 0xA000);
    }
    // A ring whose 40 dots all sit at one place in ring space.
    static vortex::TunnelType OneSpot(int16_t x, int16_t y, float z, int16_t xoff, int16_t yoff) {
        vortex::TunnelType r{};
        std::fill(std::begin(r.x), std::end(r.x), x);
        std::fill(std::begin(r.y), std::end(r.y), y);
        // Both depths are set alike, so drawing and erasing would aim at the same spot.
        r.z = r.zo = z;
        r.xoff = xoff;
        r.yoff = yoff;
        return r;
    }

    vortex::Tunnel ring{};
    vortex::Tunnel ring2{};
};

TEST_F(VortexTest, SetPaletteModes) {
    // Entry 64 is the first one past the range that the palette modes fill, and must stay as it
    // was.
    const Rgb entry64 = Dac(64);
    vortex::SetPalette(1);
    // The three samples fit red 21 + i / 3, green i and blue 15 + i / 4 in whole numbers: entry 30
    // gives 31, 30 and 22.
    EXPECT_EQ(Dac(1), (Rgb{21, 1, 15}));
    EXPECT_EQ(Dac(30), (Rgb{31, 30, 22}));
    EXPECT_EQ(Dac(63), (Rgb{42, 63, 30}));
    EXPECT_EQ(Dac(0), (Rgb{0, 0, 0}));
    EXPECT_EQ(Dac(64), entry64);
    vortex::SetPalette(3);  // not a mode: nothing changes
    EXPECT_EQ(Dac(30), (Rgb{31, 30, 22}));
    vortex::SetPalette(2);
    EXPECT_EQ(Dac(1), (Rgb{1, 1, 1}));
    EXPECT_EQ(Dac(63), (Rgb{63, 63, 63}));
}

TEST_F(VortexTest, EveryRingIsTheSameEllipse) {
    EXPECT_EQ(ring[0].x[0], 0);
    // 130 / 1.5 is 86.67, cut to 86.
    EXPECT_EQ(ring[0].y[0], 86);
    // x is cut once and may be off by up to 1. For y, the first cut shrinks to 1 / 1.5 = 0.67 in
    // the division and the second adds up to 1, hence 1.67.
    for (int j = 0; j < vortex::kDots; ++j) {
        EXPECT_NEAR(ring[0].x[j], 130 * std::sin(0.16 * j), 1.0) << j;
        // Truncated twice: before and after the division by 1.5.
        EXPECT_NEAR(ring[0].y[j], 130 * std::cos(0.16 * j) / 1.5, 1.67) << j;
    }
    const auto [min_x, max_x] = std::minmax_element(std::begin(ring[0].x), std::end(ring[0].x));
    const auto [min_y, max_y] = std::minmax_element(std::begin(ring[0].y), std::end(ring[0].y));
    // The dots are 0.16 radians apart and miss the exact ends of the ellipse. The widest, j = 10,
    // has 130 * sin(1.6) = 129.94, which is cut to 129.
    EXPECT_EQ(*min_x, -129);
    EXPECT_EQ(*max_x, 129);
    EXPECT_EQ(*min_y, -86);
    EXPECT_EQ(*max_y, 86);
    for (int k = 0; k < vortex::kRings; ++k) {
        for (const vortex::TunnelType* r : {&ring[k], &ring2[k]}) {
            EXPECT_TRUE(std::equal(std::begin(r->x), std::end(r->x), std::begin(ring[0].x))) << k;
            EXPECT_TRUE(std::equal(std::begin(r->y), std::end(r->y), std::begin(ring[0].y))) << k;
        }
    }
}

TEST_F(VortexTest, RingsStartOneUnitApart) {
    for (int k = 0; k < vortex::kRings; ++k) {
        EXPECT_EQ(ring[k].z, float(k + 1));
        EXPECT_EQ(ring[k].zo, float(k + 1));
        EXPECT_EQ(ring2[k].z, float(k + 1));
        EXPECT_EQ(ring2[k].zo, float(k + 1));
    }
}

TEST_F(VortexTest, RingCentresFollowTheirPaths) {
    EXPECT_EQ(ring[0].xoff, 0);
    EXPECT_EQ(ring[0].yoff, 50);
    EXPECT_EQ(ring2[0].xoff, 0);
    EXPECT_EQ(ring2[0].yoff, 70);
    for (int k = 0; k < vortex::kRings; ++k) {
        // The first tunnel sways twice as fast sideways as up and down, the second the other way
        // round. Halving one component gives the limits tested below: 100 by 50 and 35 by 70. Ring
        // 0 has angle 0, so its offsets are 0 with 50 and 0 with 70.
        const double angle = k * 6.4 / 70;
        EXPECT_NEAR(ring[k].xoff, 100 * std::sin(2 * angle), 1.0) << k;
        EXPECT_NEAR(ring[k].yoff, 100 * std::cos(angle) / 2, 1.0) << k;
        EXPECT_NEAR(ring2[k].xoff, 70 * std::sin(angle) / 2, 1.0) << k;
        EXPECT_NEAR(ring2[k].yoff, 70 * std::cos(2 * angle), 1.0) << k;
        EXPECT_LE(std::abs(ring[k].xoff), 100);
        EXPECT_LE(std::abs(ring[k].yoff), 50);
        EXPECT_LE(std::abs(ring2[k].xoff), 35);
        EXPECT_LE(std::abs(ring2[k].yoff), 70);
    }
}

TEST_F(VortexTest, OnlyRingsAtDepthSevenOrNearerAreDrawn) {
    // Depth 7 itself is still drawn, so the test goes just beyond it first; that call leaves the
    // screen empty for the count that follows.
    ring[0].z = 7.01f;
    vortex::DrawRing(ring, 0, 0);
    EXPECT_EQ(CountOther(vortex::kBackground), 0);
    ring[0].z = 7.0f;
    vortex::DrawRing(ring, 0, 0);
    const int drawn = CountOther(vortex::kBackground);
    // At depth 7 the ellipse is only about 18 pixels wide and 12 high from its centre, so some of
    // the 40 dots may share a pixel.
    EXPECT_GT(drawn, 30);
    EXPECT_LE(drawn, 40);
    EXPECT_EQ(Pixel(160, 100 + 86 / 7 + 50), 9);  // the first dot, in colour 63 / 7
}

// One spot in ring space with the pixel and colour it must give; the colour is not looked at when
// nothing is drawn.
struct DotCase {
    const char* name;
    int16_t x, y;
    float z;
    int16_t xoff, yoff;
    int screen_x, screen_y;  // -1: not drawn
    uint8_t colour;
};

TEST_F(VortexTest, DotPlacementColourAndClipping) {
    // A dot lands at 160 + x / z + xoff and 100 + y / z + yoff, in colour 63 / z with a limit of
    // 63. The cut comes after the sum: 160 - 10 / 3 is 156.67 and gives column 156, and -0.5 gives
    // column 0, while -1 is outside. With z = 3e-9 the quotient 130 / z is about 4.3e10, too large
    // for a 32-bit integer, and must still count as outside.
    const std::vector<DotCase> cases = {
        {"centre", 0, 0, 1.0f, 0, 0, 160, 100, 63},
        {"perspective", 70, -35, 7.0f, 0, 0, 170, 95, 9},
        {"offsets", 70, -35, 7.0f, -20, 30, 150, 125, 9},
        {"truncates toward zero", -10, 10, 3.0f, 0, 0, 156, 103, 21},
        {"brightest is 63", 0, 0, 0.5f, 0, 0, 160, 100, 63},
        {"half depth", 0, 0, 2.0f, 0, 0, 160, 100, 31},
        {"just left of 0 truncates onto column 0", -3, 0, 6.0f, -160, 0, 0, 100, 10},
        {"column 319", 0, 0, 1.0f, 159, 0, 319, 100, 63},
        {"beyond the right edge", 0, 0, 1.0f, 160, 0, -1, -1, 0},
        {"beyond the left edge", -6, 0, 6.0f, -160, 0, -1, -1, 0},
        {"row 199", 0, 0, 1.0f, 0, 99, 160, 199, 63},
        {"below the bottom", 0, 0, 1.0f, 0, 100, -1, -1, 0},
        {"above the top", 0, -101, 1.0f, 0, 0, -1, -1, 0},
        {"nearly zero depth", 130, 86, 3e-9f, 0, 0, -1, -1, 0},
    };
    for (const DotCase& test : cases) {
        // A dot left from the case before would spoil the count. All 40 dots of the ring fall on
        // one pixel, so a visible case must count exactly 1.
        demo::Cls(vortex::kBackground, 0xA000);
        ring[5] = OneSpot(test.x, test.y, test.z, test.xoff, test.yoff);
        vortex::DrawRing(ring, 5, 0);
        if (test.screen_x < 0) {
            EXPECT_EQ(CountOther(vortex::kBackground), 0) << test.name;
            continue;
        }
        EXPECT_EQ(CountOther(vortex::kBackground), 1) << test.name;
        EXPECT_EQ(Pixel(test.screen_x, test.screen_y), test.colour) << test.name;
    }
}

TEST_F(VortexTest, ClippedDotsDoNotWrapOntoOtherRows) {
    ring[0].z = 2.0f;
    ring[0].xoff = 200;  // most of the ring lies right of the frame
    vortex::DrawRing(ring, 0, 0);
    int drawn = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (Pixel(x, y) == vortex::kBackground) continue;
            ++drawn;
            // Half of 129 is 64.5, so no dot belongs left of 160 + 200 - 65 = 295. One that ran
            // past column 319 would turn up at the left of the next row and fail here.
            EXPECT_GE(x, 160 + 200 - 65) << x << "," << y;
        }
    }
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, 40);
}

TEST_F(VortexTest, EraseUsesTheDepthTheRingWasDrawnAt) {
    ring[0].z = 5.0f;
    vortex::DrawRing(ring, 0, 0);
    ASSERT_GT(CountOther(vortex::kBackground), 0);
    // The move stores the depth just drawn in zo before it lowers z. The last argument of DrawRing
    // is 0 to draw at z and 1 to erase at zo.
    vortex::MoveTunnels(ring, ring2);
    ASSERT_EQ(ring[0].zo, 5.0f);
    ASSERT_LT(ring[0].z, 5.0f);
    vortex::DrawRing(ring, 0, 1);
    EXPECT_EQ(CountOther(vortex::kBackground), 0);
}

TEST_F(VortexTest, UnknownRingNumbersDrawNothing) {
    // The number has to be checked before it is used as an index, both when drawing and when
    // erasing.
    for (int16_t num : {int16_t(-1), int16_t(70), int16_t(1000)}) {
        vortex::DrawRing(ring, num, 0);
        vortex::DrawRing(ring, num, 1);
    }
    EXPECT_EQ(CountOther(vortex::kBackground), 0);
}

TEST_F(VortexTest, DepthWrapsFromNearZeroToSeventy) {
    ring[0].z = 1.0f;
    std::vector<float> depths;
    // The limit of 10 ends the loop even if the depth never wraps.
    for (int frame = 0; frame < 10 && ring[0].z != 70.0f; ++frame) {
        vortex::MoveTunnels(ring, ring2);
        depths.push_back(ring[0].z);
    }
    ASSERT_EQ(ring[0].z, 70.0f);
    // The last depth before the wrap is a sliver above 0: the ring stays one frame longer.
    EXPECT_GT(ring[0].zo, 0.0f);
    EXPECT_LT(ring[0].zo, 0.2f);
    // Five moves take the depth from 1 to just above 0, about 0.2 each, and the sixth sets it to
    // 70.
    EXPECT_EQ(depths.size(), 6u);
    // A ring at 70 is out of sight; the one that wrapped erases nothing that is left.
    vortex::DrawRing(ring, 0, 0);
    vortex::DrawRing(ring, 0, 1);
    EXPECT_EQ(CountOther(vortex::kBackground), 0);
}

TEST_F(VortexTest, DrawThenEraseLeavesNoDotAcrossManyFrames) {
    int frames_with_dots = 0;
    // At about 0.2 a frame, 70 units take some 350 frames, so 400 frames carry a ring through its
    // whole range of depths.
    for (int frame = 0; frame < 400; ++frame) {  // past the first wraps at frame 5 and on
        vortex::DrawTunnels(ring, ring2, 0);
        // Without this count the test would also pass if nothing were ever drawn.
        frames_with_dots += CountOther(vortex::kBackground) > 100;
        vortex::MoveTunnels(ring, ring2);
        vortex::DrawTunnels(ring, ring2, 1);
        ASSERT_EQ(CountOther(vortex::kBackground), 0) << frame;
    }
    EXPECT_EQ(frames_with_dots, 400);
}

TEST(VortexRun, AKeyEndsTheRun64LoopFramesLaterAndIsLeftInTheBuffer) {
    // The machine is new, so the frame count read at the end covers the whole run: 64 loop frames
    // of two refreshes make 128.
    pc::Machine machine;
    pc::SetCurrent(&machine);
    rt::ResetRuntime();
    // The key waits before the program starts, yet the 64 frames must still be shown. The program
    // may look at the key but must not take it out of the buffer.
    ASSERT_TRUE(machine.bios().PushKey(0x1C0D));
    char name[] = "C:\\VORTEX.EXE";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(rt::RunProgram(vortex::Main, 1, argv), 0);
    EXPECT_EQ(machine.FrameCount(), 128u);  // each loop frame shows for two refreshes
    EXPECT_EQ(machine.vga().bios_mode, 3);
    ASSERT_TRUE(machine.bios().KeyAvailable());
    EXPECT_EQ(machine.bios().PeekKey(), 0x1C0D);
    // The program must be back in text mode here, as its closing lines are looked for in the text
    // screen, joined into one string.
    const pc::TextDump dump = machine.vga().DumpText();
    const std::string screen(dump.chars.begin(), dump.chars.end());
    for (const char* line :
         {"Vortex, a flight through two tunnels of dots, by the Kolbrin team.",
          "Thanks for watching", "processor type and speed", "Write to the Kolbrin team"}) {
        EXPECT_NE(screen.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace demo_test
