#include "extras/saver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/program.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "runtime/bios.h"
#include "runtime/conio.h"
#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/stdlib.h"
#include "tests/host/headless_run.h"
#include "tests/host/png_reader.h"
#include "tests/host/scratch_dir.h"
#include "textview/input.h"

namespace {

const rt::far_ptr<uint8_t> kFrame(0xA000, 0);

void SetMode(uint8_t mode) {
    rt::REGS r{};
    r.h.al = mode;
    rt::int86(0x10, &r, &r);
}

// A machine in mode 13h with the saver's palette, as the saver sets it up.
class FrameStore {
  protected:
    FrameStore() {
        pc::SetCurrent(&m);
        rt::ResetRuntime();
        SetMode(0x13);
        SAVER_SetPalette();
        SaverLineStep = 1;
    }
    static uint8_t Pixel(int x, int y) { return kFrame[long(y) * 320 + x]; }
    static long Sum() {
        long sum = 0;
        for (long i = 0; i < 64000; ++i) sum += kFrame[i];
        return sum;
    }
    // Bytes of the video segment past the visible frame that are not 0.
    static int OffFrameBytes() {
        int count = 0;
        for (long i = 64000; i < 65536; ++i) count += kFrame[i] != 0;
        return count;
    }
    static void Line(int xa, int ya, int xb, int yb, int8_t step = 1) {
        SaverLineStep = step;
        SAVER_AddLine(int16_t(xa), int16_t(ya), int16_t(xb), int16_t(yb));
        SaverLineStep = 1;
    }
    // An object whose four speeds are all 1 in size, well inside the edges for 60 frames.
    static SaverObject Calm() {
        SaverObject o{};
        o.x1[0] = 100;
        o.y1[0] = 70;
        o.x2[0] = 200;
        o.y2[0] = 120;
        o.vx1 = 1;
        o.vy1 = -1;
        o.vx2 = -1;
        o.vy2 = 1;
        return o;
    }
    pc::Machine m;
};

class SaverFrame : public testing::Test, protected FrameStore {};

TEST_F(SaverFrame, PaletteRunsThirtyGreensToWhiteAndLeavesTheRest) {
    const pc::Vga& vga = m.vga();
    using Rgb = std::array<uint8_t, 3>;
    EXPECT_EQ(vga.dac[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(vga.dac[1], (Rgb{1, 13, 1}));
    EXPECT_EQ(vga.dac[15], (Rgb{29, 55, 29}));
    EXPECT_EQ(vga.dac[16], (Rgb{31, 58, 31}));
    EXPECT_EQ(vga.dac[30], (Rgb{59, 58, 59}));
    pc::Machine fresh;
    pc::SetCurrent(&fresh);
    SetMode(0x13);
    pc::SetCurrent(&m);
    EXPECT_EQ(vga.dac[31], fresh.vga().dac[31]);
    EXPECT_EQ(vga.dac[255], fresh.vga().dac[255]);
}

TEST_F(SaverFrame, RandomSpeedIsOneToThreeAndNegativeOnlyForTheFarEdge) {
    std::vector<int> seen(7, 0);
    for (int i = 0; i < 300; ++i) {
        for (int16_t edge : {0, 1, 2}) {
            const int16_t v = SAVER_RandomSpeed(edge);
            ASSERT_GE(std::abs(v), 1);
            ASSERT_LE(std::abs(v), 3);
            ASSERT_EQ(v < 0, edge == 2) << "edge " << edge;
            ++seen[size_t(v + 3)];
        }
    }
    for (int v : {-3, -2, -1, 1, 2, 3}) EXPECT_GT(seen[size_t(v + 3)], 0) << v;
}

struct LineCase {
    const char* name;
    int xa, ya, xb, yb;
};

class SaverLine : public testing::TestWithParam<LineCase>, protected FrameStore {};

// The walk starts on (xb, yb), touches max(dx, dy) pixels once each, never the end point;
// taking the line away leaves the frame as it was.
TEST_P(SaverLine, TouchesMajorPixelsFromTheStartAndRemovesExactly) {
    const LineCase& c = GetParam();
    const int major = std::max(std::abs(c.xa - c.xb), std::abs(c.ya - c.yb));
    Line(c.xa, c.ya, c.xb, c.yb);
    EXPECT_EQ(Sum(), major);
    if (major > 0) {
        EXPECT_EQ(Pixel(c.xb, c.yb), 1);
        EXPECT_EQ(Pixel(c.xa, c.ya), 0);
    }
    for (long i = 0; i < 64000; ++i) ASSERT_LE(kFrame[i], 1) << "pixel touched twice at " << i;
    Line(c.xa, c.ya, c.xb, c.yb, -1);
    EXPECT_EQ(Sum(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SaverLine,
    testing::Values(LineCase{"Flat", 10, 5, 0, 5}, LineCase{"Steep", 3, 190, 7, 2},
                    LineCase{"Diagonal", 50, 50, 20, 20}, LineCase{"Shallow", 300, 20, 10, 60},
                    LineCase{"Vertical", 160, 0, 160, 199}, LineCase{"Degenerate", 77, 88, 77, 88},
                    LineCase{"Corner", 313, 199, 0, 0}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(SaverFrame, PixelCrossedByKLinesShowsEntryKAndBlackAfter) {
    // Five lines through (150, 100) from different directions.
    const int ends[5][4] = {{120, 100, 180, 100},
                            {150, 60, 150, 130},
                            {130, 80, 170, 120},
                            {170, 80, 130, 120},
                            {110, 110, 190, 90}};
    for (int k = 0; k < 5; ++k) {
        Line(ends[k][0], ends[k][1], ends[k][2], ends[k][3]);
        EXPECT_EQ(Pixel(150, 100), k + 1);
    }
    for (const auto& e : ends) Line(e[0], e[1], e[2], e[3], -1);
    EXPECT_EQ(Pixel(150, 100), 0);
    EXPECT_EQ(Sum(), 0);
}

TEST_F(SaverFrame, MoreThanThirtyOverlapsReachTheDefaultPalette) {
    for (int k = 0; k < 35; ++k) Line(200, 50, 100, 50);
    EXPECT_EQ(Pixel(100, 50), 35);
    EXPECT_EQ(Pixel(199, 50), 35);
    pc::Machine fresh;
    pc::SetCurrent(&fresh);
    SetMode(0x13);
    pc::SetCurrent(&m);
    EXPECT_EQ(m.vga().dac[35], fresh.vga().dac[35]);
}

TEST_F(SaverFrame, TrailGrowsForTwentyFramesThenHoldsTwentyLines) {
    SaverObject o = Calm();
    // Pixels each remembered position touches (all stay inside the frame here).
    auto major = [&](int slot) {
        return std::max(std::abs(o.x1[slot] - o.x2[slot]), std::abs(o.y1[slot] - o.y2[slot]));
    };
    for (int frame = 1; frame <= 60; ++frame) {
        SAVER_StepObject(o);
        EXPECT_EQ(o.drawn, std::min(frame, 20));
        EXPECT_EQ(o.head, frame % 20);
        long expected = 0;
        for (int back = 0; back < std::min(frame, 20); ++back)
            expected += major((o.head + 20 - back) % 20);
        ASSERT_EQ(Sum(), expected) << "frame " << frame;
    }
    // Taking the twenty lines of the trail away leaves black.
    SaverLineStep = -1;
    for (int slot = 0; slot < 20; ++slot)
        SAVER_AddLine(o.x1[slot], o.y1[slot], o.x2[slot], o.y2[slot]);
    EXPECT_EQ(Sum(), 0);
}

TEST_F(SaverFrame, EdgesTurnTheSpeedButLeaveTheCoordinate) {
    SaverObject o = Calm();
    o.x1[0] = 310;
    o.vx1 = 3;
    o.y1[0] = 197;
    o.vy1 = 3;
    o.x2[0] = 3;
    o.vx2 = -3;
    o.y2[0] = 3;
    o.vy2 = -3;
    SAVER_StepObject(o);
    EXPECT_EQ(o.x1[1], 313);
    EXPECT_EQ(o.y1[1], 200);
    EXPECT_EQ(o.x2[1], 0);
    EXPECT_EQ(o.y2[1], 0);
    EXPECT_LT(o.vx1, 0);
    EXPECT_LT(o.vy1, 0);
    EXPECT_GT(o.vx2, 0);
    EXPECT_GT(o.vy2, 0);
    // The new line runs from row 0 to row 200; its row-200 end is the walk's end point, so
    // draw it the other way round too: nothing reaches the bytes past the frame.
    Line(313, 200, 0, 0);
    Line(0, 0, 313, 200);
    Line(0, 200, 319, 200);
    EXPECT_EQ(OffFrameBytes(), 0);
}

// Seven objects with the saver's own random start, many frames: every coordinate stays in
// 0..313 and 0..200, nothing lands past the frame, and taking the trails away leaves black.
TEST_F(SaverFrame, LongRunStaysInsideAndCleansUpExactly) {
    std::vector<SaverObject> objects(kSaverLiveObjects);
    for (SaverObject& o : objects) {
        o = SaverObject{};
        o.x1[0] = int16_t(long(rt::rand()) * 214 / 32768 + 53);
        o.x2[0] = int16_t(long(rt::rand()) * 214 / 32768 + 53);
        o.y1[0] = int16_t(long(rt::rand()) * 114 / 32768 + 43);
        o.y2[0] = int16_t(long(rt::rand()) * 114 / 32768 + 43);
        o.vx1 = SAVER_RandomSpeed(1);
        o.vx2 = SAVER_RandomSpeed(2);
        o.vy1 = SAVER_RandomSpeed(2);
        o.vy2 = SAVER_RandomSpeed(1);
    }
    int top_column = 0, top_row = 0;
    for (int frame = 0; frame < 700; ++frame) {
        for (SaverObject& o : objects) {
            SAVER_StepObject(o);
            for (int16_t v : {o.x1[o.head], o.x2[o.head]}) {
                ASSERT_GE(v, 0);
                ASSERT_LE(v, 313);
                top_column = std::max<int>(top_column, v);
            }
            for (int16_t v : {o.y1[o.head], o.y2[o.head]}) {
                ASSERT_GE(v, 0);
                ASSERT_LE(v, 200);
                top_row = std::max<int>(top_row, v);
            }
        }
    }
    EXPECT_GE(top_column, 311);
    EXPECT_GE(top_row, 198);
    EXPECT_EQ(OffFrameBytes(), 0);
    SaverLineStep = -1;
    for (const SaverObject& o : objects) {
        for (int slot = 0; slot < 20; ++slot)
            SAVER_AddLine(o.x1[slot], o.y1[slot], o.x2[slot], o.y2[slot]);
    }
    EXPECT_EQ(Sum(), 0);
}

// Whole runs of the saver through the headless host.
struct SaverOutcome {
    uint8_t mode_after = 0;
    int key_left = -1;    // the BIOS's next key after the saver, 0 for none
    uint64_t frames = 0;  // retraces the saver waited for
    int16_t active_after = -1;
};
SaverOutcome g_outcome;
bool g_preset_active = false;
bool g_exhaust_heap = false;
bool g_key_first = false;  // the saver starts only once a key is waiting

int SaverProgram(int, char**) {
    MOUSE_Detect();
    SaverActive = g_preset_active ? 1 : 0;
    if (g_exhaust_heap) {
        while (rt::farmalloc(1024)) {
        }
    }
    while (g_key_first && !rt::kbhit()) {
    }
    const uint64_t before = pc::Current().FrameCount();
    SAVER_Run();
    g_outcome.frames = pc::Current().FrameCount() - before;
    g_outcome.mode_after = pc::Current().vga().bios_mode;
    g_outcome.key_left = rt::bioskey(1);
    g_outcome.active_after = SaverActive;
    SaverActive = 0;
    return 0;
}

class SaverRun : public testing::Test {
  protected:
    void SetUp() override {
        g_outcome = SaverOutcome{};
        g_preset_active = g_exhaust_heap = g_key_first = false;
    }
    int Run(const std::string& script_text) {
        const std::string script = dir_ / "script.txt";
        std::ofstream(script) << script_text;
        return RunHeadless({"saver", "--display=headless", "--script=" + script},
                           {"SAVER.EXE", SaverProgram}, &err_);
    }
    host::ScratchDir dir_;
    std::string err_;
};

TEST_F(SaverRun, KeyBeforeTheFirstFrameEndsItAndIsConsumed) {
    g_key_first = true;
    EXPECT_EQ(Run("wait 5\ntap A\nwait 5\n"), 0) << err_;
    // A mouse poll that sees nothing new may wait for the next retrace; no frame of lines
    // is drawn either way.
    EXPECT_LE(g_outcome.frames, 1u);
    EXPECT_EQ(g_outcome.mode_after, 3);
    EXPECT_EQ(g_outcome.key_left, 0);
    EXPECT_EQ(g_outcome.active_after, 0);
}

TEST_F(SaverRun, AnimatesUntilAKeyThenLeavesTextModeWithTheKeyGone) {
    const std::string shot = dir_ / "lines.png";
    EXPECT_EQ(Run("wait 60\nsnapshot " + shot + "\ntap Space\nwait 10\n"), 0) << err_;
    EXPECT_GE(g_outcome.frames, 55u);
    EXPECT_EQ(g_outcome.mode_after, 3);
    EXPECT_EQ(g_outcome.key_left, 0);
    const pc::Frame frame = ReadPng(shot);
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 200);
    int lit = 0, green = 0;
    for (uint32_t p : frame.pixels) {
        if (p == 0) continue;
        ++lit;
        green += ((p >> 8) & 0xFF) >= ((p >> 16) & 0xFF);
    }
    EXPECT_GT(lit, 2000);  // seven trails of twenty lines
    EXPECT_GT(green, lit * 9 / 10);
}

TEST_F(SaverRun, MouseButtonEndsItOnceLetGo) {
    EXPECT_EQ(Run("wait 30\nclick left\nwait 10\n"), 0) << err_;
    EXPECT_GE(g_outcome.frames, 25u);
    EXPECT_EQ(g_outcome.mode_after, 3);
}

TEST_F(SaverRun, AlreadyActiveOrWithoutMemoryItChangesNothing) {
    for (bool active : {true, false}) {
        SetUp();
        g_preset_active = active;
        g_exhaust_heap = !active;
        g_key_first = true;
        EXPECT_EQ(Run("wait 5\ntap A\nwait 5\n"), 0) << err_;
        EXPECT_LE(g_outcome.frames, 1u) << active;
        EXPECT_EQ(g_outcome.mode_after, 3) << active;
        EXPECT_EQ(g_outcome.key_left & 0xFF, 'a') << active;  // the key stays for the caller
    }
}

}  // namespace
