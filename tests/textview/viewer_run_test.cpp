// Whole viewings through the headless host: a tiny program fills the line store, runs the
// viewer and keeps its result; scripts hold keys and take snapshots, and the positions are
// read back from the status bar's numbers and the screen dumps.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "browser/config.h"
#include "host/program.h"
#include "machine/frame.h"
#include "runtime/dos.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "startup/startup.h"
#include "store/memory.h"
#include "store/reader.h"
#include "tests/host/headless_run.h"
#include "tests/host/png_reader.h"
#include "tests/host/scratch_dir.h"
#include "tests/test_names.h"
#include "tests/textview/viewer_picture.h"
#include "textview/textscreen.h"
#include "textview/viewer.h"

namespace viewertest {
namespace {

// What the program is to show, and what it saw; a DOS program keeps such things in globals.
struct Viewing {
    int16_t columns = 80;
    int16_t lines_per_page = 97;
    int32_t length = 300;
    int16_t video_mode = 0;
    int16_t auto_scroll = 1;
    int16_t status_bar = 1;
    int16_t oru_color = 1;
    int16_t smooth_scroll = 1;
    int viewings = 1;  // pictures shown one after the other, each until it returns
};
Viewing g_viewing;
std::vector<int16_t> g_results;
int16_t g_mode_after = -1;
int16_t g_status_bar_after = -1;
int16_t g_colour_after = -1;
uint8_t g_row_offset_after = 0;  // CRT controller 13h when the viewer returned
uint8_t g_dac1_after[3] = {};    // DAC entry 1 when the viewer returned

int ViewerProgram(int, char**) {
    I_ResetModules();
    VideoMode = g_viewing.video_mode;
    AutoScroll = g_viewing.auto_scroll;
    StatusBar = g_viewing.status_bar;
    OruColor = g_viewing.oru_color;
    SmoothScroll = g_viewing.smooth_scroll;
    if (I_InitMem() != 0) return 99;
    for (int i = 0; i < g_viewing.viewings; ++i) {
        FillPicture(g_viewing.columns, g_viewing.lines_per_page, g_viewing.length);
        VIEW_Setup();
        g_results.push_back(VIEW_TextViewer());
    }
    g_mode_after = VideoMode;
    g_status_bar_after = StatusBar;
    g_colour_after = PaletteIsColour;
    rt::outportb(0x3D4, 0x13);
    g_row_offset_after = rt::inportb(0x3D5);
    rt::outportb(0x3C7, 1);
    for (uint8_t& c : g_dac1_after) c = rt::inportb(0x3C9);
    return g_results.back();
}

class ViewerRun : public testing::Test {
  protected:
    void SetUp() override {
        g_viewing = Viewing{};
        g_results.clear();
        g_mode_after = g_status_bar_after = g_colour_after = -1;
    }

    std::string Shot(int n) const { return dir_ / ("shot" + std::to_string(n) + ".png"); }

    // Runs the viewer with a script; `snap` lines become snapshots named by their number.
    int Run(const std::string& script_text) {
        std::string text = script_text;
        for (size_t at; (at = text.find("snap ")) != std::string::npos;) {
            size_t end = text.find('\n', at);
            int n = std::stoi(text.substr(at + 5, end - at - 5));
            text.replace(at, end - at, "snapshot " + Shot(n));
        }
        const std::string script = dir_ / "script.txt";
        std::ofstream(script) << text;
        std::vector<std::string> words = {"viewer", "--display=headless", "--script=" + script,
                                          "--report"};
        return RunHeadless(words, {"VIEWER.EXE", ViewerProgram}, &err_);
    }

    // The dump of snapshot n: its character rows, then its attribute rows.
    std::vector<std::string> Dump(int n) const {
        std::ifstream in(dir_ / ("shot" + std::to_string(n) + ".txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    host::ScratchDir dir_;
    std::string err_;
};

// The dump's character rows (before the empty line) and attribute rows (after it).
struct ScreenDump {
    std::vector<std::string> chars, attrs;

    // Cells of a character row: code points, so box and shade characters count as one.
    static std::vector<std::string> Cells(const std::string& row) {
        std::vector<std::string> cells;
        for (size_t i = 0; i < row.size(); ++i) {
            if ((uint8_t(row[i]) & 0xC0) == 0x80 && !cells.empty()) {
                cells.back() += row[i];
            } else {
                cells.emplace_back(1, row[i]);
            }
        }
        return cells;
    }
    // The cell where `text` starts in row `row`, or -1.
    int Find(int row, const std::string& text) const {
        size_t at = chars[size_t(row)].find(text);
        if (at == std::string::npos) return -1;
        return int(Cells(chars[size_t(row)].substr(0, at)).size());
    }
    std::string Attr(int row, int column) const {
        return attrs[size_t(row)].substr(size_t(2 * column), 2);
    }
    // The status bar's row with the numbers, or -1 when the bar is not on screen.
    int StatusRow() const {
        for (size_t r = 0; r < chars.size(); ++r) {
            if (chars[r].find("Progress:") != std::string::npos) return int(r);
        }
        return -1;
    }
    int LastLine() const { return std::stoi(chars[size_t(StatusRow())].substr(Bracket() + 1, 5)); }
    int Length() const { return std::stoi(chars[size_t(StatusRow())].substr(Bracket() + 7, 5)); }
    size_t Bracket() const { return chars[size_t(StatusRow())].find('['); }
    // The pan digit: row 0 of the bar, column 1.
    std::string PanDigit() const { return Cells(chars[size_t(StatusRow() - 1)])[1]; }
    // The line number of the top row ("Line 00042" at its start).
    int TopLine() const { return std::stoi(chars[0].substr(chars[0].find("Line ") + 5, 5)); }
    // The picture's cell shown in the first column, from the band label "File k" (cell
    // 11 of band k) found in the top row.
    int CellOffset() const {
        for (int k = 1; k <= 9; ++k) {
            int at = Find(0, "File " + std::to_string(k));
            if (at >= 0) return (k - 1) * 80 + 11 - at;
        }
        return -1;
    }
    std::string Indicators() const {
        std::vector<std::string> cells = Cells(chars[size_t(StatusRow())]);
        std::string text;
        for (int c = 37; c <= 48; ++c) text += cells[size_t(c)];
        return text;
    }
};

class ViewerScript : public ViewerRun {
  protected:
    ScreenDump Screen(int n) const {
        ScreenDump dump;
        bool attributes = false;
        for (const std::string& line : Dump(n)) {
            if (line.empty()) {
                attributes = true;
            } else {
                (attributes ? dump.attrs : dump.chars).push_back(line);
            }
        }
        EXPECT_FALSE(dump.chars.empty()) << "no dump for snapshot " << n << "\n" << err_;
        return dump;
    }
    // The colour in the middle of a 9 x 16 cell of the 25-line screen at rest.
    uint32_t CellColour(int n, int column, int row) const {
        pc::Frame frame = ReadPng(Shot(n));
        if (frame.width != 720 || frame.height != 400) return 0xDEADBEEF;
        return frame.At(column * 9 + 4, row * 16 + 8);
    }
};

struct ScrollCase {
    int16_t video_mode;
    int lines_per_16_frames;  // speed 8: half a 16-line row, or a whole 8-line row, a frame
    int top_at_end;
};

class AutoScrollTest : public ViewerScript, public testing::WithParamInterface<ScrollCase> {};

TEST_P(AutoScrollTest, StartsAtEightScanLinesAFrameAndStopsAtTheEnd) {
    g_viewing.video_mode = GetParam().video_mode;
    EXPECT_EQ(Run("wait 30\nsnap 1\nwait 16\nsnap 2\nwait 700\nsnap 3\nwait 10\nsnap 4\n"
                  "tap Esc\nwait 5\n"),
              0)
        << err_;
    EXPECT_EQ(Screen(2).LastLine() - Screen(1).LastLine(), GetParam().lines_per_16_frames);
    EXPECT_EQ(Screen(3).LastLine(), 300);
    EXPECT_EQ(Screen(3).Length(), 300);
    EXPECT_EQ(Screen(3).TopLine(), GetParam().top_at_end);
    EXPECT_EQ(Screen(4).LastLine(), 300);
    EXPECT_EQ(g_results, std::vector<int16_t>{kViewLeft});
}

INSTANTIATE_TEST_SUITE_P(BothLineModes, AutoScrollTest,
                         testing::Values(ScrollCase{0, 8, 279}, ScrollCase{1, 16, 254}),
                         [](const auto& info) {
                             return info.param.video_mode == 1 ? "Lines50" : "Lines25";
                         });

TEST_F(ViewerScript, VerticalKeyStopsAutoScrollUntilBothShiftsAreHeld) {
    EXPECT_EQ(Run("wait 30\ntap Up\nwait 30\nsnap 1\nwait 16\nsnap 2\n"
                  "combo LShift+RShift\nwait 10\nsnap 3\nwait 16\nsnap 4\ntap Esc\nwait 5\n"),
              0);
    EXPECT_EQ(Screen(2).LastLine(), Screen(1).LastLine());
    EXPECT_EQ(Screen(4).LastLine() - Screen(3).LastLine(), 8);
}

struct SpeedCase {
    const char* name;
    const char* keys;  // held together
    bool from_end;
    int lines_per_16_frames;  // the top speed, in 16-line rows a 16 frames
};

class TopSpeedTest : public ViewerScript, public testing::WithParamInterface<SpeedCase> {};

TEST_P(TopSpeedTest, HeldKeyReachesItsTopSpeed) {
    g_viewing.auto_scroll = 0;
    std::string press, release;
    std::istringstream keys(GetParam().keys);
    for (std::string key; keys >> key;) {
        press += "press " + key + "\n";
        release = "release " + key + "\n" + release;
    }
    // Keys count from the frame loop on: the set-up's slide-in takes its first 18 frames.
    std::string script = GetParam().from_end ? "wait 30\ntap End\n" : "wait 30\n";
    script += press + "wait 30\nsnap 1\nwait 16\nsnap 2\n" + release + "tap Esc\nwait 5\n";
    EXPECT_EQ(Run(script), 0) << err_;
    EXPECT_EQ(Screen(2).LastLine() - Screen(1).LastLine(), GetParam().lines_per_16_frames);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TopSpeedTest,
    testing::Values(SpeedCase{"Down", "Down", false, 24}, SpeedCase{"KpDown", "KpDown", false, 24},
                    SpeedCase{"PgDn", "PgDn", false, 50},
                    SpeedCase{"ShiftDown", "LShift Down", false, 50},
                    SpeedCase{"Up", "Up", true, -24}, SpeedCase{"PgUp", "KpPgUp", true, -50}),
    [](const testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

TEST_F(ViewerScript, DownBuildsSpeedOneAFrameAndFrictionTakesItBackToRest) {
    g_viewing.auto_scroll = 0;
    // 50 frames held: 1 + 2 + ... + 24, then 24 for 26 frames, then 23 + 22 + ... + 1 after
    // the release: 300 + 624 + 276 = 1200 scan lines, 75 rows.
    EXPECT_EQ(Run("wait 30\npress Down\nwait 50\nrelease Down\nwait 40\nsnap 1\nwait 10\nsnap 2\n"
                  "tap Esc\nwait 5\n"),
              0);
    EXPECT_EQ(Screen(1).TopLine(), 75);
    EXPECT_EQ(Screen(1).LastLine(), 96);
    EXPECT_EQ(Screen(2).LastLine(), 96);
}

TEST_F(ViewerScript, EndShowsTheLastScreenAndHomeTheFirstBothStoppingMotion) {
    EXPECT_EQ(Run("wait 30\ntap End\nwait 10\nsnap 1\nwait 10\nsnap 2\ntap KpHome\nwait 10\n"
                  "snap 3\nwait 10\nsnap 4\ntap Esc\nwait 5\n"),
              0);
    EXPECT_EQ(Screen(1).LastLine(), 300);
    EXPECT_EQ(Screen(1).TopLine(), 279);
    EXPECT_EQ(Screen(2).LastLine(), 300);
    EXPECT_EQ(Screen(3).LastLine(), 21);
    EXPECT_EQ(Screen(3).TopLine(), 0);
    EXPECT_EQ(Screen(4).LastLine(), 21);
}

TEST_F(ViewerScript, SpaceHidesAndShowsTheStatusBarAndTheNextPictureStartsAsLeft) {
    g_viewing.auto_scroll = 0;
    g_viewing.viewings = 2;
    EXPECT_EQ(Run("wait 30\nsnap 1\ntap Space\nwait 3\nsnap 2\nwait 10\ntap Space\nwait 3\n"
                  "snap 3\nwait 10\ntap Space\nwait 10\ntap Esc\nwait 40\nsnap 4\ntap Esc\n"
                  "wait 5\n"),
              0);
    ScreenDump shown = Screen(1), hidden = Screen(2), again = Screen(3), next = Screen(4);
    EXPECT_EQ(shown.StatusRow(), 23);
    EXPECT_EQ(hidden.StatusRow(), -1);
    // The picture gains the three rows at the bottom: lines 22 to 24.
    ASSERT_GE(hidden.chars.size(), 25u);
    EXPECT_EQ(hidden.chars[24].substr(0, 10), "Line 00024");
    EXPECT_EQ(again.StatusRow(), 23);
    EXPECT_EQ(again.LastLine(), 21);
    EXPECT_EQ(next.StatusRow(), -1);
    EXPECT_EQ(g_status_bar_after, 0);
    EXPECT_EQ(g_results, (std::vector<int16_t>{kViewLeft, kViewLeft}));
}

TEST_F(ViewerScript, GreyscaleKeysToggleThePaletteAndTheIndicator) {
    g_viewing.auto_scroll = 0;
    EXPECT_EQ(Run("wait 30\nsnap 1\ntap G\nwait 5\nsnap 2\nwait 10\ntap KpSlash\nwait 5\n"
                  "snap 3\nwait 10\ntap G\nwait 10\ntap KpDel\nwait 5\n"),
              kViewNextFile);
    EXPECT_EQ(Screen(1).Indicators(), std::string(12, ' '));
    EXPECT_EQ(Screen(2).Indicators(), "        Gray");
    EXPECT_EQ(Screen(3).Indicators(), std::string(12, ' '));
    // Blue (0, 0, 42) turns into its grey, 14.
    EXPECT_EQ(CellColour(1, kBlueBlankColumn, 0), 0x0000AAu);
    EXPECT_EQ(CellColour(2, kBlueBlankColumn, 0), 0x383838u);
    EXPECT_EQ(CellColour(3, kBlueBlankColumn, 0), 0x0000AAu);
    // The palette stays grey past the viewer's return.
    EXPECT_EQ(g_colour_after, 0);
    EXPECT_EQ(g_dac1_after[0], 14);
    EXPECT_EQ(g_dac1_after[2], 14);
}

TEST_F(ViewerScript, RevealShowsHiddenTextInBrightWhite) {
    g_viewing.auto_scroll = 0;
    EXPECT_EQ(Run("wait 30\nsnap 1\ntap B\nwait 5\nsnap 2\nwait 10\ntap NumLock\nwait 5\n"
                  "snap 3\ntap Esc\nwait 5\n"),
              0);
    const int secret = kSecretLine, grey = kGreyOnGreyLine, column = kHiddenColumn;
    EXPECT_EQ(Screen(1).Attr(secret, column), "00");
    EXPECT_EQ(Screen(1).Attr(grey, column), "88");
    EXPECT_EQ(Screen(2).Attr(secret, column), "0F");
    EXPECT_EQ(Screen(2).Attr(grey, column + 5), "8F");
    // Foreground equal to background (as 0..15) becomes 15; other cells stay as stored.
    const char* shown[6] = {"0F", "8F", "1F", "FF", "17", "70"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Screen(2).Attr(kAttributeLine, column + i), shown[i]) << i;
    }
    EXPECT_EQ(Screen(2).Attr(0, 0), "1F");
    EXPECT_EQ(Screen(2).Find(secret, "SECRET"), column);
    EXPECT_EQ(Screen(2).Indicators(), "  Black     ");
    EXPECT_EQ(Screen(3).Attr(secret, column), "00");
    EXPECT_EQ(Screen(3).Indicators(), std::string(12, ' '));
}

TEST_F(ViewerScript, BrightBackgroundsFollowOruColor) {
    g_viewing.auto_scroll = 0;
    EXPECT_EQ(Run("wait 30\nsnap 1\ntap Esc\nwait 5\n"), 0);
    EXPECT_EQ(CellColour(1, kBrightColumn, 0), 0xFFFF55u);  // background 14, yellow
    g_viewing.oru_color = 0;
    EXPECT_EQ(Run("wait 30\nsnap 1\ntap Esc\nwait 5\n"), 0);
    EXPECT_EQ(CellColour(1, kBrightColumn, 0), 0xAA5500u);  // background 6, brown
}

struct ReturnCase {
    const char* key;
    int16_t mode_before;
    int16_t result;
    int16_t mode_after;
    uint8_t row_offset;  // 29h: still the viewer's 82-cell rows; 28h: 25-line mode again
};

class ReturnTest : public ViewerScript, public testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnTest, KeyEndsTheViewingWithItsResult) {
    g_viewing.video_mode = GetParam().mode_before;
    EXPECT_EQ(Run("wait 30\ntap " + std::string(GetParam().key) + "\nwait 10\n"),
              GetParam().result);
    EXPECT_EQ(g_results, std::vector<int16_t>{GetParam().result});
    EXPECT_EQ(g_mode_after, GetParam().mode_after);
    EXPECT_EQ(g_row_offset_after, GetParam().row_offset);
}

INSTANTIATE_TEST_SUITE_P(Keys, ReturnTest,
                         testing::Values(ReturnCase{"KpPlus", 0, kViewModeChanged, 1, 0x29},
                                         ReturnCase{"KpPlus", 6, kViewModeChanged, 0, 0x29},
                                         ReturnCase{"KpMinus", 0, kViewModeChanged, 6, 0x29},
                                         ReturnCase{"KpMinus", 1, kViewModeChanged, 0, 0x29},
                                         ReturnCase{"KpDel", 0, kViewNextFile, 0, 0x29},
                                         ReturnCase{"KpIns", 1, kViewPreviousFile, 1, 0x29},
                                         ReturnCase{"Esc", 1, kViewLeft, 1, 0x28},
                                         ReturnCase{"Enter", 0, kViewLeft, 0, 0x28},
                                         ReturnCase{"KpEnter", 0, kViewLeft, 0, 0x28}),
                         [](const auto& info) {
                             return std::string(info.param.key) + "InViewMode" +
                                    std::to_string(info.param.mode_before);
                         });

class TaggedTest : public ViewerScript {
  protected:
    void SetUp() override {
        ViewerScript::SetUp();
        g_viewing.columns = 240;
        g_viewing.lines_per_page = 33;
        g_viewing.length = 100;
        g_viewing.auto_scroll = 0;
    }
};

TEST_F(TaggedTest, ShiftRightGlidesOneFileOverInTwentyFramesAndShiftLeftBack) {
    EXPECT_EQ(Run("wait 30\ncombo LShift+Right\nsnap 1\nwait 8\nsnap 2\nwait 9\nsnap 3\nwait 1\n"
                  "snap 4\nwait 20\nsnap 5\ncombo LShift+Left\nwait 38\nsnap 6\n"
                  "combo RShift+KpRight\nwait 38\ncombo RShift+KpRight\nwait 38\nsnap 7\n"
                  "combo LShift+Right\nwait 38\nsnap 8\ntap Esc\nwait 5\n"),
              0)
        << err_;
    // The combo holds 2 frames; 32 pixels (4 cells) a frame from the frame after the press.
    EXPECT_EQ(Screen(1).CellOffset(), 8);
    EXPECT_EQ(Screen(2).CellOffset(), 40);
    EXPECT_EQ(Screen(3).CellOffset(), 76);
    EXPECT_EQ(Screen(4).CellOffset(), 80);
    EXPECT_EQ(Screen(5).CellOffset(), 80);
    EXPECT_EQ(Screen(5).PanDigit(), "0");
    EXPECT_EQ(Screen(6).CellOffset(), 0);
    EXPECT_EQ(Screen(7).CellOffset(), 160);  // the last file
    EXPECT_EQ(Screen(8).CellOffset(), 160);  // and no further
}

TEST_F(TaggedTest, GreyRightAcceleratesTwoPixelsAFrameToTwentyFour) {
    // 2 + 4 + ... + 24 = 156 in 12 frames, then 24 a frame: 588 pixels after 30 frames;
    // released after 40 (828), friction adds 23 + 22 + ... + 1: 1104 pixels, cell 138.
    EXPECT_EQ(Run("wait 30\npress Right\nwait 31\nsnap 1\nwait 9\nrelease Right\nwait 40\n"
                  "snap 2\ntap Esc\nwait 5\n"),
              0)
        << err_;
    EXPECT_EQ(Screen(1).CellOffset(), 588 / 8);
    EXPECT_EQ(Screen(1).PanDigit(), "4");
    EXPECT_EQ(Screen(2).CellOffset(), 138);
    EXPECT_EQ(Screen(2).PanDigit(), "0");
}

TEST_F(ViewerScript, EightyColumnPictureDoesNotPan) {
    g_viewing.auto_scroll = 0;
    EXPECT_EQ(Run("wait 30\npress Right\nwait 20\nsnap 1\nrelease Right\ncombo LShift+Right\n"
                  "wait 5\nsnap 2\ntap Esc\nwait 5\n"),
              0);
    EXPECT_EQ(Screen(1).CellOffset(), 0);
    EXPECT_EQ(Screen(1).PanDigit(), "0");
    EXPECT_EQ(Screen(2).CellOffset(), 0);
}

}  // namespace
}  // namespace viewertest
