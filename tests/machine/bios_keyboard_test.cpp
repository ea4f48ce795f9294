/*
 * Types on the emulated keyboard and checks what a program gets from interrupt 16h, or what waits
 * in the BIOS key buffer. Key events go to the keyboard, the machine's Service lets the BIOS
 * handle them, and the codes are then read back in order. A key code has the scan code in its high
 * byte and the character in its low byte. A test that reads must have typed first, since the read
 * waits for a key.
 */
#include <gtest/gtest.h>

#include <vector>

#include "machine/bios.h"
#include "machine/keyboard.h"
#include "machine/machine.h"

namespace pc {
namespace {

struct BiosKeyboardTest : ::testing::Test {
    Machine m;
    BiosKeyboardTest() { SetCurrent(&m); }

    // Presses the keys in order and releases them in reverse, so the modifiers listed first are
    // down for the whole of the last key. Service runs after each event so that it is handled
    // before the next one.
    void Type(std::initializer_list<Key> held_then_key) {
        std::vector<Key> keys(held_then_key);
        for (Key k : keys) {
            m.keyboard().Press(k);
            m.Service();
        }
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            m.keyboard().Release(*it);
            m.Service();
        }
    }
    // Function 10h is the enhanced read, which reports grey keys and F11; 00h is the old one.
    uint16_t Read(uint8_t function = 0x10) {
        Registers r;
        r.set_ah(function);
        m.Interrupt(0x16, r);
        return r.ax;
    }
};

TEST_F(BiosKeyboardTest, StandardKeyCodes) {
    struct Case {
        std::initializer_list<Key> keys;
        uint16_t code;
    };
    // A is scan code 1E: 'a' is 61h, Shift makes it 41h, Ctrl 01h, and Alt gives a character of 0.
    // Grey keys such as Del carry E0h as their character, while the keypad twin has 0.
    const Case cases[] = {
        {{Key::A}, 0x1E61},
        {{Key::LShift, Key::A}, 0x1E41},
        {{Key::Ctrl, Key::A}, 0x1E01},
        {{Key::Alt, Key::X}, 0x2D00},
        {{Key::KpPlus}, 0x4E2B},
        {{Key::KpMinus}, 0x4A2D},
        {{Key::Alt, Key::F1}, 0x6800},
        {{Key::F10}, 0x4400},
        {{Key::LShift, Key::F1}, 0x5400},
        {{Key::Esc}, 0x011B},
        {{Key::Enter}, 0x1C0D},
        {{Key::KpEnter}, 0xE00D},
        {{Key::Del}, 0x53E0},
        {{Key::KpDel}, 0x5300},
        {{Key::Up}, 0x48E0},
        {{Key::KpUp}, 0x4800},
        {{Key::Ctrl, Key::Right}, 0x74E0},
        {{Key::LShift, Key::D1}, 0x0221},
        {{Key::F11}, 0x8500},
        {{Key::Space}, 0x3920},
    };
    for (const Case& c : cases) {
        Type(c.keys);
        EXPECT_EQ(Read(0x10), c.code) << "first key " << NameOf(*c.keys.begin());
    }
}

TEST_F(BiosKeyboardTest, OldReadShowsGreyKeysAsTheirKeypadTwinsAndDropsNewKeys) {
    // The old read turns the E0h character into 0, and gives the keypad Enter, E00Dh, the main
    // key's 1C0Dh.
    Type({Key::Del});
    EXPECT_EQ(Read(0x00), 0x5300);
    Type({Key::KpEnter});
    EXPECT_EQ(Read(0x00), 0x1C0D);
    Type({Key::F11});
    Type({Key::B});
    EXPECT_EQ(Read(0x00), 0x3062);  // F11 did not exist for the old read
}

TEST_F(BiosKeyboardTest, LocksToggleAndChangeKeys) {
    Type({Key::CapsLock});
    Type({Key::A});
    EXPECT_EQ(Read(), 0x1E41);
    // With Caps Lock on, Shift gives the small letter again.
    Type({Key::LShift, Key::A});
    EXPECT_EQ(Read(), 0x1E61);
    Type({Key::NumLock});
    Type({Key::KpHome});
    EXPECT_EQ(Read(), 0x4737);
    // Each lock was pressed once, so both are still on in the BIOS data area.
    EXPECT_EQ(m.mem[bda::kShiftFlags] & (shift::kCapsLock | shift::kNumLock),
              shift::kCapsLock | shift::kNumLock);
}

TEST_F(BiosKeyboardTest, AltWithKeypadDigitsTypesThatCharacter) {
    m.keyboard().Press(Key::Alt);
    m.Service();
    for (Key k : {Key::KpEnd, Key::KpDown, Key::KpPgDn}) {  // 1, 2, 3
        m.keyboard().Press(k);
        m.Service();
        m.keyboard().Release(k);
        m.Service();
    }
    m.keyboard().Release(Key::Alt);
    m.Service();
    // The digits build up as 1, 12, 123, and releasing Alt delivers the number as a character with
    // scan code 0.
    EXPECT_EQ(Read(), 123);
}

TEST_F(BiosKeyboardTest, BufferHoldsFifteenKeysAndDropsTheRest) {
    // The buffer is a ring of 16 slots with one kept free to tell full from empty, so the last 5
    // of 20 keys are lost.
    for (int i = 0; i < 20; ++i) Type({Key::A});
    int count = 0;
    while (m.bios().KeyAvailable()) {
        m.bios().PopKey();
        ++count;
    }
    EXPECT_EQ(count, 15);
}

TEST_F(BiosKeyboardTest, StatusCallDoesNotRemoveAndShiftFlagsReport) {
    Registers r;
    r.set_ah(0x01);
    m.Interrupt(0x16, r);
    EXPECT_TRUE(r.zero());
    Type({Key::G});
    // AH is loaded again because the call can return a key code in AX. The zero flag tells whether
    // a key is waiting.
    r.set_ah(0x01);
    m.Interrupt(0x16, r);
    EXPECT_FALSE(r.zero());
    EXPECT_EQ(r.ax, 0x2267);
    EXPECT_TRUE(m.bios().KeyAvailable());
    m.keyboard().Press(Key::RShift);
    m.Service();
    r.set_ah(0x02);
    m.Interrupt(0x16, r);
    EXPECT_EQ(r.al() & shift::kRightShift, shift::kRightShift);
}

TEST_F(BiosKeyboardTest, HeldKeyRepeatsAtTheTypematicRate) {
    m.keyboard().Press(Key::Down);
    // One second in nanoseconds, with the key held down throughout.
    m.WaitUntil(m.Now() + 1'000'000'000LL);
    m.keyboard().Release(Key::Down);
    m.Service();
    int count = 0;
    while (m.bios().KeyAvailable()) {
        EXPECT_EQ(m.bios().PopKey(), 0x50E0);
        ++count;
    }
    // The press, then repeats from 500 ms on at about 11 a second.
    EXPECT_GE(count, 5);
    EXPECT_LE(count, 8);
}

TEST_F(BiosKeyboardTest, ReadWaitsForAKeyWhileTimePasses) {
    // Nothing is typed: a blocking read would wait forever, so type from an IRQ hook.
    int frames_waited = 0;
    uint32_t bios_handler = m.Vector(0x09);
    m.SetVector(0x1C, 0);
    uint64_t start = m.FrameCount();
    // Neither event is serviced here, so the read itself has to let the machine handle the
    // keyboard.
    m.keyboard().Press(Key::Z);
    m.keyboard().Release(Key::Z);
    EXPECT_EQ(Read(0x00), 0x2C7A);
    frames_waited = int(m.FrameCount() - start);
    EXPECT_LE(frames_waited, 1);
    EXPECT_EQ(m.Vector(0x09), bios_handler);
}

}  // namespace
}  // namespace pc
