/*
 * Checks the table that turns SDL scancodes into PC keys, one test for each pair listed. Scancodes
 * name a place on the keyboard and not the letter printed there, so the host's layout plays no
 * part. The pairs sit where a table could slip: at the ends of runs, between keys with a twin on
 * the keypad, and at keys with no PC counterpart, which must give None.
 */
#include "host/sdl_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "tests/test_names.h"

namespace host {
namespace {

struct KeyCase {
    SDL_Scancode host;
    pc::Key pc;
};

class SdlKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeyTest, HostKeyIsThePcKeyInTheSamePlace) {
    // The SDL name goes into the message because the enum values alone would print as bare
    // numbers.
    EXPECT_EQ(PcKeyFromSdl(GetParam().host), GetParam().pc) << SDL_GetScancodeName(GetParam().host);
}

// GoogleTest wants test names that are unique and made of letters, digits and underscores. Keys
// that map to None would all share one name, so they take the host key's name, cleaned of spaces
// by Identifier. Two rows giving the same PC key would clash.
INSTANTIATE_TEST_SUITE_P(
    Keys, SdlKeyTest,
    testing::Values(
        KeyCase{SDL_SCANCODE_A, pc::Key::A}, KeyCase{SDL_SCANCODE_Z, pc::Key::Z},
        // SDL counts the digit row 1..9 then 0.
        KeyCase{SDL_SCANCODE_1, pc::Key::D1}, KeyCase{SDL_SCANCODE_9, pc::Key::D9},
        KeyCase{SDL_SCANCODE_0, pc::Key::D0}, KeyCase{SDL_SCANCODE_F1, pc::Key::F1},
        KeyCase{SDL_SCANCODE_F12, pc::Key::F12},
        // The grey keys and the keypad keys they copy stay apart.
        KeyCase{SDL_SCANCODE_UP, pc::Key::Up}, KeyCase{SDL_SCANCODE_KP_8, pc::Key::KpUp},
        KeyCase{SDL_SCANCODE_DELETE, pc::Key::Del}, KeyCase{SDL_SCANCODE_KP_PERIOD, pc::Key::KpDel},
        KeyCase{SDL_SCANCODE_RETURN, pc::Key::Enter},
        KeyCase{SDL_SCANCODE_KP_ENTER, pc::Key::KpEnter}, KeyCase{SDL_SCANCODE_KP_5, pc::Key::Kp5},
        KeyCase{SDL_SCANCODE_KP_PLUS, pc::Key::KpPlus},
        KeyCase{SDL_SCANCODE_KP_MINUS, pc::Key::KpMinus},
        KeyCase{SDL_SCANCODE_KP_DIVIDE, pc::Key::KpSlash},
        KeyCase{SDL_SCANCODE_NUMLOCKCLEAR, pc::Key::NumLock},
        KeyCase{SDL_SCANCODE_LCTRL, pc::Key::Ctrl}, KeyCase{SDL_SCANCODE_RCTRL, pc::Key::RCtrl},
        KeyCase{SDL_SCANCODE_LALT, pc::Key::Alt}, KeyCase{SDL_SCANCODE_RALT, pc::Key::RAlt},
        KeyCase{SDL_SCANCODE_LSHIFT, pc::Key::LShift},
        KeyCase{SDL_SCANCODE_RSHIFT, pc::Key::RShift}, KeyCase{SDL_SCANCODE_GRAVE, pc::Key::Grave},
        KeyCase{SDL_SCANCODE_APOSTROPHE, pc::Key::Apostrophe},
        // Keys a PC keyboard does not have.
        KeyCase{SDL_SCANCODE_LGUI, pc::Key::None}, KeyCase{SDL_SCANCODE_F13, pc::Key::None},
        KeyCase{SDL_SCANCODE_UNKNOWN, pc::Key::None}),
    [](const auto& info) {
        // The PC key it should give, or the host key for those that give none.
        return info.param.pc == pc::Key::None
                   ? "Unmapped" + testnames::Identifier(SDL_GetScancodeName(info.param.host))
                   : "Key" + std::string(pc::NameOf(info.param.pc));
    });

}  // namespace
}  // namespace host
