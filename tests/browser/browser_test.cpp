/*
 * Feeds key codes to the browser's dispatcher and draws list rows on an emulated PC, then reads
 * the outcome back from the cursor globals and from text video memory. Each test gets a fresh
 * machine and a zeroed entry table that FileList is pointed at, so a test fills entries, sets the
 * cursor globals, acts and then looks. CursorIndex, TopIndex and CursorRow are shared state and
 * must agree before a key is dispatched, because the dispatcher moves on from whatever they hold.
 */
#include "browser/browser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "browser/config.h"
#include "browser/filelist.h"
#include "browser/screen.h"
#include "machine/machine.h"
#include "runtime/stdlib.h"
#include "startup/reset.h"
#include "startup/startup.h"
#include "tests/test_names.h"

namespace {

class BrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        machine = std::make_unique<pc::Machine>(pc::Profile{});
        pc::SetCurrent(machine.get());
        I_ResetModules();
        // Saved after the module reset, so TearDown restores the pointer the reset left and
        // FileList does not keep pointing into this fixture once it is gone.
        saved_list = FileList;
        FileList = entries;
        std::memset(entries, 0, sizeof entries);
        TagCount = 0;
        VideoMode = 0;
    }
    void TearDown() override {
        FileList = saved_list;
        FileListCount = FileCount = 0;
        pc::SetCurrent(nullptr);
    }
    void Fill(int count) {
        for (int i = 0; i < count; ++i) {
            // The remainder keeps the number at two digits, so names repeat from entry 100 on.
            std::snprintf(entries[i].name, sizeof entries[i].name, "f%02d.ans", i % 100);
            entries[i].type = FT_ANSI;
            entries[i].tag = 0xFF;
        }
        FileListCount = FileCount = int16_t(count);
    }
    // A text cell is two bytes, character then attribute: column 4 of row 1 is cell 84, at 0xB8000
    // + 168.
    uint8_t Char(int column, int row) { return machine->Read8(0xB8000u + 2 * (row * 80 + column)); }
    uint8_t Attr(int column, int row) {
        return machine->Read8(0xB8000u + 2 * (row * 80 + column) + 1);
    }

    std::unique_ptr<pc::Machine> machine;
    FileEntry entries[kFileListSize];
    FileEntry* saved_list = nullptr;
};

struct Move {
    int entries;
    int start_index, start_top, start_row;
    uint16_t key;
    int index, top, row;
};

class BrowserMoveTest : public BrowserTest, public ::testing::WithParamInterface<Move> {};

TEST_P(BrowserMoveTest, KeysKeepTheHighlightInsideTheWindow) {
    const Move m = GetParam();
    Fill(m.entries);
    CursorIndex = int16_t(m.start_index);
    TopIndex = int16_t(m.start_top);
    CursorRow = int16_t(m.start_row);
    DIR_Dispatch(m.key);
    EXPECT_EQ(CursorIndex, m.index);
    EXPECT_EQ(TopIndex, m.top);
    EXPECT_EQ(CursorRow, m.row);
    // The highlighted entry is the top entry plus the row, whichever way the key moved or
    // scrolled.
    EXPECT_EQ(CursorIndex, TopIndex + CursorRow);
}

// The window shows ten rows. PgDn from index 20 of 25 aims at 30, is held to 24, and the top
// becomes 25 - 10 = 15 with the highlight on row 9.
INSTANTIATE_TEST_SUITE_P(
    Table, BrowserMoveTest,
    ::testing::Values(Move{25, 9, 0, 9, 0x5000, 10, 1, 9},     // Down from the last row scrolls
                      Move{25, 3, 0, 3, 0x5000, 4, 0, 4},      // Down inside the window
                      Move{25, 24, 15, 9, 0x5000, 24, 15, 9},  // Down at the end stays
                      Move{25, 10, 1, 9, 0x4800, 9, 1, 8},     // Up inside the window
                      Move{25, 10, 10, 0, 0x4800, 9, 9, 0},    // Up from the first row scrolls
                      Move{0, 0, 0, 0, 0x4800, 0, 0, 0},       // an empty list never moves
                      Move{5, 0, 0, 0, 0x5100, 4, 0, 4},       // PgDn with 5 entries
                      Move{5, 0, 0, 0, 0x4F00, 4, 0, 4},       // End with 5 entries
                      Move{25, 0, 0, 0, 0x5100, 10, 10, 0},    // PgDn a whole window
                      Move{25, 20, 15, 5, 0x5100, 24, 15, 9},  // PgDn near the end
                      Move{25, 12, 10, 2, 0x4900, 2, 0, 2},    // PgUp into the first window
                      Move{25, 24, 15, 9, 0x4700, 0, 0, 0}),   // Home
    [](const auto& info) {
        // Test names must be unique, so start position and list size join the key:
        // Down_Index9_Row9_Of25. A key without a branch here would be labelled Home.
        const Move& m = info.param;
        const char* key = m.key == 0x5000   ? "Down"
                          : m.key == 0x4800 ? "Up"
                          : m.key == 0x5100 ? "PgDn"
                          : m.key == 0x4900 ? "PgUp"
                          : m.key == 0x4F00 ? "End"
                                            : "Home";
        return std::string(key) + "_Index" + std::to_string(m.start_index) + "_Row" +
               std::to_string(m.start_row) + "_Of" + std::to_string(m.entries);
    });

TEST_F(BrowserTest, RowsShowFieldsAndHighlightOnlyTheCursorRow) {
    Fill(3);
    std::strcpy(entries[1].author, "Ann\x01");
    std::memset(entries[2].author, 'Z', sizeof entries[2].author);  // no terminator
    entries[1].tag = 0;
    // A marker in the cell just right of entry 2's author field; entry i is drawn on screen row i
    // + 1.
    machine->Write8(0xB8000u + 2 * (3 * 80 + kAuthorColumn + 15), 'q');
    DIR_DrawRows(0, 1);
    EXPECT_EQ(Char(4, 1), 'f');
    EXPECT_EQ(Char(kTagColumn, 2), kTagMark);
    EXPECT_EQ(Attr(kTagColumn, 2), kTagMarkAttribute);
    EXPECT_EQ(Char(kAuthorColumn + 3, 2), 0) << "a control character shows as character 0";
    EXPECT_EQ(Char(kAuthorColumn + 14, 3), 'Z');
    EXPECT_EQ(Char(kAuthorColumn + 15, 3), 'q') << "the author field is cut at 15 cells";
    EXPECT_EQ(Attr(kNameColumn, 2), kHighlightAttribute);
    EXPECT_EQ(Attr(kDescriptionColumn + 29, 2), kHighlightAttribute);
    EXPECT_EQ(Attr(kNameColumn, 1), kEntryAttribute);
}

TEST_F(BrowserTest, RowsPastTheListAreLeftAlone) {
    Fill(2);
    // Row 5 would belong to entry 4, which a list of two does not have.
    machine->Write8(0xB8000u + 2 * (5 * 80 + kNameColumn), 'q');
    DIR_DrawRows(0, 0);
    EXPECT_EQ(Char(kNameColumn, 5), 'q');
}

TEST_F(BrowserTest, VideoModeKeysWrapBothWays) {
    Fill(1);
    // Minus from mode 0 wraps to 6, and plus from 6 wraps back to 0.
    DIR_Dispatch(0x4A2D);
    EXPECT_EQ(VideoMode, 6);
    EXPECT_EQ(Char(kVideoTagColumn + 1, 0), 'S');
    DIR_Dispatch(0x4E2B);
    EXPECT_EQ(VideoMode, 0);
}

TEST_F(BrowserTest, LetterJumpCyclesThroughOneLetter) {
    const char* names[] = {"apple.ans", "arrow.ans", "beta.ans"};
    Fill(3);
    for (int i = 0; i < 3; ++i) std::strcpy(entries[i].name, names[i]);
    Alphabetize = 1;
    // Starting on beta.ans, the search for "a" has to wrap past the end to reach apple.ans.
    CursorIndex = CursorRow = 2;
    const int expected[] = {0, 1, 0};
    for (int want : expected) {
        DIR_Dispatch(0x1E61);
        EXPECT_EQ(CursorIndex, want);
    }
    Alphabetize = 0;
    DIR_Dispatch(0x3062);
    EXPECT_EQ(CursorIndex, 0) << "without Alphabetize letters do nothing";
}

TEST_F(BrowserTest, QuitKeysEndTheLoopAndOthersDoNot) {
    Fill(1);
    EXPECT_EQ(DIR_Dispatch(0x5000), 0);
    EXPECT_EQ(DIR_Dispatch(0x2D00), 1);
    DIR_ResetBrowser();
    EXPECT_EQ(DIR_Dispatch(0x011B), 1);
}

TEST_F(BrowserTest, OpeningOutsideTheListDoesNothing) {
    Fill(1);
    // Index 5 lies inside the array but beyond the count of 1, so the count is the bound that
    // matters.
    EXPECT_EQ(DIR_OpenEntry(-1), 0);
    EXPECT_EQ(DIR_OpenEntry(5), 0);
}

}  // namespace
