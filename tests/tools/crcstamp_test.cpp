/*
 * Runs the built crcstamp tool through the shell and judges it by its exit status and the bytes it
 * leaves in the file. The fixture gives each test its own scratch directory and the helpers to
 * write, stamp and read back files there; expected stamps come from CRC_Block or from fixed bytes.
 * The repeat and check tests rest on one property: the CRC run over a body and its own stamp, low
 * byte first, comes to 0.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "extras/crc.h"

namespace fs = std::filesystem;

namespace {

struct CrcStampTest : ::testing::Test {
    fs::path root;
    fs::path tool = fs::path(KOLBRIN_BUILD_DIR) / "crcstamp";
    CrcStampTest() {
        // The process id and the test name keep tests that run at the same time out of each
        // other's directories.
        root = fs::temp_directory_path() /
               ("kolbrin-crcstamp-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run leaves its directory behind, and process ids come round again, so old
        // contents are cleared first.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~CrcStampTest() override { fs::remove_all(root); }
    // A fatal failure here keeps the test body from running without the tool.
    void SetUp() override { ASSERT_TRUE(fs::exists(tool)) << "build the crcstamp target"; }

    fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        // The temporary stream is closed at the end of this statement, so the bytes are written
        // out before the tool opens the file. An existing file of that name is replaced.
        std::ofstream(root / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return root / name;
    }
    std::vector<uint8_t> Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The tool's exit status.
    int Run(const std::string& arguments) {
        const std::string command = "'" + tool.string() + "' " + arguments + " 2>/dev/null";
        const int status = std::system(command.c_str());
        // -1 matches none of the statuses the tests expect (0, 1 and 2), so a shell that did not
        // exit normally fails them.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }
};

std::vector<uint8_t> Body(size_t n) {
    std::vector<uint8_t> bytes(n);
    // The bytes run 3, 10, 17 and so on, repeating only after 256 because 7 is odd, so a lost or
    // shifted byte shows up.
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 7 + 3);
    return bytes;
}

TEST_F(CrcStampTest, AppendsTheCrcLowByteFirst) {
    const std::vector<uint8_t> body = Body(100000);
    const fs::path file = Write("PROG.EXE", body);
    ASSERT_EQ(Run(Quote(file)), 0);
    const std::vector<uint8_t> stamped = Read(file);
    ASSERT_EQ(stamped.size(), body.size() + 2);
    EXPECT_TRUE(std::equal(body.begin(), body.end(), stamped.begin()));
    const uint16_t crc = CRC_Block(0, body.data(), body.size());
    EXPECT_EQ(stamped[body.size()], uint8_t(crc));
    EXPECT_EQ(stamped[body.size() + 1], uint8_t(crc >> 8));
}

TEST_F(CrcStampTest, TheNineDigitsGetTheCheckValue) {
    const std::string digits = "123456789";
    const fs::path file = Write("DIGITS", {digits.begin(), digits.end()});
    ASSERT_EQ(Run(Quote(file)), 0);
    const std::vector<uint8_t> stamped = Read(file);
    ASSERT_EQ(stamped.size(), 11u);
    // The CRC of the digits is 0xBB3D, stored as 3D BB.
    EXPECT_EQ(stamped[9], 0x3D);
    EXPECT_EQ(stamped[10], 0xBB);
}

TEST_F(CrcStampTest, StampingAgainChangesNothing) {
    const fs::path file = Write("PROG.EXE", Body(5000));
    ASSERT_EQ(Run(Quote(file)), 0);
    const std::vector<uint8_t> once = Read(file);
    ASSERT_EQ(Run(Quote(file)), 0);
    ASSERT_EQ(Run(Quote(file)), 0);
    EXPECT_EQ(Read(file), once);
}

TEST_F(CrcStampTest, ChangedStampedFileIsStampedAfresh) {
    const fs::path file = Write("PROG.EXE", Body(5000));
    ASSERT_EQ(Run(Quote(file)), 0);
    std::vector<uint8_t> changed = Read(file);
    // Only the body changes, so the old stamp no longer brings the CRC to 0.
    changed[10] ^= 0xFF;
    Write("PROG.EXE", changed);
    ASSERT_EQ(Run("--check " + Quote(file)), 1);
    ASSERT_EQ(Run(Quote(file)), 0);
    const std::vector<uint8_t> restamped = Read(file);
    // The stale stamp stays as part of the body: 5002 bytes become 5004.
    EXPECT_EQ(restamped.size(), changed.size() + 2);
    EXPECT_EQ(CRC_Block(0, restamped.data(), restamped.size()), 0);
}

TEST_F(CrcStampTest, CheckOnlyReportsAndWritesNothing) {
    const std::vector<uint8_t> body = Body(64);
    const fs::path file = Write("PROG.EXE", body);
    EXPECT_EQ(Run("--check " + Quote(file)), 1);
    // Compared before the real stamping below, so a check that wrote would be caught.
    EXPECT_EQ(Read(file), body);
    ASSERT_EQ(Run(Quote(file)), 0);
    EXPECT_EQ(Run("--check " + Quote(file)), 0);
}

TEST_F(CrcStampTest, ShortFiles) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> after;
    };
    // For the single byte 0x01 the CRC is 0xC0C1, hence C1 C0 after it.
    const Case cases[] = {
        {"EMPTY", {}, {0x00, 0x00}},  // an empty body has the CRC 0
        {"ONE", {0x01}, {0x01, 0xC1, 0xC0}},
        {"ZEROS", {0x00, 0x00}, {0x00, 0x00}},  // already the stamp of an empty body
    };
    for (const Case& c : cases) {
        const fs::path file = Write(c.name, c.bytes);
        ASSERT_EQ(Run(Quote(file)), 0) << c.name;
        EXPECT_EQ(Read(file), c.after) << c.name;
    }
}

TEST_F(CrcStampTest, ErrorsAndUsage) {
    // Status 2 stands apart from 1, which a readable but unstamped file gives.
    EXPECT_EQ(Run(Quote(root / "missing")), 2);
    EXPECT_EQ(Run(""), 2);
    EXPECT_EQ(Run(Quote(root)), 2);  // a directory is no file
}

TEST_F(CrcStampTest, EveryFileNamedIsStamped) {
    const fs::path a = Write("A.EXE", Body(10)), b = Write("B.EXE", Body(20));
    ASSERT_EQ(Run(Quote(a) + " " + Quote(b)), 0);
    EXPECT_EQ(Run("--check " + Quote(a) + " " + Quote(b)), 0);
}

TEST_F(CrcStampTest, TheBuiltProgramIsStamped) {
    const fs::path program = fs::path(KOLBRIN_BUILD_DIR) / "kolbrin";
    if (!fs::exists(program)) GTEST_SKIP() << "kolbrin is not built";
    EXPECT_EQ(Run("--check " + Quote(program)), 0);
}

}  // namespace
