// The card's change tracking: what makes a host scan the picture out again, and that a
// picture it calls unchanged really is the one a scan-out would give.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "machine/machine.h"
#include "machine/mouse.h"
#include "machine/vga.h"
#include "tests/test_names.h"

namespace pc {
namespace {

// One step taken after a stamp, and whether the card must then report a change. The flag is about
// the report, not the pixels: a case may expect true though the picture looks the same, as with a
// BIOS call that merely asks for the mode.
struct ChangeCase {
    const char* name;
    std::function<void(Machine&)> setup;   // before the picture is taken
    std::function<void(Machine&)> action;  // after it
    bool changed;
};

void Bios(Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    m.Interrupt(0x10, r);
}

void Crtc(Machine& m, uint8_t index, uint8_t value) {
    // A word write puts the low byte in the index port and the high byte in the data port after
    // it: index 0Dh with value 80 goes out as 500Dh.
    m.OutWord(VgaPort::kCrtcIndex, uint16_t(value << 8 | index));
}

void Dac(Machine& m, uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    // The index comes first, then red, green and blue; the entry is loaded with the third byte.
    m.Out(VgaPort::kDacWriteIndex, index);
    for (uint8_t v : {r, g, b}) m.Out(VgaPort::kDacData, v);
}

void Frames(Machine& m, int count) {
    for (int i = 0; i < count; ++i) m.IdleFrame();
}

// Leaves the cursor on, which the CursorPhase case depends on.
void Nothing(Machine&) {}

void HideCursor(Machine& m) {
    // CX = 2000h sets the bit that turns the text cursor off. Otherwise its phase, which turns
    // within 8 frames, could count as a change in cases about something else.
    Bios(m, 0x0100, 0, 0x2000);
}

void ShowPointer(Machine& m) {
    HideCursor(m);
    Registers r;
    r.ax = 0x0001;
    m.Interrupt(0x33, r);
}

class ChangeTest : public ::testing::TestWithParam<ChangeCase> {
  protected:
    // On the heap: a fixture a megabyte long upsets the sanitizer's type checks.
    std::unique_ptr<Machine> machine = std::make_unique<Machine>();
};

TEST_P(ChangeTest, TellsWhetherTheNextScanOutCouldDiffer) {
    Machine& m = *machine;
    SetCurrent(&m);
    m.Write8(0xB8000, 'A');
    m.Write8(0xB8001, 0x1E);
    // Setup comes before the stamp so that its own writes are not taken for the change under test.
    GetParam().setup(m);
    Frame shown, again;
    PictureStamp stamp;
    m.vga().ScanOut(shown, &stamp);
    // A stamp must hold as soon as it is taken; if not, the action's effect could not be told
    // apart.
    ASSERT_TRUE(m.vga().PictureUnchanged(stamp));
    GetParam().action(m);
    EXPECT_EQ(!m.vga().PictureUnchanged(stamp), GetParam().changed);
    // Whatever it says, "unchanged" must hold: the picture is the one already shown.
    if (m.vga().PictureUnchanged(stamp)) {
        // Checked in this direction alone: a needless report of change costs a scan-out, a missed
        // one leaves a stale picture on show.
        m.vga().ScanOut(again);
        EXPECT_EQ(again.pixels, shown.pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, ChangeTest,
    ::testing::Values(
        ChangeCase{"SameCharacterAgain", HideCursor, [](Machine& m) { m.Write8(0xB8000, 'A'); },
                   false},
        ChangeCase{"NewCharacter", HideCursor, [](Machine& m) { m.Write8(0xB8000, 'B'); }, true},
        ChangeCase{"NewAttribute", HideCursor, [](Machine& m) { m.Write8(0xB8001, 0x2E); }, true},
        ChangeCase{"ReadsOnly", HideCursor,
                   [](Machine& m) {
                       m.Read8(0xB8000);
                       m.In(VgaPort::kInputStatus1);
                   },
                   false},
        ChangeCase{"SameStartAddress", HideCursor,
                   [](Machine& m) { Crtc(m, CrtcReg::kStartAddressLow, 0); }, false},
        ChangeCase{"NewStartAddress", HideCursor,
                   [](Machine& m) { Crtc(m, CrtcReg::kStartAddressLow, 80); }, true},
        ChangeCase{"IndexOnly", HideCursor,
                   [](Machine& m) {
                       // Selecting a register writes nothing into it.
                       m.Out(VgaPort::kCrtcIndex, CrtcReg::kOffset);
                       m.Out(VgaPort::kSeqIndex, SeqReg::kMapMask);
                   },
                   false},
        ChangeCase{"SameDacEntry", HideCursor, [](Machine& m) { Dac(m, 1, 0, 0, 42); }, false},
        ChangeCase{"NewDacEntry", HideCursor, [](Machine& m) { Dac(m, 1, 0, 0, 63); }, true},
        ChangeCase{"HalfWrittenDacEntry", HideCursor,
                   [](Machine& m) {
                       // One of three colour bytes: the entry keeps its old value until the third
                       // arrives.
                       m.Out(VgaPort::kDacWriteIndex, 1);
                       m.Out(VgaPort::kDacData, 63);
                   },
                   false},
        ChangeCase{"PaletteHandedToTheProcessor", HideCursor,
                   [](Machine& m) {
                       // The status read makes the next attribute write an index. Sent without
                       // kPaletteSource, that index takes the palette from the display, so the
                       // picture changes.
                       m.In(VgaPort::kInputStatus1);
                       m.Out(VgaPort::kAttrIndex, AttrReg::kOverscan);
                   },
                   true},
        ChangeCase{"NewPaletteRegister", HideCursor,
                   [](Machine& m) {
                       m.In(VgaPort::kInputStatus1);
                       // With kPaletteSource set the display stays on; the next write to the same
                       // port is then the data for register 1, the blue of the cell's background.
                       m.Out(VgaPort::kAttrIndex, AttrReg::kPaletteSource | 1);
                       m.Out(VgaPort::kAttrIndex, 0x3F);
                   },
                   true},
        ChangeCase{"PortTheCardDoesNotTrack", HideCursor,
                   [](Machine& m) { m.Out(VgaPort::kEnable, 1); }, true},
        ChangeCase{"BiosVideoCall", HideCursor, [](Machine& m) { Bios(m, 0x0F00); }, true},
        ChangeCase{"BlinkPhaseWithNothingBlinking", HideCursor, [](Machine& m) { Frames(m, 16); },
                   false},
        ChangeCase{"CursorPhase", Nothing, [](Machine& m) { Frames(m, 8); }, true},
        ChangeCase{"PointerMoved", ShowPointer,
                   [](Machine& m) { m.mouse().MoveToFraction(0.5, 0.5); }, true},
        ChangeCase{"PointerHidden", ShowPointer,
                   [](Machine& m) {
                       Registers r;
                       r.ax = 0x0002;
                       m.Interrupt(0x33, r);
                   },
                   true},
        ChangeCase{"PlanarSpanOfWhatWasThere", [](Machine& m) { Bios(m, 0x0012); },
                   [](Machine& m) { m.WriteSpan(0xA0000, nullptr, 0, 80); }, false},
        ChangeCase{"PlanarSpanOfNewBytes", [](Machine& m) { Bios(m, 0x0012); },
                   [](Machine& m) { m.WriteSpan(0xA0000, nullptr, 0xFF, 80); }, true},
        ChangeCase{"SvgaWindowSameByte",
                   [](Machine& m) {
                       Bios(m, 0x4F02, 0x0101);
                       // Puts the 7 in place before the stamp, so that the action repeats it.
                       m.Write8(0xA0000, 7);
                   },
                   [](Machine& m) { m.Write8(0xA0000, 7); }, false},
        ChangeCase{"SvgaWindowNewByte", [](Machine& m) { Bios(m, 0x4F02, 0x0101); },
                   [](Machine& m) { m.Write8(0xA0010, 9); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A blinking cell shown: the blink phase turning is a change, and only then.
TEST(PictureStamp, BlinkingTextChangesWithItsPhaseOnly) {
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    SetCurrent(&m);
    // A visible cursor would turn its phase first and spoil the count of frames below.
    HideCursor(m);
    m.Write8(0xB8000, 'A');
    m.Write8(0xB8001, 0x9E);  // blinking yellow on blue
    Frame frame;
    PictureStamp stamp;
    m.vga().ScanOut(frame, &stamp);
    EXPECT_TRUE(stamp.blinking);
    // Runs to the last frame of the present 16-frame phase: from frame 3 that is 12 frames, to 15.
    // The next frame makes the count a multiple of 16 and turns the phase.
    Frames(m, 15 - int(m.FrameCount() % 16));
    EXPECT_TRUE(m.vga().PictureUnchanged(stamp));
    Frames(m, 1);
    EXPECT_FALSE(m.vga().PictureUnchanged(stamp));
}

}  // namespace
}  // namespace pc
