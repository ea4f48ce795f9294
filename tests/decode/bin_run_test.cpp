// A BIN file opened as the browser opens it, through the headless host: the viewer's first
// screen holds the file's cells with their colours.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "browser/config.h"
#include "browser/sauce.h"
#include "decode/bin.h"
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

constexpr int kColumns = 80;
constexpr int kRows = 30;
constexpr uint8_t kFullBlock = 0xDB;

// Left half: full blocks in foreground colours 0-15, five columns each, over a black
// background; right half: blanks on backgrounds 0-7 (with bright ones on odd rows, which
// OruColor shows instead of blinking). Row 2 carries a label.
uint8_t PictureCharacter(int row, int column) {
    static const char kLabel[] = "BIN FILE";
    if (row == 2 && column < 8) return uint8_t(kLabel[column]);
    return column < 40 ? kFullBlock : ' ';
}
uint8_t PictureAttribute(int row, int column) {
    if (row == 2 && column < 8) return 0x1E;
    if (column < 40) return uint8_t(column / 5 + (row % 2 == 1 ? 8 : 0));
    return uint8_t(((column - 40) / 5 + (row % 2 == 1 ? 8 : 0)) << 4);
}

std::string PictureFile() {
    std::string file;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            file += char(PictureCharacter(row, column));
            file += char(PictureAttribute(row, column));
        }
    }
    SauceBlock block{};
    std::memcpy(block.ID, "SAUCE", 5);
    std::memcpy(block.Version, "00", 2);
    block.FileSize = uint32_t(file.size());
    block.DataType = 5;
    block.FileType = kColumns / 2;
    file += '\x1a';
    file.append(reinterpret_cast<const char*>(&block), sizeof block);
    return file;
}

int16_t g_result = -9;
int16_t g_length = -9;
int16_t g_mode_after = -9;

int BinProgram(int, char**) {
    I_ResetModules();
    VideoMode = 0;
    AutoScroll = 0;
    OruColor = 1;
    SAUCEDetect = 1;
    if (I_InitMem() != 0) return 99;
    char entry[kBinNameRoom] = "D:\\PIC.BIN";
    g_result = BIN_View(entry, 0);
    g_length = int16_t(PictureLength);
    g_mode_after = VideoMode;
    return g_result;
}

class BinRun : public testing::Test {
  protected:
    int Run(const std::string& script_text) {
        std::ofstream(dir_ / "PIC.BIN", std::ios::binary) << PictureFile();
        const std::string script = dir_ / "script.txt";
        std::ofstream(script) << script_text;
        std::vector<std::string> words = {"bin", "--display=headless", "--script=" + script,
                                          "--mount=D:" + dir_.root().string()};
        return RunHeadless(words, {"KOLBRIN.EXE", BinProgram}, &err_);
    }
    std::string Shot(int n = 1) const { return dir_ / ("shot" + std::to_string(n) + ".png"); }
    // The attribute rows of a snapshot's dump (after the empty line).
    std::vector<std::string> Attributes(int n = 1) const {
        std::ifstream in(dir_ / ("shot" + std::to_string(n) + ".txt"));
        std::vector<std::string> rows;
        bool after_blank = false;
        for (std::string line; std::getline(in, line);) {
            if (line.empty()) {
                after_blank = true;
            } else if (after_blank) {
                rows.push_back(line);
            }
        }
        return rows;
    }

    // The first `rows` rows of a snapshot hold the picture's attributes.
    void ExpectPictureAttributes(int n, int rows) const {
        const std::vector<std::string> attributes = Attributes(n);
        ASSERT_GE(attributes.size(), size_t(rows)) << err_;
        char hex[3];
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                std::snprintf(hex, sizeof hex, "%02X", PictureAttribute(row, column));
                ASSERT_EQ(attributes[size_t(row)].substr(size_t(2 * column), 2), hex)
                    << row << "," << column;
            }
        }
    }

    host::ScratchDir dir_;
    std::string err_;
};

TEST_F(BinRun, FirstScreenShowsTheCellsInTheirColours) {
    ASSERT_EQ(Run("wait 30\nsnapshot " + Shot() + "\ntap Esc\nwait 5\n"), 0) << err_;
    EXPECT_EQ(g_result, kViewLeft);
    EXPECT_EQ(g_length, kRows - 3);

    ExpectPictureAttributes(1, 20);

    // Each colour number looks the same as a foreground and as a background, and the 16
    // look different from each other.
    const pc::Frame frame = ReadPng(Shot());
    ASSERT_EQ(frame.width, 720);
    ASSERT_EQ(frame.height, 400);
    auto colour = [&](int row, int column) { return frame.At(column * 9 + 4, row * 16 + 8); };
    std::set<uint32_t> seen;
    for (int index = 0; index < 16; ++index) {
        const int row = index < 8 ? 4 : 5;
        const uint32_t as_foreground = colour(row, (index % 8) * 5 + 2);
        const uint32_t as_background = colour(row, 40 + (index % 8) * 5 + 2);
        EXPECT_EQ(as_foreground, as_background) << index;
        seen.insert(as_foreground);
    }
    EXPECT_EQ(seen.size(), 16u);
    const uint32_t blue = colour(4, 7), red = colour(4, 22);
    EXPECT_GT(blue & 0xFF, blue >> 16);
    EXPECT_GT(red >> 16, red & 0xFF);
}

TEST_F(BinRun, ChangedVideoModeShowsTheSamePictureAgain) {
    ASSERT_EQ(Run("wait 30\ntap KpPlus\nwait 40\nsnapshot " + Shot(2) + "\ntap Esc\nwait 5\n"), 0)
        << err_;
    EXPECT_EQ(g_result, kViewLeft);
    EXPECT_EQ(g_mode_after, 1);
    EXPECT_GE(Attributes(2).size(), 50u);  // the 50-line screen
    ExpectPictureAttributes(2, kRows);
}

}  // namespace
