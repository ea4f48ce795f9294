/*
 * Checks the CRC at three levels: single steps against a slow bitwise version, whole files through
 * the reader, and the start-up self check that ends the program on a mismatch. A stamped file is a
 * body followed by its CRC, low byte first. The file tests write into a host directory mounted as
 * drive E of an emulated machine, and share the global FileBuffer and RD_Quiet with the code they
 * call. Console text is compared exactly in many places, backspaces included.
 */
#include "extras/crc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine/dos.h"
#include "machine/machine.h"
#include "runtime/dos.h"
#include "runtime/stdlib.h"
#include "startup/reset.h"
#include "store/memory.h"
#include "store/reader.h"

namespace fs = std::filesystem;

namespace {

// Bit by bit, as a cross-check on the table.
uint16_t SlowCrc(const std::vector<uint8_t>& bytes) {
    uint16_t crc = 0;
    for (uint8_t b : bytes) {
        crc ^= b;
        // The low bit leaves first, so the polynomial is used in its bit-reversed form, 0xA001.
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

std::vector<uint8_t> Body(size_t n) {
    std::vector<uint8_t> bytes(n);
    // The factor is odd, so any 256 bytes in a row are all different: 7, 138, 13 and so on, modulo
    // 256.
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 131 + 7);
    return bytes;
}

std::vector<uint8_t> Stamped(std::vector<uint8_t> body) {
    // The stamp comes from the slow version, so a wrong table cannot produce stamps that agree
    // with itself.
    const uint16_t crc = SlowCrc(body);
    body.push_back(uint8_t(crc));
    body.push_back(uint8_t(crc >> 8));
    return body;
}

TEST(CrcTest, CheckValueOfTheNineDigits) {
    const char digits[] = "123456789";
    // The length 9 leaves out the zero that ends the string.
    EXPECT_EQ(CRC_Block(0, reinterpret_cast<const uint8_t*>(digits), 9), 0xBB3D);
}

TEST(CrcTest, TableStepAgreesWithTheBitwiseCrc) {
    for (int start : {0x0000, 0xFFFF, 0x1234, 0xBB3D}) {
        for (int byte = 0; byte < 256; ++byte) {
            // A step mixes the byte into the low half of the CRC and then shifts out eight bits.
            // Four starting values with every byte value test the table index as well as the part
            // carried over.
            uint16_t slow = uint16_t(start ^ byte);
            for (int i = 0; i < 8; ++i) {
                slow = (slow & 1) ? uint16_t((slow >> 1) ^ 0xA001) : uint16_t(slow >> 1);
            }
            ASSERT_EQ(CRC_Step(uint16_t(start), uint8_t(byte)), slow)
                << "crc " << start << " byte " << byte;
        }
    }
}

TEST(CrcTest, StampedDataHasCrcZero) {
    const std::vector<uint8_t> file = Stamped(Body(1000));
    // The stamp cancels the CRC. With 0xBB3D, the byte 0x3D clears the low half and leaves 0x00BB,
    // and 0xBB then leaves 0. The high byte first would not do this in general.
    EXPECT_EQ(CRC_Block(0, file.data(), file.size()), 0);
}

// Gives each test its own directory, mounted as drive E, and a new machine. The mount has to be in
// the profile before the machine is built from it, and the machine must be current before the
// modules are reset.
struct CrcFileTest : ::testing::Test {
    fs::path root;
    std::unique_ptr<pc::Machine> m;
    explicit CrcFileTest(pc::Profile profile = {}) {
        // The process number and test name keep tests that run side by side out of each other's
        // files.
        root = fs::temp_directory_path() /
               ("kolbrin-crc-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        profile.mounts.push_back({'E', root.string()});
        m = std::make_unique<pc::Machine>(profile);
        pc::SetCurrent(m.get());
        I_ResetModules();
    }
    ~CrcFileTest() override {
        // Members are destroyed after this body, so the machine still exists while the modules are
        // reset.
        I_ResetModules();
        fs::remove_all(root);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete when a check opens it.
        std::ofstream(root / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The check as the browser makes it: with the block buffer that memory set-up holds.
    int16_t Check(const std::string& dos_path) {
        // The buffer is made on the first call and used again by later ones in the same test.
        if (!FileBuffer) FileBuffer = rt::far_ptr<uint8_t>(rt::farmalloc(32800)).native();
        return CRC_CheckFile(dos_path.c_str());
    }
    std::string& Console() { return m->dos().console_output; }
};

TEST_F(CrcFileTest, StampedFilePassesAndEveryChangedByteFails) {
    // Longer than one 32 KB block of the reader.
    const std::vector<uint8_t> good = Stamped(Body(40000));
    Write("GOOD.EXE", good);
    EXPECT_EQ(Check("E:\\GOOD.EXE"), 1);
    // The positions are the start, both sides of the 32768-byte block edge, the last byte of the
    // body and the two stamp bytes.
    for (size_t at : {size_t(0), size_t(1), size_t(32767), size_t(32768), size_t(39999),
                      good.size() - 2, good.size() - 1}) {
        std::vector<uint8_t> bad = good;
        bad[at] ^= 0x01;
        Write("BAD.EXE", bad);
        EXPECT_EQ(Check("E:\\BAD.EXE"), 0) << "byte " << at << " changed";
    }
}

TEST_F(CrcFileTest, SwappedStampBytesFailUnlessEqual) {
    std::vector<uint8_t> file = Stamped(Body(300));
    std::swap(file[file.size() - 1], file[file.size() - 2]);
    // Equal stamp bytes would make the swap change nothing, and the file would rightly pass.
    ASSERT_NE(file[file.size() - 1], file[file.size() - 2]);
    Write("SWAP.COM", file);
    EXPECT_EQ(Check("E:\\SWAP.COM"), 0);
}

TEST_F(CrcFileTest, ShortFiles) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int16_t passes;
    };
    // A file needs at least the two stamp bytes, so EMPTY and ONE fail. The stamp of NONZERO reads
    // 0x0100, which is not the CRC 0 of its empty body.
    const Case cases[] = {
        {"EMPTY", {}, 0},
        {"ONE", {0x00}, 0},
        {"ZEROS", {0x00, 0x00}, 1},  // an empty body has the CRC 0
        {"NONZERO", {0x00, 0x01}, 0},
        {"THREE", Stamped({0x41}), 1},
    };
    for (const Case& c : cases) {
        Write(c.name, c.bytes);
        EXPECT_EQ(Check(std::string("E:\\") + c.name), c.passes) << c.name;
    }
}

TEST_F(CrcFileTest, MissingFileFailsAndLeavesTheReaderFree) {
    EXPECT_EQ(Check("E:\\NOPE.EXE"), 0);
    // The failed open must not leave the reader quiet, and the good file after it must still pass.
    EXPECT_EQ(RD_Quiet, 0);
    Write("GOOD.EXE", Stamped(Body(50)));
    EXPECT_EQ(Check("E:\\GOOD.EXE"), 1);
}

TEST_F(CrcFileTest, QuietWhileCheckingAndFreeAfterwards) {
    Write("GOOD.EXE", Stamped(Body(5000)));
    // This is the character cell at row 11, column 27 of the text screen, both counted from 0: 160
    // bytes to a row, 2 to a cell.
    const uint8_t before = m->Read8(0xB8000 + 11 * 160 + 27 * 2);
    EXPECT_EQ(Check("E:\\GOOD.EXE"), 1);
    EXPECT_EQ(RD_Quiet, 0);
    // No "Percent Read" box was drawn over the screen.
    EXPECT_EQ(m->Read8(0xB8000 + 11 * 160 + 27 * 2), before);
    // The reader was closed: it opens again.
    ASSERT_EQ(RD_Open("E:\\GOOD.EXE"), 0);
    RD_Close();
}

TEST_F(CrcFileTest, ProgressFiguresEveryTwentiethOfTheBody) {
    struct Case {
        size_t body;
        std::string console;
    };
    std::string hundred;
    // The figure is bytes done * 100 / body + 1. With 20 bytes it comes after each one, from 1 *
    // 100 / 20 + 1 = 6 up to 101; with 100 bytes it comes after every fifth and reads the same.
    // With 19 bytes the interval is 0 and nothing is printed.
    for (int p = 6; p <= 101; p += 5) {
        char figure[16];
        std::snprintf(figure, sizeof figure, "\b\b\b\b%3d%%", p);
        hundred += figure;
    }
    // A multiple of twenty ends at 101: 6, 11, ... 101.
    const Case cases[] = {{0, ""}, {19, ""}, {20, hundred}, {100, hundred}};
    for (const Case& c : cases) {
        // Console output piles up from case to case, so it is emptied before each check.
        Console().clear();
        Write("FILE.EXE", Stamped(Body(c.body)));
        EXPECT_EQ(Check("E:\\FILE.EXE"), 1);
        EXPECT_EQ(Console(), c.console) << "body " << c.body;
    }
}

TEST_F(CrcFileTest, LastFigureOfAnUnevenBodyReads100) {
    Write("FILE.EXE", Stamped(Body(1001)));
    EXPECT_EQ(Check("E:\\FILE.EXE"), 1);
    const std::string& out = Console();
    EXPECT_EQ(out.substr(0, 8), "\b\b\b\b  5%");  // 50 bytes of 1001: 50 * 100 / 1001 + 1
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(out.substr(out.size() - 8), "\b\b\b\b100%");
    // 1001 / 20 is 50, so the twentieth and last figure comes at byte 1000: 1000 * 100 / 1001 is
    // 99, plus 1. Each figure takes 8 characters, of which 4 are backspaces.
    EXPECT_EQ(out.size(), 20u * 8u);
}

// Runs the self check inside a program of its own, since a failed check ends the program instead
// of returning. 42 therefore means that the check came back, and any other result is the status it
// ended with.
int RunSelfCheck(const char* path) {
    // The lambda captures nothing and can reach the path only through a static variable.
    static const char* g_path;
    g_path = path;
    return rt::RunProgram(
        [](int, char**) {
            I_CheckCRC(g_path);
            return 42;  // the check returned: start-up goes on
        },
        0, nullptr);
}

TEST_F(CrcFileTest, SelfCheckOfACleanFileGoesOn) {
    Write("KOLBRIN.EXE", Stamped(Body(10)));
    EXPECT_EQ(RunSelfCheck("E:\\KOLBRIN.EXE"), 42);
    // The ten-byte body is too short for figures, so only the four backspaces over the blanks
    // appear.
    EXPECT_EQ(Console(), "I_CheckCRC:     \b\b\b\bCRC Ok, file clean.\n");
    EXPECT_EQ(FileBuffer, nullptr);  // released for memory set-up
}

TEST_F(CrcFileTest, SelfCheckOfAChangedFileEndsWithStatusZero) {
    std::vector<uint8_t> file = Stamped(Body(10));
    file[3] ^= 0x80;
    Write("KOLBRIN.EXE", file);
    EXPECT_EQ(RunSelfCheck("E:\\KOLBRIN.EXE"), 0);
    EXPECT_EQ(Console(),
              "I_CheckCRC:     \b\b\b\b\nError! Kolbrin's internal CRC check revealed an error.\n"
              "This file may be infected. Reboot at once and use a virus scanner.\n");
}

TEST_F(CrcFileTest, SelfCheckOfAMissingFileFails) {
    EXPECT_EQ(RunSelfCheck("E:\\GONE.EXE"), 0);
    EXPECT_NE(Console().find("internal CRC check revealed an error"), std::string::npos);
}

TEST_F(CrcFileTest, SelfCheckWithoutMemoryForItsBuffer) {
    Write("KOLBRIN.EXE", Stamped(Body(10)));
    // Takes the far heap in blocks of 30000 bytes, then of 1024, until less than 1024 is left. The
    // 32800 bytes for the check's buffer can then no longer be had.
    while (rt::farcoreleft() >= 1024) {
        ASSERT_TRUE(rt::farmalloc(rt::farcoreleft() >= 30000 ? 30000 : 1024));
    }
    EXPECT_NE(RunSelfCheck("E:\\KOLBRIN.EXE"), 42);
    EXPECT_EQ(Console(), "I_CheckCRC:     CRC_MOD: Failed to allocate 32800 bytes.\n");
}

// The build stamps the program after every link; the self check of that file passes.
TEST_F(CrcFileTest, BuiltProgramPassesItsSelfCheck) {
    const fs::path program = fs::path(KOLBRIN_BUILD_DIR) / "kolbrin";
    if (!fs::exists(program)) GTEST_SKIP() << "kolbrin is not built";
    // The check works on a copy, because the destructor deletes everything under root.
    fs::copy_file(program, root / "kolbrin");
    fs::permissions(root / "kolbrin", fs::perms::owner_exec, fs::perm_options::add);
    EXPECT_EQ(Check("E:\\KOLBRIN.EXE"), 1);
}

}  // namespace
