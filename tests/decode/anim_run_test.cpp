// ANIM playback through the headless host: a tiny program plays a file from a mounted
// scratch directory; the script takes snapshots while it plays and presses the deciding key.
// Bytes that draw nothing only poll the keyboard, and a program that only polls waits for
// the next frame, so carriage returns pace an animation frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "decode/anim.h"
#include "host/program.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "store/memory.h"
#include "store/reader.h"
#include "tests/host/headless_run.h"
#include "tests/host/scratch_dir.h"

namespace {

std::string g_path;  // the file the program plays, as a DOS path
int16_t g_result = -1;

int AnimProgram(int, char**) {
    I_ResetModules();
    if (I_InitMem() != 0) return 99;
    g_result = ANIM_View(g_path.c_str());
    return g_result;
}

// Three frames, each written over the last at the top left and held for `hold` idle bytes.
std::string ThreeFrames(int hold) {
    std::string bytes;
    for (const char* word : {"ONE  ", "TWO  ", "THREE"}) {
        bytes += std::string("\x1b[1;1H\x1b[1;33m") + word + std::string(size_t(hold), '\r');
    }
    return bytes + "\x1a";
}

class AnimRun : public testing::Test {
  protected:
    void SetUp() override { g_result = -1; }

    // Plays `bytes` as D:\PLAY.ANM under the script; `snap N` lines become snapshots.
    int Run(const std::string& bytes, const std::string& script_text) {
        std::ofstream(dir_ / "PLAY.ANM", std::ios::binary) << bytes;
        g_path = "D:\\PLAY.ANM";
        std::string text = script_text;
        for (size_t at; (at = text.find("snap ")) != std::string::npos;) {
            const size_t end = text.find('\n', at);
            const std::string n = text.substr(at + 5, end - at - 5);
            text.replace(at, end - at, "snapshot " + (dir_ / ("shot" + n + ".png")));
        }
        const std::string script = dir_ / "script.txt";
        std::ofstream(script) << text;
        std::vector<std::string> words = {"anim",
                                          "--display=headless",
                                          "--script=" + script,
                                          "--mount=D:" + dir_.root().string(),
                                          "--report",
                                          "--snapshot=" + (dir_ / "shot0.png")};
        return RunHeadless(words, {"ANIM.EXE", AnimProgram}, &err_);
    }
    // The frame the program ended on, from the run's report.
    int EndFrame() const {
        const size_t at = err_.find("frames=");
        return at == std::string::npos ? -1 : std::stoi(err_.substr(at + 7));
    }
    // Row `row` of snapshot n's character dump; snapshot 0 is taken as the program ends.
    std::string TextRow(int n, int row) const {
        std::ifstream in(dir_ / ("shot" + std::to_string(n) + ".txt"));
        std::string line;
        for (int r = 0; r <= row && std::getline(in, line); ++r) {
        }
        return line;
    }

    host::ScratchDir dir_;
    std::string err_;
};

TEST_F(AnimRun, PlaysFrameByFrameAndKeepsTheLastUntilTheKey) {
    EXPECT_EQ(Run(ThreeFrames(40),
                  "wait 20\nsnap 1\nwait 40\nsnap 2\nwait 40\nsnap 3\n"
                  "wait 100\nsnap 4\ntap KpDel\nwait 10\n"),
              2)
        << err_;
    EXPECT_EQ(TextRow(1, 0).substr(0, 5), "ONE  ");
    EXPECT_EQ(TextRow(2, 0).substr(0, 5), "TWO  ");
    EXPECT_EQ(TextRow(3, 0).substr(0, 5), "THREE");
    EXPECT_EQ(TextRow(4, 0).substr(0, 5), "THREE");
    EXPECT_EQ(g_result, 2);
    EXPECT_GE(EndFrame(), 200) << err_;
}

TEST_F(AnimRun, KeyDuringPlaybackStopsItOnTheFrameShown) {
    EXPECT_EQ(Run(ThreeFrames(40), "wait 50\ntap KpIns\nwait 200\n"), 3) << err_;
    EXPECT_EQ(TextRow(0, 0).substr(0, 5), "TWO  ");
    EXPECT_LT(EndFrame(), 60) << err_;
}

// A file that only draws: its work moves the clock, so the script's frames come while it
// plays and its key stops it long before the end.
TEST_F(AnimRun, LargeFileThatOnlyDrawsStillSeesTheScriptsFrames) {
    const std::string bytes = std::string(1'000'000, 'A') + "\x1b[2J\x1b[1;1HEND\x1a";
    EXPECT_EQ(Run(bytes, "wait 10\nsnap 1\ntap Esc\nwait 10\n"), 0) << err_;
    EXPECT_EQ(TextRow(1, 0).substr(0, 3), "AAA");
    EXPECT_EQ(TextRow(0, 0).substr(0, 3), "AAA");
    EXPECT_LT(EndFrame(), 30) << err_;
}

TEST_F(AnimRun, ShippedSampleEndsOnItsLastFrame) {
    const std::filesystem::path sample =
        std::filesystem::path(KOLBRIN_SOURCE_DIR) / "samples" / "ORBIT.ANM";
    std::ifstream in(sample, std::ios::binary);
    ASSERT_TRUE(in) << sample;
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(Run(bytes, "wait 60\nsnap 2\nwait 60\nsnap 3\nwait 2000\nsnap 1\ntap Esc\nwait 10\n"),
              0)
        << err_;
    // The comet's head is somewhere else a second later, and gone at the end.
    const std::string head = "\u25a0";
    std::string early, later, last;
    for (int row = 0; row < 25; ++row) {
        early += TextRow(2, row) + "\n";
        later += TextRow(3, row) + "\n";
        last += TextRow(1, row) + "\n";
    }
    EXPECT_NE(early.find(head), std::string::npos) << early;
    EXPECT_NE(later.find(head), std::string::npos) << later;
    EXPECT_NE(early.find(head), later.find(head));
    EXPECT_EQ(last.find(head), std::string::npos) << last;
    EXPECT_NE(TextRow(1, 10).find("K  O  L  B  R  I  N"), std::string::npos) << last;
    EXPECT_NE(TextRow(1, 22).find("Press a key"), std::string::npos) << last;
}

}  // namespace
