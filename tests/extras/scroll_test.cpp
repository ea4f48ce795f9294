// The scrolling pages on a machine of their own: a host link presses and lets go keys at
// given frames and records, at every retrace, the engine's position and speed and the CRT
// controller's display start; frames are scanned out where a test looks at the picture.
#include "extras/scroll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/scroll_font.h"
#include "data/scroll_text.h"
#include "graphics/vga.h"
#include "machine/host_link.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "runtime/bios.h"
#include "runtime/stdlib.h"
#include "textview/input.h"

namespace {

struct Sample {
    int16_t pos, vel;
    uint16_t start;
    uint8_t mode;
};

class PageLink : public pc::HostLink {
  public:
    bool RealTime() const override { return false; }
    void OnFrame(pc::Machine& m) override {
        const uint64_t frame = m.FrameCount();
        const pc::Vga& vga = m.vga();
        samples[frame] = {ScrollPos, ScrollVel, uint16_t(vga.crtc[0x0C] << 8 | vga.crtc[0x0D]),
                          vga.bios_mode};
        if (shots.count(frame)) {
            pc::Frame picture;
            m.vga().ScanOut(picture);
            frames[frame] = picture;
            planes[frame] = m.vga().planes;
            dacs[frame] = m.vga().dac;
            texts[frame] = m.vga().InTextMode() ? m.vga().DumpText() : pc::TextDump{};
        }
        auto range = events.equal_range(frame);
        for (auto it = range.first; it != range.second; ++it) it->second(m);
        if (frame > limit) throw pc::RunEnded{255};
    }
    void Pump(pc::Machine&) override {}
    void SleepUntil(pc::Machine&, int64_t) override {}
    void Console(int, std::string_view) override {}

    std::multimap<uint64_t, std::function<void(pc::Machine&)>> events;
    std::map<uint64_t, Sample> samples;
    std::set<uint64_t> shots;
    std::map<uint64_t, pc::Frame> frames;
    std::map<uint64_t, pc::TextDump> texts;
    std::map<uint64_t, std::array<std::array<uint8_t, 0x10000>, 4>> planes;  // as they were then
    std::map<uint64_t, std::array<std::array<uint8_t, 3>, 256>> dacs;
    uint64_t limit = 3000;
};

class ScrollPage : public testing::Test {
  protected:
    ScrollPage() : m(pc::Profile{}, &link) {
        pc::SetCurrent(&m);
        rt::ResetRuntime();
    }
    ~ScrollPage() override { KEY_RemoveStateMap(); }

    void Press(uint64_t frame, pc::Key key) {
        link.events.emplace(frame, [key](pc::Machine& mm) { mm.keyboard().Press(key); });
    }
    void Release(uint64_t frame, pc::Key key) {
        link.events.emplace(frame, [key](pc::Machine& mm) { mm.keyboard().Release(key); });
    }
    void Tap(uint64_t frame, pc::Key key) {
        Press(frame, key);
        Release(frame + 2, key);
    }
    // Shows the page until the script's Esc; false when the page never left.
    bool Show(int16_t which, uint64_t esc_frame) {
        Tap(esc_frame, pc::Key::Esc);
        try {
            SCROLL_TextScreen(which);
        } catch (const pc::RunEnded&) {
            return false;
        }
        left_at = m.FrameCount();
        return true;
    }
    const Sample& At(uint64_t frame) { return link.samples.at(frame); }
    // The page's own pixel (x, y) as drawn in the planes at that frame.
    uint8_t PagePixel(uint64_t frame, int x, int y) {
        return link.planes.at(frame)[size_t(x & 3)][size_t(y * 80 + x / 4)];
    }
    static uint32_t PaletteRgb(int colour) {
        auto level = [](uint8_t v) { return uint32_t(v << 2 | v >> 4); };
        const uint8_t* p = &kScrollPalette[3 * colour];
        return level(p[0]) << 16 | level(p[1]) << 8 | level(p[2]);
    }
    // True when that frame's screen rows show page rows from `top` on, pixel for pixel.
    bool FrameShowsPageFrom(uint64_t at, int top) {
        const pc::Frame& frame = link.frames.at(at);
        if (frame.width != 320 || frame.height != 400) return false;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (frame.At(x, y) != PaletteRgb(PagePixel(at, x, top + y))) return false;
            }
        }
        return true;
    }
    // The glyph of c at (x, y) of the frame, in the page palette.
    static bool FrameHasGlyph(const pc::Frame& frame, int x, int y, char c) {
        const int g = ScrollGlyphIndex(c);
        for (int r = 0; r < 16; ++r) {
            for (int col = 0; col < kScrollWidths[g]; ++col) {
                if (frame.At(x + col, y + r) != PaletteRgb(kScrollFont[g][r * 16 + col]))
                    return false;
            }
        }
        return true;
    }

    PageLink link;
    pc::Machine m;
    uint64_t left_at = 0;
};

TEST_F(ScrollPage, OpensAtTheTopIn400RowsWithThePagePalette) {
    link.shots = {10};
    ASSERT_TRUE(Show(1, 20));
    EXPECT_EQ(At(10).pos, 0);
    EXPECT_EQ(At(10).start, 0);
    EXPECT_EQ(ScrollMax, 340);
    const pc::Frame& frame = link.frames.at(10);
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 400);
    EXPECT_TRUE(FrameHasGlyph(frame, 0, 0, 'K'));  // "Kolbrin", drawn in capitals
    EXPECT_TRUE(FrameHasGlyph(frame, 320 - SCROLL_StringWidth("f1"), 80, 'F'));
    for (int i = 0; i < 8; ++i) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(link.dacs.at(10)[size_t(i)][size_t(c)], kScrollPalette[3 * i + c]);
    }
    EXPECT_EQ(m.vga().bios_mode, 3);  // back in text mode afterwards
}

TEST_F(ScrollPage, DownBuildsUpToSevenRowsAFrameAndGlidesToAStop) {
    Press(10, pc::Key::Down);
    Release(30, pc::Key::Down);
    ASSERT_TRUE(Show(1, 80));
    // The first frame the page sees Down held, then one row a frame more up to 7.
    uint64_t first = 10;
    while (At(first).vel == 0) ++first;
    for (int k = 0; k < 7; ++k) EXPECT_EQ(At(first + uint64_t(k)).vel, k + 1) << k;
    EXPECT_EQ(At(first + 10).vel, 7);
    uint64_t release = first + 10;
    while (At(release).vel == 7) ++release;
    for (int k = 0; k < 7; ++k) EXPECT_EQ(At(release + uint64_t(k)).vel, 6 - k) << k;
    const int16_t rest = At(release + 7).pos;
    EXPECT_EQ(At(release + 20).pos, rest);
    EXPECT_GT(rest, 100);
    // Every frame's display start is the position rounded down to an even row.
    for (const auto& [frame, s] : link.samples) {
        if (frame > 5 && frame < 75) {
            ASSERT_EQ(s.start, uint16_t(s.pos / 2 * 160)) << frame;
        }
    }
}

TEST_F(ScrollPage, OddPositionsShowTheEvenRowAbove) {
    // A short push: speeds 1, 2, 3 then 2, 1 give positions 1, 3, 6, 8, 9.
    Press(10, pc::Key::Down);
    Release(13, pc::Key::Down);
    for (uint64_t f = 10; f < 30; ++f) link.shots.insert(f);
    ASSERT_TRUE(Show(1, 40));
    int odd_seen = 0;
    for (const auto& [frame, picture] : link.frames) {
        (void)picture;
        const int16_t pos = At(frame).pos;
        if (pos % 2 == 1) ++odd_seen;
        ASSERT_TRUE(FrameShowsPageFrom(frame, pos / 2 * 2)) << "frame " << frame << " pos " << pos;
    }
    EXPECT_GE(odd_seen, 1);
}

TEST_F(ScrollPage, EndsStopDeadWithoutBouncing) {
    Press(10, pc::Key::Down);
    Release(150, pc::Key::Down);
    Press(160, pc::Key::Up);
    Release(300, pc::Key::Up);
    ASSERT_TRUE(Show(1, 320));
    int16_t highest = 0;
    for (const auto& [frame, s] : link.samples) {
        if (frame < 5 || frame > 315) continue;
        highest = std::max(highest, s.pos);
        ASSERT_GE(s.pos, 0);
        ASSERT_LE(s.pos, 340);
        if (s.pos == 340 && frame < 150) {
            ASSERT_EQ(s.vel, 0) << frame;
        }
    }
    EXPECT_EQ(highest, 340);
    EXPECT_EQ(At(140).pos, 340);
    EXPECT_EQ(At(140).vel, 0);
    EXPECT_EQ(At(310).pos, 0);
    EXPECT_EQ(At(310).vel, 0);
}

TEST_F(ScrollPage, HomeAndEndReachTheFirstAndLastRowsOfHelp) {
    Tap(10, pc::Key::End);
    Tap(30, pc::Key::Home);
    link.shots = {20, 40};
    ASSERT_TRUE(Show(1, 50));
    EXPECT_EQ(At(20).pos, 340);
    EXPECT_EQ(At(20).start, 170 * 160);
    // The last screen holds rows 18 to 37: "(ltr)" at its top, "-end-" at its foot.
    const pc::Frame& end = link.frames.at(20);
    EXPECT_TRUE(FrameHasGlyph(end, 0, 0, '('));
    EXPECT_TRUE(FrameHasGlyph(end, 320 - SCROLL_StringWidth("-end-"), 380, '-'));
    EXPECT_TRUE(FrameHasGlyph(end, 320 - SCROLL_StringWidth("-end-") + 9, 380, 'E'));
    EXPECT_EQ(At(40).pos, 0);
    EXPECT_EQ(At(40).start, 0);
    EXPECT_TRUE(FrameHasGlyph(link.frames.at(40), 0, 0, 'K'));
}

TEST_F(ScrollPage, CreditsEndAtRow320) {
    Tap(10, pc::Key::End);
    ASSERT_TRUE(Show(0, 30));
    EXPECT_EQ(ScrollMax, 320);
    EXPECT_EQ(At(20).pos, 320);
}

TEST_F(ScrollPage, PgDnAndPgUpMoveInStepsOfEightAFrame) {
    Tap(10, pc::Key::PgDn);
    Tap(80, pc::Key::PgUp);
    ASSERT_TRUE(Show(1, 160));
    // Down: 8, 16, ... 336, then the end at 340; one step a frame, speed 0 throughout.
    std::vector<int16_t> down, up;
    for (const auto& [frame, s] : link.samples) {
        if (frame > 10 && frame < 80 && (down.empty() || s.pos != down.back()))
            down.push_back(s.pos);
        if (frame > 80 && frame < 160 && (up.empty() || s.pos != up.back())) up.push_back(s.pos);
        if (frame > 10) {
            ASSERT_EQ(s.vel, 0);
        }
    }
    std::vector<int16_t> expected_down, expected_up;
    for (int p = 8; p < 340; p += 8) expected_down.push_back(int16_t(p));
    expected_down.push_back(340);
    for (int p = 332; p > 0; p -= 8) expected_up.push_back(int16_t(p));
    expected_up.push_back(0);
    // Each PgDn frame shows its step: as many frames as steps.
    EXPECT_EQ(down, expected_down);
    EXPECT_EQ(up, expected_up);
}

TEST_F(ScrollPage, CtrlAltDelShowsTheGreetingsAndComesBackToTheSamePlace) {
    Press(10, pc::Key::Down);
    Release(20, pc::Key::Down);
    link.shots = {60, 100, 140};
    link.events.emplace(70, [](pc::Machine& mm) {
        mm.keyboard().Press(pc::Key::Ctrl);
        mm.keyboard().Press(pc::Key::Alt);
        mm.keyboard().Press(pc::Key::Del);
    });
    link.events.emplace(74, [](pc::Machine& mm) {
        mm.keyboard().Release(pc::Key::Del);
        mm.keyboard().Release(pc::Key::Alt);
        mm.keyboard().Release(pc::Key::Ctrl);
    });
    Tap(120, pc::Key::Space);
    ASSERT_TRUE(Show(1, 160)) << "the machine restarted or the page never left";
    const int16_t pos = At(60).pos;
    ASSERT_GT(pos, 0);
    // The greeting screen is text, the machine still runs.
    EXPECT_EQ(At(100).mode, 3);
    const pc::TextDump& text = link.texts.at(100);
    ASSERT_EQ(text.columns, 80);
    std::string top;
    for (int c = 0; c < 80; ++c) top += char(text.chars[size_t(c)]);
    EXPECT_NE(top.find("Greetings"), std::string::npos) << top;
    // Back on the page at the same place, drawn again.
    EXPECT_EQ(At(140).pos, pos);
    EXPECT_EQ(At(140).start, uint16_t(pos / 2 * 160));
    EXPECT_TRUE(FrameShowsPageFrom(140, pos / 2 * 2));
    EXPECT_TRUE(link.frames.at(60).pixels == link.frames.at(140).pixels);
    // The Space that left the greetings waited in the BIOS buffer and went with the page.
    EXPECT_EQ(rt::bioskey(1), 0);
    EXPECT_EQ(m.vga().bios_mode, 3);
}

TEST_F(ScrollPage, TheKeyThatLeavesIsDroppedEvenWhenHeldLong) {
    for (pc::Key key : {pc::Key::Esc, pc::Key::Enter, pc::Key::KpEnter}) {
        link.events.clear();
        Press(m.FrameCount() + 10, key);
        Release(m.FrameCount() + 100, key);  // well past the typematic delay
        link.limit = m.FrameCount() + 400;
        try {
            SCROLL_TextScreen(1);
        } catch (const pc::RunEnded&) {
            FAIL() << "the page did not leave";
        }
        EXPECT_EQ(rt::bioskey(1), 0) << int(key);
        EXPECT_EQ(m.vga().bios_mode, 3);
    }
}

// The tables: record and row counts, the end record, texts the font can draw, and rows that
// fit the 320 pixels with a label clear of its value.
struct TableCase {
    const char* name;
    const ScrollTextLine* table;
    int records;
    int rows;
};

class ScrollTable : public testing::TestWithParam<TableCase> {};

TEST_P(ScrollTable, HasItsRowsAndFitsTheScreen) {
    const TableCase& t = GetParam();
    int rows = 0, left_width = -1;
    for (int i = 0; i < t.records; ++i) {
        const ScrollTextLine& line = t.table[i];
        ASSERT_LT(std::strlen(line.text), size_t(kScrollTextRoom)) << i;
        for (const char* p = line.text; *p; ++p)
            ASSERT_GE(ScrollGlyphIndex(*p), 0) << i << ": " << line.text;
        const int width = SCROLL_StringWidth(line.text);
        EXPECT_LE(width, 321) << line.text;  // the last advance pixel may fall off the edge
        if (line.flag == kSameRow) {
            ASSERT_EQ(line.align, kAlignLeft) << line.text;
            left_width = width;
        } else {
            if (left_width >= 0) {
                EXPECT_LT(left_width + 8, 320 - width) << line.text;
            }
            left_width = -1;
        }
        if (line.flag == kRowEnds) ++rows;
        if (i == t.records - 1) {
            EXPECT_EQ(line.flag, kTableEnds);
            EXPECT_STREQ(line.text, " ");
        } else {
            EXPECT_NE(line.flag, kTableEnds) << i;
        }
    }
    EXPECT_EQ(rows, t.rows);
}

INSTANTIATE_TEST_SUITE_P(Tables, ScrollTable,
                         testing::Values(TableCase{"Help", HelpTable, kHelpRecords, 37},
                                         TableCase{"Credits", CreditsTable, kCreditsRecords, 36}),
                         [](const testing::TestParamInfo<TableCase>& info) {
                             return std::string(info.param.name);
                         });

// The help page is the program's own description of its keys: what each label says is the
// key that does it (the viewer's keypad Del is the next file, keypad Ins the previous), and
// the browser's keys are all there.
TEST(HelpPage, NamesTheKeysThatDoEachThing) {
    std::map<std::string, std::string> keys;
    for (int i = 0; i + 1 < kHelpRecords; ++i) {
        if (HelpTable[i].flag == kSameRow) keys[HelpTable[i].text] = HelpTable[i + 1].text;
    }
    const std::map<std::string, std::string> want = {
        {"next file", "keypad del"}, {"previous file", "keypad ins"}, {"Screen saver", "alt-s"},
        {"Make bitmap", "alt-b"},    {"DOS shell", "alt-c"},          {"Credits", "alt-h"},
        {"Debug Info", "alt-i"},     {"Create .DSC file", "alt-d"},   {"Delete file", "del"},
        {"New filemask", "ins"},     {"Quit", "esc or alt-x"},        {"This help screen", "f1"}};
    for (const auto& [label, key] : want) EXPECT_EQ(keys[label], key) << label;
}

TEST(ScrollFontData, GlyphsAreShadedWithinTheirWidths) {
    EXPECT_EQ(std::strlen(kScrollCharset), size_t(kScrollGlyphCount));
    EXPECT_EQ(ScrollGlyphIndex('a'), 0);
    EXPECT_EQ(ScrollGlyphIndex('\\'), 45);
    EXPECT_EQ(ScrollGlyphIndex(' '), 50);
    EXPECT_EQ(ScrollGlyphIndex('#'), -1);
    EXPECT_EQ(SCROLL_StringWidth("MI"), 17 + 5);
    for (int g = 0; g < kScrollGlyphCount; ++g) {
        std::set<int> colours;
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 16; ++c) {
                const uint8_t v = kScrollFont[g][r * 16 + c];
                ASSERT_LE(v, 7);
                if (c >= kScrollWidths[g]) {
                    ASSERT_EQ(v, 0) << kScrollCharset[g];
                }
                if (v != 0) colours.insert(v);
            }
        }
        if (kScrollCharset[g] != ' ') {
            EXPECT_GE(colours.size(), 3u) << kScrollCharset[g];
        }
    }
}

TEST(ScrollDraw, TablesDrawToTheirHeightsAndTextIsCutAtTheEdges) {
    pc::Machine machine;
    pc::SetCurrent(&machine);
    VGA_SetUnchainedMode();
    EXPECT_EQ(SCROLL_DrawTable(1), 740);
    EXPECT_EQ(SCROLL_DrawTable(0), 720);
    // Off either edge, or below the end of video memory, text is cut and never wraps onto
    // the neighbouring row or the top of the planes.
    for (auto& plane : machine.vga().planes) plane.fill(0);
    SCROLL_DrawString(-5, 100, "W");
    SCROLL_DrawString(315, 200, "W");
    SCROLL_DrawString(0, 810, "W");
    auto pixel = [&](int x, int y) {
        return machine.vga().planes[size_t(x & 3)][size_t(y * 80 + x / 4)];
    };
    int lit_left = 0, lit_right = 0;
    for (int y = 0; y < 819; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (pixel(x, y) == 0) continue;
            const bool left = y >= 100 && y < 116 && x < 11;
            const bool right = y >= 200 && y < 216 && x >= 315;
            const bool bottom = y >= 810 && x < 16;
            ASSERT_TRUE(left || right || bottom) << x << "," << y;
            lit_left += left;
            lit_right += right;
        }
    }
    EXPECT_GT(lit_left, 0);
    EXPECT_GT(lit_right, 0);
}

}  // namespace
