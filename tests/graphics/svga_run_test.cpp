// The SVGA renderer through the headless host: tagged ANSIs decoded side by side and shown
// by VideoMode, checked on the frames the script snaps, the text screen and the results.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "browser/config.h"
#include "decode/ansi.h"
#include "graphics/vga_cells.h"
#include "host/program.h"
#include "machine/frame.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "startup/startup.h"
#include "store/memory.h"
#include "store/reader.h"
#include "tests/host/headless_run.h"
#include "tests/host/png_reader.h"
#include "tests/host/scratch_dir.h"
#include "textview/viewer.h"

namespace {

// Lines a file has, and what the decoder reports: the row the cursor ends on, after the last
// line end, minus 1.
constexpr int kLines = 600;
constexpr int kLength = kLines - 1;
int g_lines = kLines;

// File k's line n: 79 full blocks, then the line ends. The first four carry n in base 7 (so
// every line looks different), the rest ANSI colour (n + k) mod 7 + 31.
int AnsiColourOf(int file, int line, int x) {
    if (x < 4) {
        int digit = line;
        for (int i = 0; i < x; ++i) digit /= 7;
        return digit % 7 + 1;
    }
    return (line + file) % 7 + 1;
}
// The text colour of ANSI colours 30-37.
int ColourOf(int file, int line, int x) {
    static constexpr int kTextColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kTextColour[AnsiColourOf(file, line, x)];
}
std::string TaggedFile(int file) {
    std::string bytes;
    for (int n = 0; n < g_lines; ++n) {
        for (int x = 0; x < 79; ++x) {
            if (x < 5) bytes += "\x1b[3" + std::to_string(AnsiColourOf(file, n, x)) + "m";
            bytes += '\xDB';
        }
        bytes += "\r\n";
    }
    return bytes + "\x1a";
}

int16_t g_files = 0, g_mode = 0, g_bug_fix = 0, g_debug = 0;
int16_t g_result = -9, g_mode_after = -9;

int TaggedProgram(int, char**) {
    I_ResetModules();
    VGA_ForgetPalette();
    if (I_InitMem() != 0) return 99;
    VideoMode = g_mode;
    VGABugFix = g_bug_fix;
    DebugMode = g_debug;
    AutoScroll = 0;
    char names[4][kAnsiTagSlot] = {"D:\\A.ANS", "D:\\B.ANS", "D:\\C.ANS", "D:\\D.ANS"};
    if (g_files == 1) {
        char name[kAnsiNameRoom] = "D:\\A.ANS";
        g_result = ANSI_View(name, VideoMode, sizeof name);
    } else {
        g_result = ANSI_ViewTagged(names, g_files);
    }
    g_mode_after = VideoMode;
    DebugMode = 0;
    return g_result < 0 ? 98 : g_result;
}

class SvgaRun : public testing::Test {
  protected:
    int Run(int16_t files, int16_t mode, const std::string& script_text, int16_t bug_fix = 0,
            int16_t debug = 0) {
        for (int k = 0; k < 4; ++k)
            std::ofstream(dir_ / (std::string(1, char('A' + k)) + ".ANS"), std::ios::binary)
                << TaggedFile(k);
        g_files = files;
        g_mode = mode;
        g_bug_fix = bug_fix;
        g_debug = debug;
        std::string text = script_text;
        for (size_t at; (at = text.find("SHOT")) != std::string::npos;)
            text.replace(at, 5, dir_ / ("shot" + text.substr(at + 4, 1) + ".png"));
        std::ofstream(dir_ / "script.txt") << text;
        std::vector<std::string> words = {"svga", "--display=headless",
                                          "--script=" + (dir_ / "script.txt"),
                                          "--mount=D:" + dir_.root().string()};
        return RunHeadless(words, {"KOLBRIN.EXE", TaggedProgram}, &err_);
    }
    pc::Frame Shot(int n) const { return ReadPng(dir_ / ("shot" + std::to_string(n) + ".png")); }
    std::string Text(int n) const {
        std::ifstream in(dir_ / ("shot" + std::to_string(n) + ".txt"));
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The screen colour of text colour c, as the DAC shows it.
    static uint32_t TextRgb(int c) {
        auto eight = [](uint8_t v) { return uint32_t((v << 2) | (v >> 4)); };
        return eight(VGA_Palette[c * 3]) << 16 | eight(VGA_Palette[c * 3 + 1]) << 8 |
               eight(VGA_Palette[c * 3 + 2]);
    }
    // Counts the pixels of the picture's band that differ from lines p onwards of `files`
    // files at x0.
    static int Mismatches(const pc::Frame& f, int files, int x0, int p, int length = kLength) {
        int wrong = 0;
        for (int y = 0; y < f.height; ++y) {
            const int n = p + y / 2;
            for (int x = 0; x < files * 80; ++x) {
                const int file = x / 80;
                const bool ink = n < length && x % 80 < 79;
                const uint32_t want = ink ? TextRgb(ColourOf(file, n, x % 80)) : 0;
                wrong += f.At(x0 + x, y) != want;
            }
        }
        return wrong;
    }

    host::ScratchDir dir_;
    std::string err_;
};

TEST_F(SvgaRun, ThreeTaggedAnsisInS480AreCentredAndPageDownWorksWithBothKeys) {
    ASSERT_EQ(Run(3, 4,
                  "wait 20\nsnapshot SHOT1\ntap KpPgDn\nwait 5\nsnapshot SHOT2\n"
                  "tap PgDn\nwait 5\nsnapshot SHOT3\ntap Esc\nwait 20\n"),
              0)
        << err_;
    const pc::Frame first = Shot(1);
    ASSERT_EQ(first.width, 640);
    ASSERT_EQ(first.height, 480);
    EXPECT_EQ(Mismatches(first, 3, 200, 0), 0);
    EXPECT_EQ(first.At(199, 0), 0u) << "left of X0 = 200";
    EXPECT_NE(first.At(200, 0), 0u);
    EXPECT_EQ(first.At(200 + 242, 0), 0u) << "right of the spare cells";
    EXPECT_EQ(Mismatches(Shot(2), 3, 200, 240), 0) << "keypad Page Down: half a screen on";
    EXPECT_EQ(Mismatches(Shot(3), 3, 200, kLength - 240), 0) << "grey Page Down: to the end";
}

TEST_F(SvgaRun, FourTaggedAnsisAreRefusedWithThreeLines) {
    ASSERT_EQ(Run(4, 4, "wait 20\nsnapshot SHOT1\ntap Space\nwait 20\n"), 0) << err_;
    const std::string text = Text(1);
    EXPECT_NE(
        text.find("  *** UNDER CONSTRUCTION *** UNDER CONSTRUCTION *** UNDER CONSTRUCTION ***"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("We're sorry, but currently Kolbrin is limited to 3-wide tagging of "
                        "ANSIs in"),
              std::string::npos);
    EXPECT_NE(text.find("SVGA modes. :("), std::string::npos);
    EXPECT_NE(text.find("Please press a key..."), std::string::npos);
}

TEST_F(SvgaRun, HeldDownScrollsTheBlockFrameByFrameInS768) {
    ASSERT_EQ(Run(3, 6,
                  "wait 10\npress Down\nwait 30\nrelease Down\nwait 20\nsnapshot SHOT1\n"
                  "tap Esc\nwait 20\n"),
              0)
        << err_;
    const pc::Frame f = Shot(1);
    ASSERT_EQ(f.width, 1024);
    ASSERT_EQ(f.height, 768);
    // Somewhere down the picture, and exactly what a fresh drawing there would show.
    int found = -1;
    for (int p = 1; p <= kLength - 384 && found < 0; ++p) {
        if (Mismatches(f, 3, 392, p) == 0) found = p;
    }
    // One step a frame: speeds 1, 2, 3, then 4 for the rest of the 30 frames held, then
    // 3, 2, 1 once let go.
    EXPECT_EQ(found, 1 + 2 + 3 + 27 * 4 + 3 + 2 + 1);
}

TEST_F(SvgaRun, PictureOf300LinesCannotScrollInS768) {
    g_lines = 301;
    ASSERT_EQ(Run(1, 6,
                  "wait 10\npress Down\nwait 20\nrelease Down\nwait 5\nsnapshot SHOT1\n"
                  "tap Esc\nwait 20\n"),
              0)
        << err_;
    const pc::Frame f = Shot(1);
    ASSERT_EQ(f.width, 1024);
    // The picture is 300 lines long; the line after it, which the store also holds, is
    // drawn as it is, and below that the screen stays black.
    EXPECT_EQ(Mismatches(f, 1, 472, 0, 301), 0) << "still from line 0";
    g_lines = kLines;
}

TEST_F(SvgaRun, KeypadPlusFromS768GoesOnTo25LinesText) {
    ASSERT_EQ(Run(1, 6, "wait 10\ntap KpPlus\nwait 20\nsnapshot SHOT1\ntap Esc\nwait 20\n"), 0)
        << err_;
    EXPECT_EQ(g_mode_after, 0);
    EXPECT_EQ(Shot(1).width, 720) << "the text viewer";
}

TEST_F(SvgaRun, VgaBugFixSendsAnsiInVgaModeThroughTheKitsLowMode) {
    // The SVGA renderer puts cell 0 of an 80-column picture at 160 - 40 = 120, the VGA
    // renderer at 160 - 82 / 2 = 119.
    ASSERT_EQ(Run(1, 3, "wait 10\nsnapshot SHOT1\ntap Esc\nwait 20\n", 1), 0) << err_;
    pc::Frame f = Shot(1);
    ASSERT_EQ(f.width, 320);
    EXPECT_EQ(Mismatches(f, 1, 120, 0), 0);
    EXPECT_EQ(f.At(119, 0), 0u);
    ASSERT_EQ(Run(1, 3, "wait 10\nsnapshot SHOT1\ntap Esc\nwait 20\n", 0), 0) << err_;
    f = Shot(1);
    EXPECT_EQ(f.At(119, 0), TextRgb(ColourOf(0, 0, 0)));
}

TEST_F(SvgaRun, DebugModeLogsTheLengthAndPauses) {
    ASSERT_EQ(Run(1, 5, "wait 20\nsnapshot SHOT1\ntap Space\nwait 10\ntap Esc\nwait 20\n", 0, 1), 0)
        << err_;
    const std::string text = Text(1);
    EXPECT_NE(text.find("File was " + std::to_string(kLength) + " lines long."), std::string::npos)
        << text;
    EXPECT_NE(text.find("Debug_Pause: Press a key..."), std::string::npos) << text;
}

}  // namespace
