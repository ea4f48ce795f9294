/*
 * Checks what a snapshot leaves on disk: a PNG of the screen and, in text modes, a text file
 * beside it. The text format and the file naming are tested on plain values first. The rest write
 * into a scratch directory and read the files back, from hand-made frames and then from a whole
 * Machine, which is made current before its screen is used.
 */
#include "host/snapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "machine/machine.h"
#include "machine/vga.h"
#include "tests/host/png_reader.h"
#include "tests/host/scratch_dir.h"

namespace host {
namespace {

// The bytes are code page 437, so 0xB0 becomes a shade block and 0x01 a smiling face, while 0x00
// prints as a space. Attributes are two hex digits a cell with nothing between, six for each row
// of three.
TEST(TextDump, CharactersAsUtf8ThenABlankLineThenAttributesInHex) {
    pc::TextDump dump;
    dump.columns = 3;
    dump.rows = 2;
    dump.chars = {'A', 0x00, 0xB0, 0xDB, 0xC4, 0x01};
    dump.attrs = {0x07, 0x1F, 0xF0, 0x00, 0x4E, 0xAB};
    EXPECT_EQ(FormatTextDump(dump),
              "A \u2591\n"
              "\u2588\u2500\u263A\n"
              "\n"
              "071FF0\n"
              "004EAB\n");
}

TEST(TextDump, ShortDataReadsAsBlankCellsAndAnEmptyScreenAsNothing) {
    pc::TextDump dump;
    dump.columns = 2;
    dump.rows = 1;
    dump.chars = {'x'};
    // The second character and both attributes are missing from the data: they read as a space and
    // as 00.
    EXPECT_EQ(FormatTextDump(dump), "x \n\n0000\n");
    EXPECT_EQ(FormatTextDump(pc::TextDump{}), "");
}

// A .png ending is replaced whatever its case; another ending is kept and .txt added. A name that
// is nothing but ".png" counts as a name without an ending.
TEST(TextDump, SitsBesideTheSnapshot) {
    EXPECT_EQ(TextDumpPath("shot.png"), "shot.txt");
    EXPECT_EQ(TextDumpPath("dir/Shot.PNG"), "dir/Shot.txt");
    EXPECT_EQ(TextDumpPath("shot"), "shot.txt");
    EXPECT_EQ(TextDumpPath(".png"), ".png.txt");
    EXPECT_EQ(TextDumpPath("a.jpg"), "a.jpg.txt");
}

class SnapshotFiles : public testing::Test {
  protected:
    static std::string ReadText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        return contents.str();
    }

    ScratchDir dir_;
};

TEST_F(SnapshotFiles, PngKeepsEveryPixelAtNativeSize) {
    pc::Frame frame;
    frame.Resize(3, 2);
    // The list must hold width * height pixels, here 3 * 2 = 6, since assigning it replaces what
    // Resize made.
    frame.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF, 0x123456};
    std::string path = dir_ / "tiny.png";
    std::string error;
    ASSERT_TRUE(WritePng(frame, path, &error)) << error;
    pc::Frame back = ReadPng(path);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, frame.pixels);
}

// Missing directories are not created, and an empty frame must be refused before a file appears.
TEST_F(SnapshotFiles, UnwritablePlaceOrEmptyFrameIsAnErrorNotACrash) {
    pc::Frame frame;
    frame.Resize(2, 2);
    std::string error;
    EXPECT_FALSE(WritePng(frame, dir_ / "no/such/dir.png", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_FALSE(WritePng(pc::Frame{}, dir_ / "empty.png", &error));
    EXPECT_NE(error.find("empty"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "empty.png"));
}

TEST_F(SnapshotFiles, TextModeWritesThePictureAndTheDump) {
    pc::Machine machine;
    pc::SetCurrent(&machine);
    // Colour text memory starts at 0xB8000 with two bytes a cell, the character and then its
    // attribute, so this is a K in the top left corner.
    machine.Write8(0xB8000, 'K');
    machine.Write8(0xB8001, 0x1E);
    std::string path = dir_ / "text.png";
    std::string error;
    ASSERT_TRUE(WriteSnapshot(machine, path, &error)) << error;

    pc::Frame frame = ReadPng(path);
    // 80 columns of 9 pixels and 25 rows of 16.
    EXPECT_EQ(frame.width, 720);
    EXPECT_EQ(frame.height, 400);
    std::string dump = ReadText(dir_ / "text.txt");
    EXPECT_EQ(dump, FormatTextDump(machine.vga().DumpText()));
    EXPECT_EQ(dump.substr(0, 2), "K ");
    // The first empty line ends the characters, so the attributes start just after its two
    // newlines: 1E for the K, then 07 for the untouched cell beside it.
    size_t attributes = dump.find("\n\n") + 2;
    EXPECT_EQ(dump.substr(attributes, 4), "1E07");
    // The machine is a local, so it must stop being the current one before it is destroyed.
    pc::SetCurrent(nullptr);
}

TEST_F(SnapshotFiles, GraphicsModeWritesOnlyThePicture) {
    pc::Machine machine;
    pc::SetCurrent(&machine);
    machine.vga().SetMode(0x13);
    std::string path = dir_ / "vga.png";
    std::string error;
    ASSERT_TRUE(WriteSnapshot(machine, path, &error)) << error;
    pc::Frame frame = ReadPng(path);
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 200);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "vga.txt"));
    pc::SetCurrent(nullptr);
}

}  // namespace
}  // namespace host
