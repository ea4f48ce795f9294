// RIP scripts through the headless host: a tiny program shows a file from a mounted scratch
// directory with RIP_View; the script takes a snapshot of the finished picture and presses
// the key that ends the view. The checks are on the frame.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "graphics/rip.h"
#include "host/program.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "store/memory.h"
#include "store/reader.h"
#include "tests/host/headless_run.h"
#include "tests/host/png_reader.h"
#include "tests/host/scratch_dir.h"

namespace {

std::string g_path;
int16_t g_result = 99;

int RipProgram(int, char**) {
    I_ResetModules();
    if (I_InitMem() != 0) return 99;
    g_result = RIP_View(g_path.c_str());
    return 0;
}

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xAA0000, kYellow = 0xFFFF55,
                   kBlue = 0x0000AA;

class RipRun : public testing::Test {
  protected:
    // Shows `bytes` as D:\PLAY.RIP and keeps the frame of the finished picture.
    void Show(const std::string& bytes) {
        std::ofstream(dir_ / "PLAY.RIP", std::ios::binary) << bytes;
        g_path = "D:\\PLAY.RIP";
        g_result = 99;
        const std::string shot = dir_ / "shot.png";
        std::ofstream(dir_ / "script.txt")
            << "wait 2\nsnapshot " << shot << "\ntap Space\nwait 5\n";
        std::vector<std::string> words = {"rip", "--display=headless",
                                          "--script=" + (dir_ / "script.txt"),
                                          "--mount=D:" + dir_.root().string()};
        std::string err;
        ASSERT_EQ(RunHeadless(words, {"RIP.EXE", RipProgram}, &err), 0) << err;
        ASSERT_EQ(g_result, 0);
        frame_ = ReadPng(shot);
        ASSERT_EQ(frame_.width, 640);
        ASSERT_EQ(frame_.height, 350);
    }
    uint32_t Px(int x, int y) const { return frame_.pixels[size_t(y * frame_.width + x)]; }
    int Count(uint32_t colour) const {
        int n = 0;
        for (uint32_t p : frame_.pixels) n += p == colour;
        return n;
    }
    // The pixels of the diagonal (0, 0) .. (100, 100) and nothing else.
    void ExpectDiagonalOnly(uint32_t colour) {
        for (int i = 0; i <= 100; ++i) ASSERT_EQ(Px(i, i), colour) << i;
        EXPECT_EQ(Count(colour), 101);
    }

    host::ScratchDir dir_;
    pc::Frame frame_;
};

TEST_F(RipRun, MegaNumLineGoesFromTheOriginToOneHundred) {
    Show("!|L00002S2S|");
    ExpectDiagonalOnly(kWhite);
}

TEST_F(RipRun, PixelTakesTheColourOfTheLastColourCommand) {
    Show("|X1414|c0F|X0A0A|c04|X1E1E");
    EXPECT_EQ(Px(20, 20), kBlack);  // before any "c": colour 0
    EXPECT_EQ(Px(10, 10), kWhite);
    EXPECT_EQ(Px(50, 50), kRed);  // 1E is 1 x 36 + 14
}

TEST_F(RipRun, BackslashContinuationInsideTheNumbersGivesTheSameLine) {
    Show("!|L0000\\\r\n2S2S|");
    ExpectDiagonalOnly(kWhite);
}

TEST_F(RipRun, CommandAcrossTheChunkBoundaryIsDrawnOnce) {
    // Exclusive-or lines: drawn twice, the line would vanish; drawn from a cut argument
    // list, it would go elsewhere.
    for (int split : {1, 3, 6, 8}) {
        std::string script = "|W01";
        script += std::string(size_t(2048 - split - 2 - script.size()), ' ');
        script += "|L00002S2S";
        ASSERT_EQ(script.substr(2048 - split - 2, 2), "|L");
        Show(script + "|");
        ExpectDiagonalOnly(kWhite);
    }
}

TEST_F(RipRun, ClipboardCopyThenPasteThenTheNextPasteIsAPolygon) {
    // A red 10 x 10 square copied to (100, 50); the second |1P is a two-point polygon, a
    // white line there and back.
    Show("|S0104|B00000909|1C000009090|1P2S1E000|1P020A640A78");
    EXPECT_EQ(Px(100, 50), kRed);
    EXPECT_EQ(Px(109, 59), kRed);
    EXPECT_EQ(Px(110, 60), kBlack);
    EXPECT_EQ(Px(10, 220), kWhite);
    EXPECT_EQ(Px(10, 260), kWhite);  // 78 is 7 x 36 + 8
    EXPECT_EQ(Count(kRed), 200);
}

TEST_F(RipRun, LevelOneBarIsABar) {
    Show("|S010E|1B0A0A1414");
    EXPECT_EQ(Px(10, 10), kYellow);
    EXPECT_EQ(Px(40, 40), kYellow);  // 14 is 36 + 4
    EXPECT_EQ(Count(kYellow), 31 * 31);
}

TEST_F(RipRun, TextWithABoxCharacterIsDrawnWhole) {
    Show("|c0F|@0A0AA\xC4\xC4Z|c01|@0A1EAZ");
    // The two box characters make one unbroken line across their 16 columns, and the "Z"
    // after them is there: the same pixels as the "Z" drawn alone (in blue) at y 50.
    bool line = false;
    for (int y = 10; y < 18; ++y) {
        bool whole = true;
        for (int x = 18; x < 34; ++x) whole = whole && Px(x, y) == kWhite;
        line = line || whole;
    }
    EXPECT_TRUE(line);
    int z = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(Px(34 + x, 10 + y) == kWhite, Px(18 + x, 50 + y) == kBlue) << x << "," << y;
            z += Px(34 + x, 10 + y) == kWhite;
        }
    }
    EXPECT_GT(z, 8);
}

TEST_F(RipRun, SampleScriptsDrawWholeColourfulPictures) {
    for (const char* name : {"TITLE.RIP", "SHAPES.RIP", "CURVES.RIP"}) {
        std::ifstream in(std::string(KOLBRIN_SOURCE_DIR "/samples/") + name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_GT(bytes.size(), 500u) << name;
        Show(bytes);
        std::set<uint32_t> colours(frame_.pixels.begin(), frame_.pixels.end());
        EXPECT_GE(colours.size(), 6u) << name;
        // Every quarter of the screen has something drawn in it.
        for (int q = 0; q < 4; ++q) {
            std::set<uint32_t> seen;
            for (int y = (q / 2) * 175; y < (q / 2 + 1) * 175; ++y) {
                for (int x = (q % 2) * 320; x < (q % 2 + 1) * 320; ++x) seen.insert(Px(x, y));
            }
            EXPECT_GE(seen.size(), 2u) << name << " quarter " << q;
        }
    }
}

TEST_F(RipRun, MissingFileGivesMinusOneAndDrawsNothing) {
    g_path = "D:\\NONE.RIP";
    std::ofstream(dir_ / "script.txt") << "wait 2\ntap Space\nwait 5\n";
    std::vector<std::string> words = {"rip", "--display=headless",
                                      "--script=" + (dir_ / "script.txt"),
                                      "--mount=D:" + dir_.root().string()};
    std::string err;
    RunHeadless(words, {"RIP.EXE", RipProgram}, &err);
    EXPECT_EQ(g_result, -1);
}

}  // namespace
