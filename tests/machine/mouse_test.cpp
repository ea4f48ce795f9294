#include "machine/mouse.h"

#include <gtest/gtest.h>

#include "machine/machine.h"

namespace pc {
namespace {

Registers Call(Machine& m, uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
    Registers r;
    r.ax = ax;
    r.cx = cx;
    r.dx = dx;
    m.Interrupt(0x33, r);
    return r;
}

TEST(Mouse, ResetReportsButtonsAndAbsentDriverLeavesVectorEmpty) {
    Machine m;
    SetCurrent(&m);
    Registers r = Call(m, 0);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 2);
    Profile none;
    none.mouse_buttons = 0;
    Machine bare(none);
    SetCurrent(&bare);
    EXPECT_EQ(bare.Vector(0x33), 0u);
    Registers nothing = Call(bare, 0);
    EXPECT_EQ(nothing.ax, 0);  // nobody answered
}

TEST(Mouse, ShowHideCounterAndTextCells) {
    Machine m;
    SetCurrent(&m);
    Call(m, 0);
    EXPECT_FALSE(m.mouse().PointerVisible());
    Call(m, 1);
    EXPECT_TRUE(m.mouse().PointerVisible());
    // The show count is 0 here; two hides take it to -2, one show to -1, still hidden, and the
    // second show to 0.
    Call(m, 2);
    Call(m, 2);
    Call(m, 1);
    EXPECT_FALSE(m.mouse().PointerVisible());  // two hides need two shows
    Call(m, 1);
    EXPECT_TRUE(m.mouse().PointerVisible());
    m.mouse().MoveToCell(79, 24);
    Registers pos = Call(m, 3);
    // A cell is 8 units each way: 79 * 8 = 632 and 24 * 8 = 192.
    EXPECT_EQ(pos.cx, 632);
    EXPECT_EQ(pos.dx, 192);
    m.mouse().MoveToCell(100, 100);  // held inside the screen
    pos = Call(m, 3);
    EXPECT_EQ(pos.cx, 639);
    EXPECT_EQ(pos.dx, 199);
    // The -7 arrives as FFF9h and has to be read as signed to be held at 0.
    Call(m, 4, 5000, uint16_t(-7));
    pos = Call(m, 3);
    EXPECT_EQ(pos.cx, 639);
    EXPECT_EQ(pos.dx, 0);
}

TEST(Mouse, ButtonsAndPressCounts) {
    Machine m;
    SetCurrent(&m);
    Call(m, 0);
    m.mouse().MoveToCell(10, 5);
    m.mouse().SetButton(mouse_button::kLeft, true);
    EXPECT_EQ(Call(m, 3).bx, 1);
    m.mouse().SetButton(mouse_button::kLeft, false);
    m.mouse().SetButton(mouse_button::kRight, true);
    m.mouse().SetButton(mouse_button::kMiddle, true);  // two buttons only: ignored
    EXPECT_EQ(Call(m, 3).bx, 2);
    Registers r;
    r.ax = 5;
    // BX picks the left button; it comes back as the press count, with CX and DX where it was last
    // pressed: 10 * 8 and 5 * 8.
    r.bx = 0;
    m.Interrupt(0x33, r);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 80);
    EXPECT_EQ(r.dx, 40);
}

// A touchpad tap or a remote desktop's click: pressed and let go before the program asked.
TEST(Mouse, PressAndReleaseBetweenTwoQueriesShowsAsDownOnce) {
    Machine m;
    SetCurrent(&m);
    Call(m, 0);
    EXPECT_EQ(Call(m, 3).bx, 0);
    m.mouse().SetButton(mouse_button::kLeft, true);
    m.mouse().SetButton(mouse_button::kLeft, false);
    EXPECT_EQ(Call(m, 3).bx, 1);
    EXPECT_EQ(Call(m, 3).bx, 0);
    // A held button stays down as long as it is held, and no longer.
    m.mouse().SetButton(mouse_button::kRight, true);
    EXPECT_EQ(Call(m, 3).bx, 2);
    EXPECT_EQ(Call(m, 3).bx, 2);
    m.mouse().SetButton(mouse_button::kRight, false);
    EXPECT_EQ(Call(m, 3).bx, 0);
}

TEST(Mouse, FiftyLineTextHasFourHundredVirtualRows) {
    Machine m;
    SetCurrent(&m);
    Registers font;
    // Loads the 8x8 font: 50 rows of 8 lines make 400, so the last virtual row is 399.
    font.ax = 0x1112;
    m.Interrupt(0x10, font);
    Call(m, 0);
    m.mouse().MoveToFraction(1.0, 1.0);
    EXPECT_EQ(Call(m, 3).dx, 399);
}

}  // namespace
}  // namespace pc

#include "machine/vga.h"

namespace pc {
namespace {

TEST(Mouse, TextPointerInvertsTheCellUnderIt) {
    Machine m;
    SetCurrent(&m);
    Call(m, 0);
    m.Write8(0xB8000 + (5 * 80 + 10) * 2, 'A');
    m.Write8(0xB8000 + (5 * 80 + 10) * 2 + 1, 0x1E);
    m.mouse().MoveToCell(10, 5);
    TextDump hidden = m.vga().DumpText();
    EXPECT_EQ(hidden.attrs[5 * 80 + 10], 0x1E);
    Call(m, 1);
    TextDump shown = m.vga().DumpText();
    EXPECT_EQ(shown.chars[5 * 80 + 10], 'A');
    // 1Eh & 77h = 16h, and 16h ^ 77h = 61h: blue on brown.
    EXPECT_EQ(shown.attrs[5 * 80 + 10], (0x1E & 0x77) ^ 0x77);
    EXPECT_EQ(m.Read8(0xB8000 + (5 * 80 + 10) * 2 + 1), 0x1E);  // memory keeps the picture
    Frame frame;
    m.vga().ScanOut(frame);
    // Blue on yellow becomes brown behind blue: the masks swap and darken the colours.
    EXPECT_EQ(frame.At(10 * 9, 5 * 16), 0xAA5500u);
}

}  // namespace
}  // namespace pc
