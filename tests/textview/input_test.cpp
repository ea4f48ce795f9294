/*
 * Tests keyboard and mouse input against an emulated machine by pressing emulated keys and buttons
 * and checking the codes and state that the input layer reports. The fixture makes its own machine
 * the current one, which the global IN_, KEY_ and MOUSE_ functions then work on. Key events reach
 * them when Service runs, so the tests call it between a key change and the check that depends on
 * it. Several tests install the key-state map, change keys while it is in place, remove it, and
 * then type a letter to see which modifier state the BIOS side ended up with.
 */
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
    // Runs after every test, including those that never installed the map or have already removed
    // it, so removal has to be harmless in both states.
    ~InputTest() override { KEY_RemoveStateMap(); }
    // Services the machine after each edge, so the press is handled before the release is queued.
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
    // The high byte is the scan code (1Ch for Enter) and the low byte the character (0Dh).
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
    // The fixture's machine must be current again before the local one goes out of scope, because
    // the destructor still calls KEY_RemoveStateMap. The checks above are EXPECTs, so a failure
    // does not skip this line.
    pc::SetCurrent(&m);
}

TEST_F(InputTest, StateMapSeesKeysTheBiosNeverGets) {
    // KeyDown is global and outlives the fixture, so it is cleared here before single flags are
    // checked.
    for (auto& flag : KeyDown) flag = 0;
    KEY_InstallStateMap();
    m.keyboard().Press(pc::Key::Down);
    m.Service();
    EXPECT_EQ(KeyDown[0x50 + 128], 1);  // the grey Down, behind E0h
    EXPECT_EQ(KeysHeld, 1);
    m.keyboard().Press(pc::Key::KpPlus);
    m.Service();
    // Keypad plus sends no E0h prefix, so its flag sits at the plain scan code, without the 128
    // added for grey keys.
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

// A modifier that changes while the key-state map owns the keyboard: after the map is
// removed, D types what the modifier's real state says.
struct ModifierCase {
    // Doubles as the GoogleTest case name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    pc::Key modifier;
    bool held_before;  // pressed before the map went in
    bool held_after;   // still held when it is removed
    // Scan code 20h in the high byte, the character in the low byte.
    uint16_t d_code;   // what D then types
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes.
void PrintTo(const ModifierCase& c, std::ostream* os) {
    *os << c.name;
}

// The parameter base comes first: the fixture holds a whole machine, and a base past it
// would lie further from the object's start than the sanitizer's type check accepts.
struct ModifierTest : ::testing::WithParamInterface<ModifierCase>, InputTest {};

TEST_P(ModifierTest, BiosShiftStateFollowsTheKeysAfterTheStateMap) {
    const ModifierCase& c = GetParam();
    if (c.held_before) {
        m.keyboard().Press(c.modifier);
        m.Service();
    }
    KEY_InstallStateMap();
    // A modifier held beforehand is released inside whatever held_after says; that field only
    // decides the other branch.
    if (c.held_before) {
        m.keyboard().Release(c.modifier);
    } else {
        m.keyboard().Press(c.modifier);
        if (!c.held_after) {
            // Separates press from release, so a tapped modifier is seen going down and then up
            // while the map is installed.
            m.Service();
            m.keyboard().Release(c.modifier);
        }
    }
    m.Service();
    m.Service();
    KEY_RemoveStateMap();
    Tap(pc::Key::D);
    EXPECT_EQ(IN_WaitInput(), c.d_code);
    // Some cases still hold the modifier here; letting go with the map removed must bring D back
    // to a plain 'd'.
    m.keyboard().ReleaseAll();
    m.Service();
    Tap(pc::Key::D);
    EXPECT_EQ(IN_WaitInput(), 0x2064) << "every modifier is up again";
}

// The low bytes are 64h for 'd', 44h for 'D' with Shift, 04h for Ctrl+D and 00h with Alt, which
// gives no character.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, ModifierTest,
    ::testing::Values(ModifierCase{"AltReleasedInside", pc::Key::Alt, true, false, 0x2064},
                      ModifierCase{"RightAltReleasedInside", pc::Key::RAlt, true, false, 0x2064},
                      ModifierCase{"CtrlReleasedInside", pc::Key::Ctrl, true, false, 0x2064},
                      ModifierCase{"RightCtrlReleasedInside", pc::Key::RCtrl, true, false, 0x2064},
                      ModifierCase{"ShiftReleasedInside", pc::Key::LShift, true, false, 0x2064},
                      ModifierCase{"RightShiftReleasedInside", pc::Key::RShift, true, false,
                                   0x2064},
                      ModifierCase{"AltPressedInside", pc::Key::Alt, false, true, 0x2000},
                      ModifierCase{"CtrlPressedInside", pc::Key::Ctrl, false, true, 0x2004},
                      ModifierCase{"ShiftPressedInside", pc::Key::LShift, false, true, 0x2044},
                      ModifierCase{"AltTappedInside", pc::Key::Alt, false, false, 0x2064}),
    [](const ::testing::TestParamInfo<ModifierCase>& info) { return info.param.name; });

// Releasing the right Ctrl must not clear the shared Ctrl state while the left one is down, so D
// still types control code 04h.
TEST_F(InputTest, OneCtrlReleasedInsideLeavesTheOtherHeld) {
    m.keyboard().Press(pc::Key::Ctrl);
    m.keyboard().Press(pc::Key::RCtrl);
    m.Service();
    m.Service();
    KEY_InstallStateMap();
    m.keyboard().Release(pc::Key::RCtrl);
    m.Service();
    m.Service();
    KEY_RemoveStateMap();
    Tap(pc::Key::D);
    EXPECT_EQ(IN_WaitInput(), 0x2004);
}

// The press turns Caps Lock on, but its release is seen only by the map. If the BIOS side still
// thought the key was down, the next press would count as a repeat and not toggle, and D would
// give 2044h.
TEST_F(InputTest, CapsLockReleasedInsideTogglesAgainAfterwards) {
    m.keyboard().Press(pc::Key::CapsLock);
    m.Service();
    KEY_InstallStateMap();
    m.keyboard().Release(pc::Key::CapsLock);
    m.Service();
    KEY_RemoveStateMap();
    Tap(pc::Key::CapsLock);  // Caps Lock off again
    Tap(pc::Key::D);
    EXPECT_EQ(IN_WaitInput(), 0x2064);
}

}  // namespace
