// The RIP interpreter on a machine of the test's own: numbers, curves, the level rule, what
// stops playback, and scripts that try to overrun the text and point buffers.
#include "graphics/rip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "browser/config.h"
#include "kits/bgi/graphics.h"
#include "machine/keyboard.h"
#include "machine/keys.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "runtime/bios.h"
#include "runtime/dos.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "store/line_store.h"
#include "store/memory.h"
#include "store/reader.h"
#include "tests/graphics/rip_script.h"
#include "tests/host/scratch_dir.h"

namespace {

class RipTest : public testing::Test {
  protected:
    void SetUp() override {
        pc::Profile profile;
        profile.mounts.push_back({'D', dir_.root().string()});
        machine = std::make_unique<pc::Machine>(profile);
        pc::SetCurrent(machine.get());
        I_ResetModules();
        ASSERT_EQ(I_InitMem(), 0);
    }
    void TearDown() override {
        I_ResetModules();
        pc::SetCurrent(nullptr);
    }
    void Graphics() {
        int driver = bgi::EGA, mode = bgi::EGAHI;
        bgi::initgraph(&driver, &mode, "");
        ASSERT_EQ(bgi::graphresult(), bgi::grOk);
    }
    int Pixel(int x, int y) {
        const uint32_t offset = uint32_t(y * 80 + x / 8);
        int colour = 0;
        for (int plane = 0; plane < 4; ++plane) {
            if (machine->vga().planes[size_t(plane)][offset] & (0x80 >> (x & 7)))
                colour |= 1 << plane;
        }
        return colour;
    }
    int CountNonZero() {
        int n = 0;
        for (int y = 0; y < 350; ++y) {
            for (int x = 0; x < 640; ++x) n += Pixel(x, y) != 0;
        }
        return n;
    }
    void Press(pc::Key key) {
        machine->keyboard().Press(key);
        machine->Service();
    }
    // Writes D:\PLAY.RIP and shows it; a key waits so the view ends at once.
    int16_t View(const std::string& bytes) {
        std::ofstream(dir_ / "PLAY.RIP", std::ios::binary) << bytes;
        Press(pc::Key::Space);
        return RIP_View("D:\\PLAY.RIP");
    }

    host::ScratchDir dir_;
    std::unique_ptr<pc::Machine> machine;
};

struct MegaCase {
    const char* name;
    const char* text;
    int digits;
    unsigned value;
    int used;  // bytes advanced over
};

class RipMegaNumTest : public testing::TestWithParam<MegaCase> {};

TEST_P(RipMegaNumTest, ReadsBaseThirtySixDigits) {
    const MegaCase& c = GetParam();
    RipScript = reinterpret_cast<const uint8_t*>(c.text);
    EXPECT_EQ(RIP_MegaNum(c.digits), c.value);
    EXPECT_EQ(RipScript - reinterpret_cast<const uint8_t*>(c.text), c.used);
}

INSTANTIATE_TEST_SUITE_P(Numbers, RipMegaNumTest,
                         testing::Values(MegaCase{"Zero", "00", 2, 0, 2},
                                         MegaCase{"Hundred", "2S", 2, 100, 2},
                                         MegaCase{"Largest", "ZZ", 2, 1295, 2},
                                         MegaCase{"OneDigit", "Z", 1, 35, 1},
                                         MegaCase{"FourDigitsWrap", "ZZZZ", 4, 1679615 % 65536, 4},
                                         MegaCase{"LowerCase", "2s", 2, 100, 2},
                                         MegaCase{"SplitByContinuation", "2\\\r\nS", 2, 100, 5},
                                         MegaCase{"LeadingLineEnds", "\r\n\r\n1", 1, 1, 5},
                                         MegaCase{"StopsAtTheEnd", "2", 2, 72, 1},
                                         MegaCase{"OtherBytesCountZero", "-1", 2, 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RipTest, BezierFollowsTheCubicAndEndsOnItsLastPoint) {
    Graphics();
    RIP_Bezier({0, 0}, {10, 0}, {20, 0}, {30, 0}, 3);
    for (int x = 0; x <= 30; ++x) EXPECT_EQ(Pixel(x, 0), 15) << x;
    EXPECT_EQ(CountNonZero(), 31);
    bgi::cleardevice();
    RIP_Bezier({100, 100}, {200, 100}, {200, 200}, {300, 200}, 0);
    EXPECT_EQ(CountNonZero(), 0);
    // A real curve: each forward-difference vertex lies on the curve to within a pixel.
    RIP_Bezier({100, 300}, {150, 100}, {250, 100}, {300, 300}, 10);
    EXPECT_EQ(Pixel(100, 300), 15);
    EXPECT_EQ(Pixel(300, 300), 15);
    for (int i = 1; i < 10; ++i) {
        const double t = i / 10.0, u = 1 - t;
        const double x =
            u * u * u * 100 + 3 * u * u * t * 150 + 3 * u * t * t * 250 + t * t * t * 300;
        const double y =
            u * u * u * 300 + 3 * u * u * t * 100 + 3 * u * t * t * 100 + t * t * t * 300;
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) near = near || Pixel(int(x) + dx, int(y) + dy) == 15;
        }
        EXPECT_TRUE(near) << i;
    }
}

TEST_F(RipTest, EscOrEnterWaitingStopsPlaybackAndStaysInTheBuffer) {
    Graphics();
    for (pc::Key key : {pc::Key::Esc, pc::Key::Enter}) {
        Press(key);
        EXPECT_EQ(RIP_Interpret("|c0F|X0A0A"), 1);
        EXPECT_EQ(Pixel(10, 10), 0);
        EXPECT_NE(rt::far_ptr<uint16_t>(0x40, 0x1A)[0], rt::far_ptr<uint16_t>(0x40, 0x1C)[0]);
        machine->keyboard().ReleaseAll();
        machine->Service();
        while (rt::bioskey(1) != 0) rt::bioskey(0);
    }
    // Another key goes on.
    Press(pc::Key::Space);
    EXPECT_EQ(RIP_Interpret("|c0F|X0A0A"), 0);
    EXPECT_EQ(Pixel(10, 10), 15);
}

TEST_F(RipTest, LevelDigitsMatterOnlyForCopyAndPaste) {
    Graphics();
    // Thirty level digits, then the letter: still a bar. More than thirty: the 31st digit is
    // taken as the letter ("1" is no command) and what follows is plain text.
    EXPECT_EQ(RIP_Interpret(("|" + std::string(30, '2') + "B00000101").c_str()), 0);
    EXPECT_EQ(Pixel(1, 1), 15);
    EXPECT_EQ(RIP_Interpret(("|" + std::string(31, '2') + "B0A0A0B0B").c_str()), 0);
    EXPECT_EQ(Pixel(10, 10), 0);
    // A level-1 paste with nothing copied is the polygon command.
    EXPECT_EQ(RIP_Interpret("|1P020064006E"), 0);
    EXPECT_EQ(Pixel(0, 220), 15);
    // The clipboard lives for one chunk only: a paste in the next chunk is a polygon.
    EXPECT_EQ(RIP_Interpret("|1C000001010"), 0);
    EXPECT_EQ(RIP_Interpret("|1P023200320A"), 0);
    EXPECT_EQ(Pixel(110, 0), 15);
    EXPECT_EQ(Pixel(110, 10), 15);
}

TEST_F(RipTest, ClipboardMemoryThatCannotBeHadCopiesNothing) {
    Graphics();
    // Take the whole far heap, so the copy of the full screen finds no room.
    rt::far_void rest = rt::farmalloc(rt::farcoreleft());
    ASSERT_TRUE(rest);
    EXPECT_EQ(RIP_Interpret("|S010C|B00000909|1C0000HR9P0|1P021E0A1E14"), 0);
    EXPECT_EQ(Pixel(50, 20), 15);  // the paste is the polygon command
    int red = 0;
    for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) red += Pixel(x, y) == 12;
    }
    EXPECT_EQ(red, 100);  // the bar, and nothing pasted
    rt::farfree(rest);
}

TEST_F(RipTest, LongTextsAndHugePointCountsStayInsideTheBuffers) {
    Graphics();
    // 1,000 characters of text, then a pixel: the text is cut, the next command still runs.
    const std::string text(1000, 'W');
    EXPECT_EQ(RIP_Interpret(("|c0E|@0000" + text + "|X0A1E").c_str()), 0);
    EXPECT_EQ(Pixel(10, 50), 14);
    EXPECT_EQ(RIP_Interpret(("|T" + text + "\\\r\n" + text + "|X0B1E").c_str()), 0);
    EXPECT_EQ(Pixel(11, 50), 14);
    // 200 points for a filled polygon and an outline, 1,295 announced with few given, and
    // a text whose backslash is the chunk's last byte.
    std::string points;
    for (int i = 0; i < 200; ++i) points += i % 2 ? "0A0A" : "1414";
    EXPECT_EQ(RIP_Interpret(("|p5K" + points + "|P5K" + points + "|X0C1E").c_str()), 0);
    EXPECT_EQ(Pixel(12, 50), 14);
    EXPECT_EQ(RIP_Interpret("|pZZ0000"), 0);
    EXPECT_EQ(RIP_Interpret("|PZZ0000"), 0);
    EXPECT_EQ(RIP_Interpret("|lZZ000014"), 0);
    EXPECT_EQ(RIP_Interpret("|@0000AB\\"), 0);
    EXPECT_EQ(RIP_Interpret("|Z00"), 0);
    EXPECT_EQ(RIP_Interpret("|1"), 0);
    EXPECT_EQ(RIP_Interpret("|"), 0);
}

TEST_F(RipTest, ViewDrawsEveryChunkAndEndsOnChunksWithNowhereToCut) {
    // 5,000 bytes without a "|", then a pixel; and a chunk whose only "|" is its first byte.
    std::string script = std::string(5000, 'x') + "|c0F|X0A0A";
    EXPECT_EQ(View(script), 0);
    EXPECT_EQ(machine->vga().bios_mode, 3);  // back to text
    std::string lone = "|@0000" + std::string(2100, 'A') + "|c0F|X0B0B";
    EXPECT_EQ(View(lone), 0);
}

TEST_F(RipTest, ViewEmptiesTheLineStoresPageWindow) {
    LS_SelectPage(0);
    std::memset(LS_Page(), 0xAA, 4096);
    EXPECT_EQ(View("|c0F|L00002S2S"), 0);
    LS_SelectPage(0);
    const uint8_t* page = LS_Page();
    int nonzero = 0;
    for (int i = 0; i < 4096; ++i) nonzero += page[i] != 0;
    EXPECT_EQ(nonzero, 0);
}

// The host process's resident memory in KB.
long ResidentKb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST_F(RipTest, TenMegabyteScriptIsShownWithConstantMemory) {
    // Blocks of art between runs of interactive commands the viewer passes over (mouse
    // regions, buttons), written out piece by piece; the last command marks the end.
    {
        std::ofstream out(dir_ / "BIG.RIP", std::ios::binary);
        riptest::ArtScript art;
        const std::string skipped =
            "|1M00000000HR9P0000000000|1U0000HR9P00000000000000000000\\\r\n";
        size_t written = 0;
        while (written < 10u * 1024 * 1024) {
            std::string block = art.Make(256);
            while (block.size() < 4096) block += skipped;
            out << block;
            written += block.size();
        }
        out << "|c08|X0A0A";
    }
    const unsigned long heap = rt::farcoreleft();
    const long before = ResidentKb();
    Press(pc::Key::Space);
    ASSERT_EQ(RIP_View("D:\\BIG.RIP"), 0);
    EXPECT_EQ(rt::farcoreleft(), heap);
#ifndef __SANITIZE_ADDRESS__  // its quarantine keeps freed host blocks resident
    EXPECT_LT(ResidentKb() - before, 2048);
#else
    (void)before;
#endif
    // The view ended in text mode, which leaves plane 3 alone: the script's last pixel, in
    // colour 8, is there.
    EXPECT_TRUE(machine->vga().planes[3][10 * 80 + 1] & 0x20);
}

TEST_F(RipTest, ViewFailsWithoutTheFileOrTheScriptBuffer) {
    EXPECT_EQ(RIP_View("D:\\MISSING.RIP"), -1);
    std::ofstream(dir_ / "PLAY.RIP") << "|c0F";
    RipBuffer = nullptr;
    EXPECT_EQ(RIP_View("D:\\PLAY.RIP"), -1);
    EXPECT_EQ(machine->vga().bios_mode, 3);
}

}  // namespace
