#include "graphics/bmp.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browser/sauce.h"
#include "decode/ansi.h"
#include "decode/bin.h"
#include "graphics/vga_cells.h"
#include "host/program.h"
#include "runtime/stdlib.h"
#include "startup/reset.h"
#include "tests/graphics/vga_fixture.h"
#include "tests/host/headless_run.h"

namespace vgatest {
namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

// A picture of 30 lines of blocks and shades for the runs.
void NewPictureForRun() {
    LS_Clear();
    PictureColumns = 80;
    LinesPerPage = 97;
    for (int32_t n = 0; n < 31; ++n) {
        ScreenCell* record = LS_Line(n);
        for (int x = 0; x < 80; ++x) record[x] = {uint8_t(x % 2 ? 0xDB : 0xB1), uint8_t(n % 16)};
    }
}

class BmpTest : public VgaFixture {
  protected:
    std::vector<uint8_t> HostFile(const std::string& name) const {
        std::ifstream in(scratch / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(scratch / name); }

    // The bitmap read back by SDL, a reader that is not ours: every pixel is the palette
    // index of its cell's top or bottom colour, and the colours are the picture palette's
    // as 8-bit values.
    void ExpectSdlReadsThePicture(const std::string& name, int32_t n) const {
        SDL_Surface* surface = SDL_LoadBMP((scratch / name).c_str());
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        ASSERT_EQ(surface->format->BitsPerPixel, 8);
        ASSERT_NE(surface->format->palette, nullptr);
        EXPECT_EQ(surface->w, PictureColumns);
        EXPECT_EQ(surface->h, 2 * n);
        const SDL_Palette* palette = surface->format->palette;
        ASSERT_GE(palette->ncolors, 255);
        for (int k = 0; k < 255; ++k) {
            EXPECT_EQ(palette->colors[k].r, 4 * VGA_Palette[3 * k] + 3) << "entry " << k;
            EXPECT_EQ(palette->colors[k].g, 4 * VGA_Palette[3 * k + 1] + 3);
            EXPECT_EQ(palette->colors[k].b, 4 * VGA_Palette[3 * k + 2] + 3);
        }
        const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
        int wrong = 0;
        for (int32_t line = 0; line < n; ++line) {
            const ScreenCell* record = LS_Line(line);
            for (int x = 0; x < PictureColumns; ++x) {
                const CellColours c = VGA_CellColours(record[x].character, record[x].attribute);
                wrong += pixels[size_t(2 * line) * size_t(surface->pitch) + size_t(x)] != c.top;
                wrong +=
                    pixels[size_t(2 * line + 1) * size_t(surface->pitch) + size_t(x)] != c.bottom;
            }
        }
        EXPECT_EQ(wrong, 0);
        SDL_FreeSurface(surface);
    }

    // A picture with every class, shades and half blocks in 16 pairs of colours (48 blends
    // at most).
    static void Sampler(int16_t columns, int32_t lines) {
        NewPicture(columns, int16_t(std::min(97, 8000 / columns)), lines);
        static const uint8_t kCharacters[] = {'a',  'A',  ' ',  0xB0, 0xB1, 0xB2,
                                              0xDF, 0xDE, 0xDD, 0xDC, '.',  0};
        for (int32_t n = 0; n < lines; ++n) {
            ScreenCell* record = LS_Line(n);
            for (int x = 0; x < columns; ++x) {
                const int k = (x * 7 + n * 3) % 16;
                record[x] = {kCharacters[size_t(x + n) % sizeof kCharacters],
                             uint8_t((k * 5 % 16) << 4 | (15 - k))};
            }
        }
    }
};

TEST_F(BmpTest, EightyByTwentyFiveIsEightyByFiftyInFiveThousandSeventySixBytes) {
    Sampler(80, 26);
    BMP_Write("D:\\PIC.BMP", 25);
    const std::vector<uint8_t> b = HostFile("PIC.BMP");
    ASSERT_EQ(b.size(), 5076u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b, 2), 5076u);
    EXPECT_EQ(Le32(b, 6), 0u);  // both reserved words
    EXPECT_EQ(Le32(b, 10), 1076u);
    EXPECT_EQ(Le32(b, 14), 40u);
    EXPECT_EQ(Le32(b, 18), 80u);
    EXPECT_EQ(Le32(b, 22), 50u);
    EXPECT_EQ(Le16(b, 26), 1);
    EXPECT_EQ(Le16(b, 28), 8);
    EXPECT_EQ(Le32(b, 30), 0u);
    EXPECT_EQ(Le32(b, 34), 4000u);
    for (size_t at = 38; at < 54; at += 4) EXPECT_EQ(Le32(b, at), 0u) << at;
    // Colour table: blue, green, red, 0; light cyan (21, 63, 63) is 87, 255, 255.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 54 + 11 * 4, b.begin() + 54 + 12 * 4),
              (std::vector<uint8_t>{255, 255, 87, 0}));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 54, b.begin() + 58),
              (std::vector<uint8_t>{3, 3, 3, 0}));
    // Entry 255 is zero as far as it lies before the pixels, which start at 1,076: its red
    // and last bytes are the first two pixels, as readers take them.
    EXPECT_EQ(Le16(b, 54 + 255 * 4), 0u);
    // Bottom-up: the file's first row is line 24's bottom row, its last line 0's top row.
    const ScreenCell* last = LS_Line(24);
    const ScreenCell* first = LS_Line(0);
    for (int x = 0; x < 80; ++x) {
        EXPECT_EQ(b[1076 + size_t(x)],
                  VGA_CellColours(last[x].character, last[x].attribute).bottom);
        EXPECT_EQ(b[1076 + 49 * 80 + size_t(x)],
                  VGA_CellColours(first[x].character, first[x].attribute).top);
    }
    ExpectSdlReadsThePicture("PIC.BMP", 25);
}

TEST_F(BmpTest, ColourTableHoldsThisPicturesBlends) {
    NewPicture(80, 97, 2);
    Put(0, 0, 0xB0, 0x0F);
    Put(1, 3, 0xB2, 0x0F);
    BMP_Write("D:\\SHADES.BMP", 2);
    const std::vector<uint8_t> b = HostFile("SHADES.BMP");
    ASSERT_EQ(b.size(), 1076u + 80 * 4);
    // (15, 15, 15) and (47, 47, 47) as entries 16 and 17.
    EXPECT_EQ(Le32(b, 54 + 16 * 4), 0x003F3F3Fu);
    EXPECT_EQ(Le32(b, 54 + 17 * 4), 0x00BFBFBFu);
    EXPECT_EQ(b[1076 + 3 * 80], 16);      // line 0's top row is last in the file
    EXPECT_EQ(b[1076 + 0 * 80 + 3], 17);  // line 1's bottom row is first
    ExpectSdlReadsThePicture("SHADES.BMP", 2);
}

TEST_F(BmpTest, SpacesOnBlackAreEntryZeroEverywhere) {
    NewPicture(80, 97, 3);
    FillLines(3, ' ', 0x00);
    BMP_Write("D:\\BLANK.BMP", 3);
    const std::vector<uint8_t> b = HostFile("BLANK.BMP");
    ASSERT_EQ(b.size(), 1076u + 80 * 6);
    for (size_t at = 1076; at < b.size(); ++at) ASSERT_EQ(b[at], 0) << at;
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 54, b.begin() + 58),
              (std::vector<uint8_t>{3, 3, 3, 0}));
}

TEST_F(BmpTest, LowerHalfBlockIsBackgroundAboveForegroundBelow) {
    NewPicture(80, 97, 1);
    Put(0, 7, 220, 0x14);
    BMP_Write("D:\\HALF.BMP", 1);
    const std::vector<uint8_t> b = HostFile("HALF.BMP");
    ASSERT_EQ(b.size(), 1076u + 160);
    EXPECT_EQ(b[1076 + 80 + 7], 1);  // the top row comes second
    EXPECT_EQ(b[1076 + 7], 4);
}

TEST_F(BmpTest, WritingAgainReplacesTheFile) {
    Sampler(80, 40);
    BMP_Write("D:\\AGAIN.BMP", 40);
    ASSERT_EQ(HostFile("AGAIN.BMP").size(), 1076u + 80 * 80);
    NewPicture(80, 97, 2);
    FillLines(2, 0xDB, 0x0C);
    BMP_Write("D:\\AGAIN.BMP", 2);
    const std::vector<uint8_t> b = HostFile("AGAIN.BMP");
    ASSERT_EQ(b.size(), 1076u + 80 * 4);
    for (size_t at = 1076; at < b.size(); ++at) ASSERT_EQ(b[at], 12) << at;
}

TEST_F(BmpTest, NinetyColumnBinHasRowsOfNinetyTwoBytesEndingInZeros) {
    // 90 columns of solid blocks in colours 1-15 through BIN_View's make-picture action.
    std::string file;
    for (int row = 0; row < 12; ++row) {
        for (int x = 0; x < 90; ++x) {
            file += char(0xDB);
            file += char(1 + (row + x) % 15);
        }
    }
    SauceBlock block{};
    std::memcpy(block.ID, "SAUCE", 5);
    std::memcpy(block.Version, "00", 2);
    block.FileSize = uint32_t(file.size());
    block.DataType = 5;
    block.FileType = 45;
    file += '\x1a';
    file.append(reinterpret_cast<const char*>(&block), sizeof block);
    std::ofstream(scratch / "WIDE.BIN", std::ios::binary) << file;

    char path[kBinNameRoom] = "D:WIDE.BIN";
    SAUCEDetect = 1;
    EXPECT_EQ(BIN_View(path, kBinActionBmp, sizeof path), 0);
    EXPECT_STREQ(path, "D:WIDE.BMP");
    const int32_t n = 12 - 3;  // a BIN's length leaves out its last three rows
    const std::vector<uint8_t> b = HostFile("WIDE.BMP");
    ASSERT_EQ(b.size(), 1076u + 92 * 2 * n);
    EXPECT_EQ(Le32(b, 18), 90u);
    EXPECT_EQ(Le32(b, 34), uint32_t(92 * 2 * n));
    for (int32_t r = 0; r < 2 * n; ++r) {
        const size_t row = 1076 + size_t(r) * 92;
        const int line = n - 1 - r / 2;
        EXPECT_EQ(b[row], 1 + line % 15) << "row " << r;
        EXPECT_EQ(b[row + 89], 1 + (line + 89) % 15);
        EXPECT_EQ(b[row + 90], 0);
        EXPECT_EQ(b[row + 91], 0);
    }
    ExpectSdlReadsThePicture("WIDE.BMP", n);
}

TEST_F(BmpTest, PicturesWiderThanTheScreenAreWrittenWhole) {
    Sampler(400, 6);
    BMP_Write("D:\\HUGE.BMP", 6);
    ASSERT_EQ(HostFile("HUGE.BMP").size(), 1076u + 400 * 12);
    ExpectSdlReadsThePicture("HUGE.BMP", 6);
}

TEST_F(BmpTest, NothingIsWrittenForTooManyBlendsOrNoLines) {
    NewPicture(80, 97, 4);
    for (int i = 0; i < 240; ++i) LS_Line(i / 80)[i % 80] = {0xB1, uint8_t(i)};
    BMP_Write("D:\\MANY.BMP", 4);
    EXPECT_FALSE(Exists("MANY.BMP"));
    NewPicture(80, 97, 0);
    for (int32_t n : {0, -1}) BMP_Write("D:\\EMPTY.BMP", n);
    EXPECT_FALSE(Exists("EMPTY.BMP"));
    EXPECT_EQ(Console().find("ARGH"), std::string::npos);
}

// Alt-B makes NAME.BMP from NAME.*: a picture that is itself NAME.BMP (listed as ANSI), or
// one whose bitmap name leads to it through a link, is never written over.
TEST_F(BmpTest, BitmapNeverReplacesTheFileItIsMadeFrom) {
    const std::string art = "\x1b[1;33mhello\r\nworld\r\n";
    std::ofstream(scratch / "PIC.BMP", std::ios::binary) << art;
    char path[kAnsiNameRoom] = "D:\\pic.bmp";
    EXPECT_EQ(ANSI_View(path, kAnsiActionBmp, sizeof path), 0);
    std::ofstream(scratch / "REAL.ANS", std::ios::binary) << art;
    std::filesystem::create_symlink("REAL.ANS", scratch / "LINK.BMP");
    char other[kAnsiNameRoom] = "D:\\REAL.ANS";
    ASSERT_EQ(ANSI_View(other, kAnsiActionBmp, sizeof other), 0);
    // A hard link is one file under two names: told apart by the file, not by its names.
    std::ofstream(scratch / "HARD.ANS", std::ios::binary) << art;
    std::filesystem::create_hard_link(scratch / "HARD.ANS", scratch / "HARD.BMP");
    char hard[kAnsiNameRoom] = "D:\\HARD.ANS";
    ASSERT_EQ(ANSI_View(hard, kAnsiActionBmp, sizeof hard), 0);
    EXPECT_STREQ(hard, "D:\\HARD.ANS");
    EXPECT_NE(Console().find("ARGH: D:\\HARD.BMP is the picture itself"), std::string::npos)
        << Console();
    for (const char* name : {"PIC.BMP", "REAL.ANS", "HARD.ANS"}) {
        const std::vector<uint8_t> bytes = HostFile(name);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), art) << name;
    }
    // Said as what happened, and the paths still name the pictures.
    EXPECT_NE(Console().find("ARGH: D:\\pic.BMP is the picture itself, not overwritten by its "
                             "bitmap\n"),
              std::string::npos)
        << Console();
    EXPECT_EQ(Console().find("Permission denied"), std::string::npos) << Console();
    EXPECT_STREQ(path, "D:\\pic.bmp");
}

TEST_F(BmpTest, FileThatCannotBeCreatedGivesArghAndTheSystemsText) {
    Sampler(80, 5);
    // A directory of that name.
    std::filesystem::create_directory(scratch / "TAKEN.BMP");
    BMP_Write("D:\\TAKEN.BMP", 5);
    EXPECT_NE(Console().find("ARGH: Permission denied\n"), std::string::npos) << Console();
    // A directory that does not exist.
    BMP_Write("D:\\NOSUCH\\PIC.BMP", 5);
    EXPECT_NE(Console().find("ARGH: Path not found\n"), std::string::npos) << Console();
    EXPECT_FALSE(Exists("NOSUCH"));
}

TEST_F(BmpTest, ReadOnlyDirectoryGivesArghAndNoFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
    std::filesystem::create_directory(scratch / "LOCKED");
    ::chmod((scratch / "LOCKED").c_str(), 0555);
    Sampler(80, 5);
    BMP_Write("D:\\LOCKED\\PIC.BMP", 5);
    ::chmod((scratch / "LOCKED").c_str(), 0755);
    EXPECT_FALSE(Exists("LOCKED/PIC.BMP"));
    EXPECT_NE(Console().find("ARGH: Permission denied\n"), std::string::npos) << Console();
}

// A disk that fills up part way: the file size limit stands in for it.
TEST_F(BmpTest, FileCutShortIsRemovedAndReported) {
    Sampler(80, 50);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 3000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    BMP_Write("D:\\FULL.BMP", 50);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    EXPECT_FALSE(Exists("FULL.BMP"));
    EXPECT_NE(Console().find("ARGH: No space left on device\n"), std::string::npos) << Console();
}

// A bitmap already there stays whole when its replacement cannot be written: the new one
// takes the name only once it is complete, and no scratch file is left.
TEST_F(BmpTest, FailedReplacementKeepsTheBitmapThatWasThere) {
    std::ofstream(scratch / "OLD.BMP", std::ios::binary) << "the user's own bitmap";
    Sampler(80, 50);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 3000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_FALSE(BMP_Write("D:\\OLD.BMP", 50));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    const std::vector<uint8_t> bytes = HostFile("OLD.BMP");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the user's own bitmap");
    EXPECT_STREQ(BmpFailure, "ARGH: No space left on device");
    EXPECT_FALSE(Exists("KOLBRIN.$00"));
    // Written whole, it replaces the old one.
    EXPECT_TRUE(BMP_Write("D:\\OLD.BMP", 50));
    EXPECT_EQ(HostFile("OLD.BMP").size(), 1076u + 80 * 100);
}

// In debug mode, through the headless host: the log lines with their pauses, and the percent
// box left on the screen for the caller's redraw.
int16_t g_debug_target = 0;  // 0: a file that can be made, 1: one that cannot
int DebugBmpProgram(int, char**) {
    I_ResetModules();
    VGA_ForgetPalette();
    if (I_InitMem() != 0) return 99;
    DebugMode = 1;
    NewPictureForRun();
    BMP_Write(g_debug_target == 0 ? "D:\\LOG.BMP" : "D:\\NOSUCH\\LOG.BMP", 30);
    DebugMode = 0;
    return 0;
}

class BmpDebugRun : public testing::Test {
  protected:
    std::string Run(const std::string& script_text) {
        const std::string script = dir_ / "script.txt";
        std::ofstream(script) << script_text;
        std::vector<std::string> words = {"bmp", "--display=headless", "--script=" + script,
                                          "--mount=D:" + dir_.root().string(),
                                          "--snapshot=" + (dir_ / "end.png")};
        EXPECT_EQ(RunHeadless(words, {"KOLBRIN.EXE", DebugBmpProgram}, &err_), 0) << err_;
        return Dump("end.txt");
    }
    std::string Dump(const std::string& name) const {
        std::ifstream in(dir_ / name);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    host::ScratchDir dir_;
    std::string err_;
};

TEST_F(BmpDebugRun, LogsOpeningAndTheHeaderWithPausesAndLeavesTheBox) {
    const std::string end =
        Run("wait 5\nsnapshot " + (dir_ / "one.png") + "\ntap Space\nwait 5\nsnapshot " +
            (dir_ / "two.png") + "\ntap Space\nwait 5\n");
    const std::string one = Dump("one.txt"), two = Dump("two.txt");
    EXPECT_NE(one.find("Opening D:\\LOG.BMP"), std::string::npos) << one;
    EXPECT_NE(one.find("Debug_Pause: Press a key..."), std::string::npos);
    EXPECT_EQ(one.find("Writing Header..."), std::string::npos);
    EXPECT_NE(two.find("Writing Header..."), std::string::npos) << two;
    EXPECT_NE(end.find("Percent Read"), std::string::npos) << end;
    // The gauge as last set: at 90 %, 23 of its 25 cells (30 lines set it every third).
    std::string gauge;
    for (int k = 0; k < 23; ++k) gauge += "\u2593";
    EXPECT_NE(end.find(gauge + "\u2591\u2591"), std::string::npos) << end;
    std::ifstream file(dir_ / "LOG.BMP", std::ios::binary | std::ios::ate);
    EXPECT_EQ(int(file.tellg()), 1076 + 80 * 60);
}

TEST_F(BmpDebugRun, LogsTheOpenFailureAndPauses) {
    g_debug_target = 1;
    const std::string end =
        Run("wait 5\ntap Space\nwait 5\nsnapshot " + (dir_ / "one.png") + "\ntap Space\nwait 5\n");
    g_debug_target = 0;
    const std::string one = Dump("one.txt");
    EXPECT_NE(one.find("Open Failed!"), std::string::npos) << one;
    EXPECT_NE(one.find("Debug_Pause: Press a key..."), std::string::npos);
    EXPECT_NE(err_.find("ARGH: Path not found\n"), std::string::npos) << err_;
}

}  // namespace
}  // namespace vgatest
