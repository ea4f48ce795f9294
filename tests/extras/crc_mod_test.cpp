/*
 * Checks CRC_Mod, which tests the stamp at the end of a program, reports on the console and then
 * swaps out to run it. The programs are small shell scripts with their CRC appended, so the host
 * can really run them. With CRCCheck at 0 the stamp is ignored and the program starts at once.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "../store/store_fixture.h"
#include "browser/config.h"
#include "extras/crc.h"
#include "swap/swap.h"

namespace {

namespace fs = std::filesystem;

// A host program that leaves a mark where it runs, with the stamp its body calls for.
std::string StampedProgram() {
    std::string body = "#!/bin/sh\necho ran > RAN\nexit 0\n";
    const uint16_t crc = CRC_Block(0, reinterpret_cast<const uint8_t*>(body.data()), body.size());
    // The stamp goes low byte first. The script's exit comes before it, so the shell does not run
    // these two bytes as a command.
    body += char(crc & 0xFF);
    body += char(crc >> 8);
    return body;
}

class CrcModTest : public storetest::StoreTest {
  protected:
    void SetUp() override {
        Boot();
        ASSERT_EQ(I_InitMem(), 0);
        // The tests name their programs without a drive, so they are looked up on the current one.
        machine->dos().drives().SelectDrive('D');
        machine->dos().console_output.clear();  // the memory set-up's own lines
    }
    // The swap starts the file as a host program, so it needs execute permission.
    void Program(const std::string& name, const std::string& bytes) {
        MakeFile(name, bytes);
        ::chmod((scratch / name).c_str(), 0755);
    }
};

TEST_F(CrcModTest, AStampedProgramPassesItsCheckAndRuns) {
    Program("TOOL.EXE", StampedProgram());
    EXPECT_EQ(CRC_Mod("TOOL.EXE"), kSwapOk);
    // The body is 33 bytes: a figure after every byte, the last one 33 * 100 / 33 + 1.
    const std::string console = Console();
    EXPECT_EQ(console.rfind("CRC checking     ", 0), 0u) << console;
    EXPECT_NE(console.find("\b\b\b\b101% Ok.\nSwapping Kolbrin out.\n"), std::string::npos)
        << console;
    // Only the script itself creates RAN, which shows that it ran and did so in this directory.
    EXPECT_TRUE(fs::exists(scratch / "RAN"));
}

// A twentieth of these 17 bytes is 0 in whole numbers, so there is no interval at which to print.
TEST_F(CrcModTest, ABodyUnderTwentyBytesPrintsNoFigure) {
    const std::string body = "#!/bin/sh\nexit 0\n";
    const uint16_t crc = CRC_Block(0, reinterpret_cast<const uint8_t*>(body.data()), body.size());
    Program("TINY.EXE", body + char(crc & 0xFF) + char(crc >> 8));
    EXPECT_EQ(CRC_Mod("TINY.EXE"), kSwapOk);
    EXPECT_EQ(Console(), "CRC checking      Ok.\nSwapping Kolbrin out.\n");
}

TEST_F(CrcModTest, WithTheCheckOffAProgramRunsAtOnce) {
    std::string changed = StampedProgram();
    // This spoils the stamp but not the script, so a run proves that the check was left out.
    changed[changed.size() - 1] ^= 0x55;
    Program("TOOL.EXE", changed);
    CRCCheck = 0;
    EXPECT_EQ(CRC_Mod("TOOL.EXE"), kSwapOk);
    EXPECT_EQ(Console(), "Swapping Kolbrin out.\n");
    EXPECT_TRUE(fs::exists(scratch / "RAN"));
}

TEST_F(CrcModTest, AProgramThatCannotStartGivesTheSwapResult) {
    CRCCheck = 0;
    EXPECT_EQ(CRC_Mod("GONE.EXE"), kSwapNotStarted);
}

}  // namespace
