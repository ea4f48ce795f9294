/*
 * Drives the VESA functions of interrupt 10h and checks the picture, memory and change tracking
 * behind them. Vesa raises a call with ES:DI at one fixed buffer; Word and Far read the
 * information block left there. Poke positions the 64 KB window and writes through it at A0000h,
 * so a VESA mode must be set first. Results are read from the returned registers, the card's
 * memory or a scanned-out frame.
 */
#include "machine/svga.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "machine/machine.h"
#include "machine/vga.h"

namespace pc {
namespace {

// AL = 4Fh says that the function exists; AH is 0 for success and 1 for failure.
constexpr uint16_t kSupported = 0x004F, kFailed = 0x014F;
constexpr uint16_t kBuffer = 0x9000;  // ES:DI for the information blocks: 9000:0000

struct SvgaTest : ::testing::Test {
    std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    // The references are bound to *machine, so machine has to be declared, and so built, before
    // them.
    Machine& m = *machine;
    Vga& vga = m.vga();
    Frame frame;

    SvgaTest() { SetCurrent(&m); }

    Registers Vesa(uint8_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        Registers r;
        r.ax = uint16_t(0x4F00 | function);
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        r.es = kBuffer;
        r.di = 0;
        m.Interrupt(0x10, r);
        return r;
    }
    uint16_t Word(uint32_t at) const { return m.mem.Word(Linear(kBuffer, 0) + at); }
    uint32_t Far(uint32_t at) const {
        uint32_t p = m.mem.Dword(Linear(kBuffer, 0) + at);
        // The pointer keeps its segment in the high word: 90000100h is 9000:0100, linear 90100h.
        return Linear(uint16_t(p >> 16), uint16_t(p));
    }
    // A byte at a linear address of the picture, through window positioning.
    void Poke(uint32_t address, uint8_t value) {
        // The upper word of the address is the granule and the lower word the place in the window:
        // 30010h is granule 3 at A0010h. The window stays there afterwards. A failed ASSERT leaves
        // Poke, not the calling test.
        ASSERT_EQ(Vesa(0x05, 0, 0, uint16_t(address >> 16)).ax, kSupported);
        m.Write8(0xA0000 + (address & 0xFFFF), value);
    }
};

TEST_F(SvgaTest, ControllerInformationNamesVesaOneMegabyteAndTheFourModes) {
    EXPECT_EQ(Vesa(0x00).ax, kSupported);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m.mem[Linear(kBuffer, 0)]), 4), "VESA");
    EXPECT_EQ(Word(4), 0x0102);
    EXPECT_EQ(Word(18), 16) << "64 KB blocks";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m.mem[Far(6)])), "Kolbrin virtual SVGA");
    const uint32_t list = Far(14);
    const uint16_t expected[] = {0x100, 0x101, 0x103, 0x105, 0xFFFF};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(m.mem.Word(list + uint32_t(i) * 2), expected[i]);
}

struct ModeCase {
    const char* name;
    uint16_t number, width, height;
    int hertz;
};

class VesaModeTest : public SvgaTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(VesaModeTest, ModeInformationDescribesAPackedWindowedMode) {
    const ModeCase& c = GetParam();
    ASSERT_EQ(Vesa(0x01, 0, c.number).ax, kSupported);
    EXPECT_EQ(Word(0) & 0x19, 0x19) << "supported, colour, graphics";
    EXPECT_EQ(m.mem[Linear(kBuffer, 2)] & 0x07, 0x07) << "window A present, read and write";
    EXPECT_EQ(Word(4), 64) << "granularity";
    EXPECT_EQ(Word(6), 64) << "window size";
    EXPECT_EQ(Word(8), 0xA000);
    // A line is as many bytes long as it is pixels wide, with no padding, which is why the tests
    // reach pixel (x, y) at y * width + x.
    EXPECT_EQ(Word(16), c.width) << "bytes a line";
    EXPECT_EQ(Word(18), c.width);
    EXPECT_EQ(Word(20), c.height);
    EXPECT_EQ(m.mem[Linear(kBuffer, 25)], 8) << "bits a pixel";
    EXPECT_EQ(m.mem[Linear(kBuffer, 27)], 4) << "packed pixel";
}

TEST_P(VesaModeTest, SettingTheModeGivesItsFrameSizeAndRefresh) {
    const ModeCase& c = GetParam();
    ASSERT_EQ(Vesa(0x02, c.number).ax, kSupported);
    EXPECT_EQ(Vesa(0x03).bx, c.number);
    vga.ScanOut(frame);
    EXPECT_EQ(frame.width, c.width);
    EXPECT_EQ(frame.height, c.height);
    EXPECT_EQ(vga.DisplayedLines(), c.height);
    // Rounds to the nearest nanosecond: at 60 Hz, (33333333 + 1) / 2 = 16666667, where plain
    // division would give 16666666.
    EXPECT_EQ(vga.FramePeriodNs(), (2'000'000'000 / c.hertz + 1) / 2);
    // The whole memory the mode shows is reachable through the window.
    const uint32_t last = uint32_t(c.width) * c.height - 1;
    Poke(last, 15);
    vga.ScanOut(frame);
    EXPECT_EQ(frame.At(c.width - 1, c.height - 1), 0xFFFFFFu);
    EXPECT_EQ(frame.At(c.width - 2, c.height - 1), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, VesaModeTest,
                         ::testing::Values(ModeCase{"M640x400", 0x100, 640, 400, 70},
                                           ModeCase{"M640x480", 0x101, 640, 480, 60},
                                           ModeCase{"M800x600", 0x103, 800, 600, 60},
                                           ModeCase{"M1024x768", 0x105, 1024, 768, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SvgaTest, UnknownModesAndWindowsFailWithoutChangingTheScreen) {
    EXPECT_EQ(Vesa(0x01, 0, 0x102).ax, kFailed) << "16-colour 800x600 is not offered";
    EXPECT_EQ(Vesa(0x02, 0x107).ax, kFailed);
    EXPECT_TRUE(vga.InTextMode());
    EXPECT_EQ(Vesa(0x05, 0, 0, 0).ax, kFailed) << "no window outside a VESA mode";
    ASSERT_EQ(Vesa(0x02, 0x101).ax, kSupported);
    EXPECT_EQ(Vesa(0x05, 0x0001, 0, 0).ax, kFailed) << "no window B";
    // The last granule is 15, since 16 * 64 KB is already the whole megabyte.
    EXPECT_EQ(Vesa(0x05, 0, 0, 16).ax, kFailed) << "past the megabyte";
    Registers r = Vesa(0x09);
    EXPECT_NE(r.al(), 0x4F) << "a function this BIOS does not offer";
}

TEST_F(SvgaTest, WindowShowsTheGranuleItIsPositionedAt) {
    ASSERT_EQ(Vesa(0x02, 0x105).ax, kSupported);
    Poke(0x00010, 1);
    Poke(0x30010, 2);
    // BH = 1 asks for the position instead of setting it; Poke left the window at granule 3.
    EXPECT_EQ(Vesa(0x05, 0x0100).dx, 3);
    EXPECT_EQ(m.Read8(0xA0010), 2);
    Vesa(0x05, 0, 0, 0);
    EXPECT_EQ(m.Read8(0xA0010), 1);
    EXPECT_EQ(vga.svga.memory[0x30010], 2);
    // Beyond the 64 KB window nothing answers.
    m.Write8(0xB8000, 7);
    EXPECT_EQ(m.Read8(0xB8000), 0xFF);
}

TEST_F(SvgaTest, BlockWritesReachTheWindowAtOnceAndNoteTheChange) {
    ASSERT_EQ(Vesa(0x02, 0x105).ax, kSupported);
    ASSERT_EQ(Vesa(0x05, 0, 0, 2).ax, kSupported);
    pc::PictureStamp shown;
    vga.ScanOut(frame, &shown);
    const uint8_t bytes[3] = {7, 8, 9};
    // The window is at granule 2, so FFFDh in it is 2FFFDh in memory.
    m.WriteSpan(0xA0000 + 0xFFFD, bytes, 0, 3);  // the window's last three bytes
    EXPECT_EQ(vga.svga.memory[0x2FFFD], 7);
    EXPECT_EQ(vga.svga.memory[0x2FFFF], 9);
    EXPECT_FALSE(vga.PictureUnchanged(shown));
    vga.ScanOut(frame, &shown);
    m.WriteSpan(0xA0000 + 0xFFFD, bytes, 0, 3);  // the same bytes again: nothing changes
    EXPECT_TRUE(vga.PictureUnchanged(shown));
    // A span running past the window drops what lies beyond it, as byte writes do.
    m.WriteSpan(0xA0000 + 0xFFFE, nullptr, 5, 4);
    // A null source means fill with the value given. Two of the four bytes fit, and 30000h, the
    // start of granule 3, stays 0.
    EXPECT_EQ(vga.svga.memory[0x2FFFE], 5);
    EXPECT_EQ(vga.svga.memory[0x2FFFF], 5);
    EXPECT_EQ(vga.svga.memory[0x30000], 0);
    EXPECT_FALSE(vga.PictureUnchanged(shown));
}

TEST_F(SvgaTest, PixelsGoThroughThePelMaskAndTheDac) {
    ASSERT_EQ(Vesa(0x02, 0x101).ax, kSupported);
    Poke(640 * 2 + 3, 200);
    // DAC parts are 6 bits wide: 63 scales to FFh and 21 to 55h.
    vga.dac[200] = {63, 21, 0};
    vga.ScanOut(frame);
    EXPECT_EQ(frame.At(3, 2), 0xFF5500u);
    vga.dac_mask = 0x0F;  // 200 & 0Fh = 8: dark grey in the default palette
    vga.ScanOut(frame);
    EXPECT_EQ(frame.At(3, 2), 0x555555u);
}

TEST_F(SvgaTest, ModeSetClearsTheMemoryUnlessAskedToKeepIt) {
    ASSERT_EQ(Vesa(0x02, 0x103).ax, kSupported);
    Poke(5, 9);
    // Bit 15 of the mode number asks for memory to be kept: 8103h is mode 103h with its picture
    // left in place.
    ASSERT_EQ(Vesa(0x02, 0x8103).ax, kSupported);
    EXPECT_EQ(vga.svga.memory[5], 9);
    ASSERT_EQ(Vesa(0x02, 0x103).ax, kSupported);
    EXPECT_EQ(vga.svga.memory[5], 0);
}

TEST_F(SvgaTest, StandardModeSetEndsTheSvgaPicture) {
    ASSERT_EQ(Vesa(0x02, 0x105).ax, kSupported);
    Registers r;
    r.ax = 0x0003;
    m.Interrupt(0x10, r);
    // A null mode is how the card says that no SVGA picture is shown; the frame is then 80 cells
    // of 9 pixels, 720 wide.
    EXPECT_EQ(vga.svga.mode, nullptr);
    vga.ScanOut(frame);
    EXPECT_EQ(frame.width, 720);
    EXPECT_EQ(Vesa(0x03).bx, 3);
    // VESA function 02h with a standard mode number sets that mode.
    ASSERT_EQ(Vesa(0x02, 0x13).ax, kSupported);
    vga.ScanOut(frame);
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 200);
}

}  // namespace
}  // namespace pc
