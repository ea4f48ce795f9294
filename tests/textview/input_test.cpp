#include "textview/input.h"

#include <gtest/gtest.h>

#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/mouse.h"
#include "runtime/stdlib.h"

namespace {

struct InputTest : ::testing::Test {
    pc::Machine m;
    InputTest() {
        pc::SetCurrent(&m);
        rt::ResetRuntime();
        MOUSE_Detect();
    }
    ~InputTest() override { KEY_RemoveStateMap(); }
    void Tap(pc::Key key) {
        m.keyboard().Press(key);
        m.Service();
        m.keyboard().Release(key);
        m.Service();
    }
};

TEST_F(InputTest, DetectMovesTheMouseToColumn40Row22) {
    EXPECT_EQ(MousePresent, 1);
    EXPECT_EQ(MouseButtonCount, 2);
    MOUSE_Poll();
    EXPECT_EQ(MouseColumn, 40);
    EXPECT_EQ(MouseRow, 22);
}

TEST_F(InputTest, WaitReturnsKeysAndClicks) {
    Tap(pc::Key::Enter);
    EXPECT_EQ(IN_WaitInput(), 0x1C0D);
    m.mouse().MoveToCell(20, 3);
    m.mouse().SetButton(pc::mouse_button::kRight, true);
    // Released a little later: the wait returns once every button is up.
    uint64_t start = m.FrameCount();
    m.mouse().SetButton(pc::mouse_button::kRight, false);
    m.mouse().SetButton(pc::mouse_button::kRight, true);
    EXPECT_EQ(IN_InputPending(), 1);
    m.mouse().SetButton(pc::mouse_button::kRight, false);
    EXPECT_EQ(IN_InputPending(), 0);
    m.mouse().SetButton(pc::mouse_button::kLeft, true);
    m.mouse().MoveToCell(5, 10);
    int64_t before = m.Now();
    EXPECT_EQ(IN_WaitInput(), kLeftClick);  // over column 5: returns while still held
    EXPECT_GE(m.Now() - before, 100'000'000);
    EXPECT_EQ(IN_WaitInput(), kLeftClick);  // and again
    m.mouse().SetButton(pc::mouse_button::kLeft, false);
    EXPECT_GE(m.FrameCount(), start);
}

TEST_F(InputTest, WithoutMouseThePositionStaysAtZero) {
    pc::Profile none;
    none.mouse_buttons = 0;
    pc::Machine bare(none);
    pc::SetCurrent(&bare);
    MOUSE_Detect();
    EXPECT_EQ(MousePresent, 0);
    MOUSE_Show();
    MOUSE_Poll();
    EXPECT_EQ(MouseColumn, 0);
    EXPECT_EQ(MouseRow, 0);
    pc::SetCurrent(&m);
}

TEST_F(InputTest, StateMapSeesKeysTheBiosNeverGets) {
    for (auto& flag : KeyDown) flag = 0;
    KEY_InstallStateMap();
    m.keyboard().Press(pc::Key::Down);
    m.Service();
    EXPECT_EQ(KeyDown[0x50 + 128], 1);  // the grey Down, behind E0h
    EXPECT_EQ(KeysHeld, 1);
    m.keyboard().Press(pc::Key::KpPlus);
    m.Service();
    EXPECT_EQ(KeyDown[0x4E], 1);
    m.keyboard().Release(pc::Key::Down);
    m.keyboard().Release(pc::Key::KpPlus);
    m.Service();
    EXPECT_EQ(KeyDown[0x50 + 128], 0);
    EXPECT_EQ(KeysHeld, 0);
    KEY_RemoveStateMap();
    Tap(pc::Key::A);
    EXPECT_EQ(IN_WaitInput(), 0x1E61);  // only the key typed after removal
    IN_FlushKeys();
    EXPECT_EQ(IN_InputPending(), 0);
}

}  // namespace
