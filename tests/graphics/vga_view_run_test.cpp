// Whole viewings in the VGA modes through the headless host: a tiny program fills the line
// store (or loads a BIN file as the browser would), runs the renderer with a script holding
// keys, and keeps what it returned and, when it hands the screen back in graphics, the
// display memory; positions are read back from the frames.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "browser/config.h"
#include "browser/sauce.h"
#include "decode/bin.h"
#include "graphics/vga.h"
#include "graphics/vga_cells.h"
#include "host/program.h"
#include "machine/dos.h"
#include "machine/frame.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "startup/startup.h"
#include "store/line_store.h"
#include "store/memory.h"
#include "store/reader.h"
#include "tests/host/headless_run.h"
#include "tests/host/png_reader.h"
#include "tests/host/scratch_dir.h"
#include "textview/textscreen.h"

namespace vgatest {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlue = 0x0000AA, kBlack = 0;

// Line n: its number in 16 solid cells (white for a 1 bit, blue for a 0, most significant
// first) so the top line can be read off a frame, then grey cells.
void NumberedPicture(int16_t columns, int32_t length) {
    LS_Clear();
    PictureColumns = columns;
    LinesPerPage = int16_t(std::min(97, 8000 / columns));
    PictureLength = length;
    for (int32_t n = 0; n <= length + 2; ++n) {
        ScreenCell* record = LS_Line(n);
        if (record == nullptr) break;
        for (int x = 0; x < columns; ++x) {
            record[x] = x < 16 ? ScreenCell{0xDB, uint8_t((n >> (15 - x)) & 1 ? 0x0F : 0x01)}
                               : ScreenCell{0xDB, 0x07};
        }
    }
}

// What the program is to show, and what it saw.
struct Showing {
    int16_t video_mode = kVgaNarrowMode;
    int16_t auto_scroll = 0;
    int16_t debug = 0;
    std::function<int32_t()> picture = [] {
        NumberedPicture(80, 300);
        return int32_t(300);
    };
};
Showing g_showing;
int16_t g_result = -9;
int16_t g_mode_after = -9;
uint8_t g_bios_mode_after = 0;
int16_t g_colour_after = -9;
uint16_t g_start_after = 0;
std::string g_console;
std::array<std::array<uint8_t, 0x10000>, 4> g_planes_after;

int VgaProgram(int, char**) {
    I_ResetModules();
    VGA_ForgetPalette();
    if (I_InitMem() != 0) return 99;
    VideoMode = g_showing.video_mode;
    AutoScroll = g_showing.auto_scroll;
    DebugMode = g_showing.debug;
    const int32_t n = g_showing.picture();
    g_result = VGA_View(n);
    g_mode_after = VideoMode;
    pc::Vga& vga = pc::Current().vga();
    g_bios_mode_after = vga.bios_mode;
    g_colour_after = PaletteIsColour;
    g_start_after = uint16_t(vga.crtc[0x0C] << 8 | vga.crtc[0x0D]);
    g_planes_after = vga.planes;
    g_console = pc::Current().dos().console_output;
    return g_result;
}

class VgaRun : public testing::Test {
  protected:
    void SetUp() override {
        g_showing = Showing{};
        g_result = g_mode_after = g_colour_after = -9;
        g_bios_mode_after = 0;
        g_console.clear();
        for (auto& plane : g_planes_after) plane.fill(0xEE);
    }

    std::string Shot(int n) const { return dir_ / ("shot" + std::to_string(n) + ".png"); }

    // Runs the program with a script; `snap N` lines become snapshots named by their number.
    int Run(const std::string& script_text) {
        std::string text = script_text;
        for (size_t at; (at = text.find("snap ")) != std::string::npos;) {
            const size_t end = text.find('\n', at);
            const int n = std::stoi(text.substr(at + 5, end - at - 5));
            text.replace(at, end - at, "snapshot " + Shot(n));
        }
        const std::string script = dir_ / "script.txt";
        std::ofstream(script) << text;
        std::vector<std::string> words = {"vga", "--display=headless", "--script=" + script,
                                          "--mount=D:" + dir_.root().string()};
        return RunHeadless(words, {"KOLBRIN.EXE", VgaProgram}, &err_);
    }

    pc::Frame Frame(int n) const {
        pc::Frame frame = ReadPng(Shot(n));
        EXPECT_EQ(frame.width, 320) << "snapshot " << n << "\n" << err_;
        EXPECT_EQ(frame.height, 200);
        return frame;
    }
    // The number of the line at the top of the frame, from its 16 cells of bits.
    static int TopLine(const pc::Frame& frame, bool wide) {
        if (frame.width != 320) return -1;
        const int x0 = wide ? 2 * 39 : 119;
        int n = 0;
        for (int bit = 0; bit < 16; ++bit) {
            const uint32_t c = frame.At(x0 + bit * (wide ? 2 : 1), 0);
            if (c != kWhite && c != kBlue) return -1;
            n = n * 2 + (c == kWhite);
        }
        return n;
    }
    int TopLine(int shot) const { return TopLine(Frame(shot), g_showing.video_mode == 2); }

    // The byte of pixel column `column` of scan line `y` as the renderer left display memory.
    static uint8_t PixelAfter(int32_t y, int32_t column) {
        return g_planes_after[size_t(column & 3)][uint32_t(y * 80 + column / 4) & 0xFFFF];
    }

    host::ScratchDir dir_;
    std::string err_;
};

TEST_F(VgaRun, FirstFrameShowsLineZeroCentredWithTheBlendPalette) {
    ASSERT_EQ(Run("wait 10\nsnap 1\ntap Esc\nwait 5\n"), 0) << err_;
    const pc::Frame f = Frame(1);
    EXPECT_EQ(TopLine(f, false), 0);
    // 80 columns and 2 spare cells from 119: the spare cells and the margins are black.
    EXPECT_EQ(f.At(118, 0), kBlack);
    EXPECT_EQ(f.At(119 + 16, 0), 0xAAAAAAu);
    EXPECT_EQ(f.At(119 + 79, 199), 0xAAAAAAu);
    EXPECT_EQ(f.At(119 + 80, 0), kBlack);
    EXPECT_EQ(g_result, 0);
    EXPECT_EQ(g_bios_mode_after, 3);
}

// One moment..., the debug line and its pause before the screen changes.
TEST_F(VgaRun, DebugModeLogsTheLengthAndPausesInTextMode) {
    g_showing.debug = 1;
    ASSERT_EQ(Run("wait 10\nsnap 1\ntap Space\nwait 10\nsnap 2\ntap Esc\nwait 5\n"), 0) << err_;
    std::ifstream in(dir_ / "shot1.txt");
    std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(dump.find("File was 300 lines long."), std::string::npos) << dump;
    EXPECT_NE(dump.find("Debug_Pause: Press a key..."), std::string::npos);
    EXPECT_NE(g_console.find("One moment...\n"), std::string::npos) << g_console;
    EXPECT_EQ(TopLine(2), 0);
}

struct KeyCase {
    const char* name;
    int16_t mode;
    const char* key;
    int16_t result;
    int16_t mode_after;
};

class ResultKeyTest : public VgaRun, public testing::WithParamInterface<KeyCase> {};

TEST_P(ResultKeyTest, KeyEndsTheViewingWithItsResult) {
    g_showing.video_mode = GetParam().mode;
    EXPECT_EQ(Run(std::string("wait 10\ntap ") + GetParam().key + "\nwait 10\n"), GetParam().result)
        << err_;
    EXPECT_EQ(g_result, GetParam().result);
    EXPECT_EQ(g_mode_after, GetParam().mode_after);
    // Leaving restores text mode 3; the requests hand the graphics screen to the caller.
    EXPECT_EQ(g_bios_mode_after, GetParam().result == 0 ? 3 : 0x13);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ResultKeyTest,
    testing::Values(KeyCase{"Esc", 3, "Esc", 0, 3}, KeyCase{"Enter", 2, "Enter", 0, 2},
                    KeyCase{"KpEnter", 3, "KpEnter", 0, 3}, KeyCase{"KpDel", 3, "KpDel", 2, 3},
                    KeyCase{"KpIns", 2, "KpIns", 3, 2},
                    KeyCase{"KpPlusFromVgaToS480", 3, "KpPlus", 1, 4},
                    KeyCase{"KpPlusFromVgaw", 2, "KpPlus", 1, 3},
                    KeyCase{"KpMinusFromVgaw", 2, "KpMinus", 1, 1},
                    KeyCase{"KpMinusFromVga", 3, "KpMinus", 1, 2}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

struct JumpCase {
    const char* name;
    int16_t mode;
    const char* keys;  // tapped one after the other
    int top;
};

class JumpTest : public VgaRun, public testing::WithParamInterface<JumpCase> {};

TEST_P(JumpTest, JumpKeysStopAndMoveTheTopLine) {
    g_showing.video_mode = GetParam().mode;
    g_showing.auto_scroll = 1;  // every jump also stops the motion
    std::string script = "wait 10\n";
    for (const char* k = GetParam().keys; *k != '\0';) {
        const char* end = std::strchr(k, ' ');
        const std::string key = end ? std::string(k, end) : std::string(k);
        script += "tap " + key + "\nwait 5\n";
        k = end ? end + 1 : k + key.size();
    }
    script += "wait 20\nsnap 1\nwait 10\nsnap 2\ntap Esc\nwait 5\n";
    ASSERT_EQ(Run(script), 0) << err_;
    EXPECT_EQ(TopLine(1), GetParam().top);
    EXPECT_EQ(TopLine(2), GetParam().top);
}

// 300 lines: the last top line is 300 - 98 in VGA, 300 - 49 in VGAW.
INSTANTIATE_TEST_SUITE_P(Keys, JumpTest,
                         testing::Values(JumpCase{"EndVga", 3, "End", 202},
                                         JumpCase{"EndVgaw", 2, "KpEnd", 251},
                                         JumpCase{"PgDnVga", 3, "Home PgDn", 98},
                                         JumpCase{"PgDnTwiceVgaw", 2, "Home KpPgDn PgDn", 98},
                                         JumpCase{"PgDnPastTheEnd", 3, "PgDn PgDn PgDn", 202},
                                         JumpCase{"PgUpAfterEnd", 3, "End KpPgUp", 104},
                                         JumpCase{"PgUpAtTheTop", 2, "PgUp", 0},
                                         JumpCase{"HomeAfterEnd", 2, "End Home", 0},
                                         JumpCase{"KpHomeAfterPgDn", 3, "PgDn KpHome", 0}),
                         [](const testing::TestParamInfo<JumpCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(VgaRun, HeldDownBuildsUpToFourLinesAFrameAndTheDisplayStartMovesOverFixedPixels) {
    ASSERT_EQ(Run("wait 10\npress Down\nwait 20\nsnap 1\nwait 10\nsnap 2\nwait 1\nsnap 3\n"
                  "release Down\nwait 30\nsnap 4\nwait 10\nsnap 5\ntap KpDel\nwait 5\n"),
              2)
        << err_;
    const int t1 = TopLine(1), t2 = TopLine(2), t3 = TopLine(3);
    EXPECT_GT(t1, 20);
    EXPECT_EQ(t2 - t1, 40);  // four lines a frame at full speed
    EXPECT_EQ(t3 - t2, 4);
    // After the release the speed falls off, 3 + 2 + 1, and the view rests.
    EXPECT_EQ(TopLine(4), t3 + 3 + 2 + 1);
    EXPECT_EQ(TopLine(5), TopLine(4));
    // The display start points at the top line; the lines sit at their own addresses in the
    // window, where they were drawn.
    const int top = TopLine(5);
    EXPECT_EQ(g_start_after, uint16_t(top * 160));
    for (int line : {top - 4, top, top + 50, top + 99, top + 104}) {
        for (int bit = 0; bit < 16; ++bit) {
            const uint8_t expected = (line >> (15 - bit)) & 1 ? 15 : 1;
            ASSERT_EQ(PixelAfter(2 * line, 119 + bit), expected) << "line " << line;
            ASSERT_EQ(PixelAfter(2 * line + 1, 119 + bit), expected) << "line " << line;
        }
    }
    // Past the band nothing is drawn.
    EXPECT_EQ(PixelAfter(2 * (top - 10), 119), 0);
    EXPECT_EQ(PixelAfter(2 * (top + 110), 119), 0);
}

TEST_F(VgaRun, UpScrollsBackAndAutoScrollRunsAtOneLineAFrame) {
    g_showing.video_mode = 2;
    g_showing.auto_scroll = 1;
    ASSERT_EQ(Run("wait 10\nsnap 1\nwait 20\nsnap 2\npress Up\nwait 30\nrelease Up\nwait 10\n"
                  "snap 3\ncombo LShift+RShift\nwait 10\nsnap 4\nwait 10\nsnap 5\ntap Esc\n"
                  "wait 5\n"),
              0)
        << err_;
    EXPECT_EQ(TopLine(2) - TopLine(1), 20);
    EXPECT_EQ(TopLine(3), 0);  // Up stopped the auto-scroll and ran back to the top
    EXPECT_EQ(TopLine(5) - TopLine(4), 10);
}

TEST_F(VgaRun, PictureShorterThanHalfTheViewCannotScroll) {
    g_showing.picture = [] {
        NumberedPicture(80, 40);
        return int32_t(40);
    };
    ASSERT_EQ(Run("wait 10\npress Down\nwait 20\nsnap 1\nrelease Down\ntap End\nwait 5\n"
                  "snap 2\ntap KpDel\nwait 5\n"),
              2)
        << err_;
    EXPECT_EQ(TopLine(1), 0);
    EXPECT_EQ(TopLine(2), 0);
    EXPECT_EQ(g_start_after, 0);
}

TEST_F(VgaRun, HoldingGTogglesGreyscaleOncePerPress) {
    g_showing.picture = [] {
        NumberedPicture(80, 300);
        return int32_t(300);
    };
    ASSERT_EQ(Run("wait 10\nsnap 1\npress G\nwait 40\nsnap 2\nrelease G\nwait 10\nsnap 3\n"
                  "tap G\nwait 10\nsnap 4\ntap G\nwait 10\ntap KpDel\nwait 5\n"),
              2)
        << err_;
    // Blue (0, 0, 42) and its grey, 14.
    EXPECT_EQ(Frame(1).At(119, 0), kBlue);
    EXPECT_EQ(Frame(2).At(119, 0), 0x383838u);
    EXPECT_EQ(Frame(3).At(119, 0), 0x383838u);
    EXPECT_EQ(Frame(4).At(119, 0), kBlue);
    EXPECT_EQ(g_colour_after, 0);
}

// Light and dark shade of white on black, a half block in both modes.
TEST_F(VgaRun, ShadesAndHalfBlocksInBothModes) {
    auto picture = [] {
        LS_Clear();
        PictureColumns = 80;
        LinesPerPage = 97;
        ScreenCell* line = LS_Line(0);
        line[0] = {0xB0, 0x0F};
        line[1] = {0xB2, 0x0F};
        line[2] = {0xDD, 0x4E};  // left half: yellow on red
        line[3] = {0xDE, 0x4E};
        return int32_t(1);
    };
    g_showing.picture = picture;
    ASSERT_EQ(Run("wait 10\nsnap 1\ntap Esc\nwait 5\n"), 0) << err_;
    pc::Frame f = Frame(1);
    EXPECT_EQ(f.At(119, 0), 0x3C3C3Cu);  // 15 widened to 8 bits
    EXPECT_EQ(f.At(120, 1), 0xBEBEBEu);  // 47
    // Half of yellow (63, 63, 21) and red (42, 0, 0): (52, 31, 10).
    EXPECT_EQ(f.At(121, 0), 0xD37D28u);
    EXPECT_EQ(f.At(122, 1), 0xD37D28u);

    g_showing.video_mode = 2;
    ASSERT_EQ(Run("wait 10\nsnap 2\ntap Esc\nwait 5\n"), 0) << err_;
    f = Frame(2);
    const int px = 2 * 39;
    EXPECT_EQ(f.At(px, 0), 0x3C3C3Cu);
    EXPECT_EQ(f.At(px + 1, 3), 0x3C3C3Cu);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(f.At(px + 4, y), 0xFFFF55u) << y;  // left half: yellow, then red
        EXPECT_EQ(f.At(px + 5, y), 0xAA0000u);
        EXPECT_EQ(f.At(px + 6, y), 0xAA0000u);
        EXPECT_EQ(f.At(px + 7, y), 0xFFFF55u);
    }
}

// Distinct blends: `count` (shade, attribute) pairs over lines of 80 cells.
int32_t BlendPicture(int count) {
    LS_Clear();
    PictureColumns = 80;
    LinesPerPage = 97;
    for (int i = 0; i < count; ++i) LS_Line(i / 80)[i % 80] = {uint8_t(0xB0 + i / 256), uint8_t(i)};
    return 4;
}

TEST_F(VgaRun, PictureNeedingTwoHundredFortyBlendsIsRefusedSilently) {
    g_showing.picture = [] { return BlendPicture(240); };
    ASSERT_EQ(Run("wait 10\n"), 0) << err_;
    EXPECT_EQ(g_result, 0);
    EXPECT_EQ(g_bios_mode_after, 3);  // never left text mode
    EXPECT_EQ(g_console.substr(g_console.size() - 14), "One moment...\n") << g_console;
}

TEST_F(VgaRun, PictureNeedingTwoHundredThirtyNineBlendsIsShown) {
    g_showing.picture = [] { return BlendPicture(239); };
    ASSERT_EQ(Run("wait 10\nsnap 1\ntap KpDel\nwait 5\n"), 2) << err_;
    // The last blend, light shade of yellow on yellow (attribute EEh), is entry 254.
    EXPECT_EQ(PixelAfter(4, 119 + 78), 254);
    EXPECT_EQ(Frame(1).At(119 + 78, 4), 0xFFFF55u);
}

TEST_F(VgaRun, PictureWiderThanTwoTaggedFilesGetsTheMessageAndAKey) {
    for (int16_t mode : {int16_t(2), int16_t(3)}) {
        g_showing.video_mode = mode;
        g_showing.picture = [] {
            NumberedPicture(240, 30);
            return int32_t(30);
        };
        ASSERT_EQ(Run("wait 10\nsnap 1\ntap Space\nwait 10\n"), 0) << err_;
        EXPECT_EQ(g_bios_mode_after, 3);
        std::ifstream in(dir_ / "shot1.txt");
        std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(dump.find("We're sorry, but currently Kolbrin is limited to 2-wide tagging of "
                            "ANSIs in"),
                  std::string::npos)
            << dump;
        EXPECT_NE(dump.find("VGA modes. :("), std::string::npos);
        EXPECT_NE(dump.find("Please press a key..."), std::string::npos);
        EXPECT_EQ(g_console.find("One moment..."), std::string::npos);
    }
}

// A 160-column BIN as the browser opens it: centred from cell 79 in VGA; in VGAW from -1, so
// its first column and last spare cell fall off the screen.
TEST_F(VgaRun, HundredSixtyColumnBinIsCentredInVgaAndClippedInVgaw) {
    std::string file;
    for (int row = 0; row < 60; ++row) {
        for (int x = 0; x < 160; ++x) {
            file += char(0xDB);
            file += char(x == 0 ? 9 : x == 1 ? 12 : x == 159 ? 14 : 10);
        }
    }
    std::ofstream(dir_ / "DUNE.BIN", std::ios::binary) << file;  // no SAUCE: 160 columns
    g_showing.picture = [] {
        char name[kBinNameRoom] = "D:DUNE.BIN";
        SAUCEDetect = 1;
        LS_Clear();
        return int32_t(BIN_Load(name));
    };
    ASSERT_EQ(Run("wait 10\nsnap 1\ntap KpDel\nwait 5\n"), 2) << err_;
    pc::Frame f = Frame(1);
    EXPECT_EQ(f.At(78, 0), kBlack);
    EXPECT_EQ(f.At(79, 0), 0x5555FFu);     // colour 9, column 0
    EXPECT_EQ(f.At(80, 0), 0xFF5555u);     // 12
    EXPECT_EQ(f.At(238, 113), 0xFFFF55u);  // 14, column 159, last line's bottom half
    EXPECT_EQ(f.At(239, 0), kBlack);       // the spare cells
    // A BIN's length leaves out its last three rows (57 of 60), but the store holds them and
    // the band shows them.
    EXPECT_EQ(f.At(200, 119), 0x55FF55u);
    EXPECT_EQ(f.At(200, 120), kBlack);
    const std::array<std::array<uint8_t, 0x10000>, 4> narrow = g_planes_after;

    g_showing.video_mode = 2;
    ASSERT_EQ(Run("wait 10\nsnap 2\ntap KpDel\nwait 5\n"), 2) << err_;
    f = Frame(2);
    for (int y : {0, 3, 100, 199}) {
        EXPECT_EQ(f.At(0, y), 0xFF5555u) << y;  // column 1 at the left edge
        EXPECT_EQ(f.At(1, y), 0xFF5555u);
        EXPECT_EQ(f.At(316, y), 0xFFFF55u);
        EXPECT_EQ(f.At(317, y), 0xFFFF55u);
        EXPECT_EQ(f.At(318, y), kBlack);  // spare cell 160
        EXPECT_EQ(f.At(319, y), kBlack);
    }
    // Column 0 (colour 9) is nowhere in display memory: not at the end of the scan line
    // before, where its address would have put it.
    int nines = 0;
    for (const auto& plane : g_planes_after) {
        for (uint8_t b : plane) nines += b == 9;
    }
    EXPECT_EQ(nines, 0);
    int narrow_nines = 0;
    for (const auto& plane : narrow) {
        for (uint8_t b : plane) narrow_nines += b == 9;
    }
    EXPECT_GT(narrow_nines, 0);
}

}  // namespace
}  // namespace vgatest
