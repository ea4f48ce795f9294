/*
 * Reads scratch files through RD_Open, RD_GetByte and RD_Close, and checks the bytes, the end flag
 * and the progress box on screen. The fixture sets up memory before a test opens a file, because
 * the reader needs the file buffer, and closes the reader before the modules are reset. ReadAll
 * carries the main rule: RD_AtEnd turns 1 with the last byte, not with the failed read after it.
 * The gauge tests count filled cells in video memory to see when progress is shown.
 */
#include "store/reader.h"

#include <gtest/gtest.h>

#include <string>

#include "store/memory.h"
#include "store_fixture.h"

namespace storetest {
namespace {

std::string Bytes(size_t count) {
    std::string s(count, '\0');
    // The i / 251 term keeps blocks from looking alike: i * 7 alone repeats every 256 bytes, so
    // byte 32768 would equal byte 0, but with the term they are 130 and 0. A block read twice or
    // skipped is therefore noticed.
    for (size_t i = 0; i < count; ++i) s[i] = char((i * 7 + i / 251) & 0xFF);
    return s;
}

class ReaderTest : public StoreTest {
  protected:
    void SetUp() override {
        Boot();
        ASSERT_EQ(I_InitMem(), 0);
    }
    void TearDown() override {
        // Runs after tests that have already closed the file too, so a second RD_Close must do no
        // harm.
        RD_Close();
        StoreTest::TearDown();
    }
    // Reads every byte, checking each against `expected` and that RD_AtEnd comes exactly with
    // the last one.
    void ReadAll(const std::string& expected) {
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(RD_AtEnd, 0) << "at byte " << i;
            ASSERT_EQ(RD_GetByte(), uint8_t(expected[i])) << "at byte " << i;
        }
        EXPECT_EQ(RD_AtEnd, 1);
        EXPECT_EQ(RD_GetByte(), kReaderNoByte);
    }
    // How many gauge cells of the box are filled.
    int GaugeCells() {
        int filled = 0;
        for (int c = 27; c <= 51; ++c) filled += Char(11, c) == 0xB2;
        return filled;
    }
};

TEST_F(ReaderTest, EmptyFileIsAtEndAsSoonAsItOpens) {
    ASSERT_EQ(RD_Open(MakeFile("EMPTY.ANS", "").c_str()), 0);
    EXPECT_EQ(RD_AtEnd, 1);
    EXPECT_EQ(RD_GetByte(), kReaderNoByte);
}

TEST_F(ReaderTest, FilesAroundTheBlockSizeEndWithTheirLastByte) {
    // The sizes lie just below, at and just above one block of 32768 bytes, then at two full
    // blocks, then at three blocks and 1696 bytes. Each pass must close its file, since a second
    // open would be refused.
    for (size_t size :
         {size_t(1), size_t(32767), size_t(32768), size_t(32769), size_t(65536), size_t(100000)}) {
        SCOPED_TRACE(size);
        const std::string data = Bytes(size);
        ASSERT_EQ(RD_Open(MakeFile("DATA.BIN", data).c_str()), 0);
        ReadAll(data);
        RD_Close();
    }
}

TEST_F(ReaderTest, ReadsBinaryBytesUntranslated) {
    // Text mode would drop the carriage return before the line feed and could stop at 0x1A, the
    // DOS end-of-file mark. The zero byte is added separately because a C string literal would end
    // there.
    const std::string data = std::string("a\r\nb\x1A") + '\0' + "\xFF\r";
    ASSERT_EQ(RD_Open(MakeFile("CTRL.ANS", data).c_str()), 0);
    ReadAll(data);
}

TEST_F(ReaderTest, OnlyOneFileIsOpenAtATime) {
    const std::string path = MakeFile("ONE.ANS", "xyz");
    ASSERT_EQ(RD_Open(path.c_str()), 0);
    EXPECT_EQ(RD_GetByte(), 'x');
    EXPECT_EQ(RD_Open(path.c_str()), -1);
    // The first file reads on as if nothing had happened.
    EXPECT_EQ(RD_GetByte(), 'y');
    RD_Close();
    ASSERT_EQ(RD_Open(path.c_str()), 0);
    EXPECT_EQ(RD_GetByte(), 'x');
}

TEST_F(ReaderTest, RefusedOpensReportMinusOne) {
    EXPECT_EQ(RD_Open("D:\\MISSING.ANS"), -1);
    EXPECT_EQ(RD_Open("Q:\\NODRIVE.ANS"), -1);
    EXPECT_EQ(RD_Open(nullptr), -1);
    EXPECT_EQ(RD_GetByte(), kReaderNoByte);
    // Set by hand so that the failing open below can be seen to clear it.
    RD_AtEnd = 1;
    EXPECT_EQ(RD_Open("D:\\MISSING.ANS"), -1);
    EXPECT_EQ(RD_AtEnd, 0);  // cleared before anything else
}

TEST_F(ReaderTest, NoFileBufferNoReading) {
    // The file exists before the buffer is released, so only the missing buffer can cause the
    // refusal.
    const std::string path = MakeFile("LATE.ANS", "abc");
    I_DeInit();
    EXPECT_EQ(RD_Open(path.c_str()), -1);
}

TEST_F(ReaderTest, OpeningDrawsTheBoxAndReadingMovesTheGauge) {
    const std::string data = Bytes(25600);  // 256 bytes are exactly 1 %
    ASSERT_EQ(RD_Open(MakeFile("GAUGE.ANS", data).c_str()), 0);
    EXPECT_EQ(Char(12, 34), 'P');
    EXPECT_EQ(GaugeCells(), 0);
    // After 255 bytes the reader is still at 0 %. Setting the gauge to 0 would fill one cell, so
    // no filled cell means the gauge has not been set yet.
    for (int i = 0; i < 255; ++i) RD_GetByte();
    EXPECT_EQ(GaugeCells(), 0);
    RD_GetByte();  // 256 bytes: 1 %, which shows as one cell
    EXPECT_EQ(GaugeCells(), 1);
    // 256 + 256 * 49 = 12800 bytes, half of 25600.
    for (int i = 0; i < 256 * 49; ++i) RD_GetByte();  // 50 %
    EXPECT_EQ(GaugeCells(), 13);
    while (!RD_AtEnd) RD_GetByte();
    EXPECT_EQ(GaugeCells(), 25);
}

TEST_F(ReaderTest, ClosingShowsTheGaugeFull) {
    ASSERT_EQ(RD_Open(MakeFile("SHORT.ANS", Bytes(100000)).c_str()), 0);
    RD_GetByte();
    EXPECT_EQ(GaugeCells(), 0);
    RD_Close();
    EXPECT_EQ(GaugeCells(), 25);
}

TEST_F(ReaderTest, QuietReadingDrawsNothing) {
    std::vector<uint8_t> screen;
    for (uint32_t i = 0; i < 4000; ++i) screen.push_back(machine->Read8(kText + i));
    RD_Quiet = 1;
    const std::string data = Bytes(40000);
    ASSERT_EQ(RD_Open(MakeFile("ANIM.ANS", data).c_str()), 0);
    ReadAll(data);
    RD_Close();
    for (uint32_t i = 0; i < 4000; ++i) ASSERT_EQ(machine->Read8(kText + i), screen[i]) << i;
}

}  // namespace
}  // namespace storetest
