/*
 * Turns the host's physical key positions into the emulated PC's keys. SdlLink::HandleEvent calls
 * it for key presses and releases alike, after taking out the Alt-Enter and screenshot presses it
 * keeps for itself. Letters, digits 1 to 9 and F1 to F12 are computed by offset; the rest go
 * through a switch.
 */
#include "host/sdl_keys.h"

namespace host {

// Keeps no state, so a key's release always maps to the same Key as its press. Scancodes name
// positions, not characters, so the host's keyboard layout does not affect the result.
pc::Key PcKeyFromSdl(SDL_Scancode scancode) {
    using pc::Key;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        // Needs pc::Key to number A to Z alphabetically without gaps, as SDL does: SDL_SCANCODE_C
        // is 2 past A, giving Key::A + 2.
        return Key(int(Key::A) + (scancode - SDL_SCANCODE_A));
    }
    // SDL counts 1..9 then 0; the PC's digit keys sit in the same order.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return Key(int(Key::D1) + (scancode - SDL_SCANCODE_1));
    }
    // F12 becomes Key::F1 + 11, so pc::Key must keep all twelve consecutive. SDL numbers F13 and
    // up elsewhere; they end as None.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return Key(int(Key::F1) + (scancode - SDL_SCANCODE_F1));
    }
    switch (scancode) {
        // SDL puts 0 after 9, outside the range test above.
        case SDL_SCANCODE_0:
            return Key::D0;
        case SDL_SCANCODE_ESCAPE:
            return Key::Esc;
        case SDL_SCANCODE_RETURN:
            return Key::Enter;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_HOME:
            return Key::Home;
        case SDL_SCANCODE_END:
            return Key::End;
        case SDL_SCANCODE_PAGEUP:
            return Key::PgUp;
        case SDL_SCANCODE_PAGEDOWN:
            return Key::PgDn;
        case SDL_SCANCODE_INSERT:
            return Key::Ins;
        case SDL_SCANCODE_DELETE:
            return Key::Del;
        // Keypad digits map to their movement keys whatever the host's NumLock state, and stay
        // distinct from the separate arrow block: keypad 7 is KpHome, not Home.
        case SDL_SCANCODE_KP_8:
            return Key::KpUp;
        case SDL_SCANCODE_KP_2:
            return Key::KpDown;
        case SDL_SCANCODE_KP_4:
            return Key::KpLeft;
        case SDL_SCANCODE_KP_6:
            return Key::KpRight;
        case SDL_SCANCODE_KP_7:
            return Key::KpHome;
        case SDL_SCANCODE_KP_1:
            return Key::KpEnd;
        case SDL_SCANCODE_KP_9:
            return Key::KpPgUp;
        case SDL_SCANCODE_KP_3:
            return Key::KpPgDn;
        case SDL_SCANCODE_KP_0:
            return Key::KpIns;
        case SDL_SCANCODE_KP_PERIOD:
            return Key::KpDel;
        case SDL_SCANCODE_KP_5:
            return Key::Kp5;
        case SDL_SCANCODE_KP_PLUS:
            return Key::KpPlus;
        case SDL_SCANCODE_KP_MINUS:
            return Key::KpMinus;
        case SDL_SCANCODE_KP_ENTER:
            return Key::KpEnter;
        case SDL_SCANCODE_KP_DIVIDE:
            return Key::KpSlash;
        case SDL_SCANCODE_KP_MULTIPLY:
            return Key::KpStar;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return Key::NumLock;
        case SDL_SCANCODE_CAPSLOCK:
            return Key::CapsLock;
        case SDL_SCANCODE_SCROLLLOCK:
            return Key::ScrollLock;
        case SDL_SCANCODE_LSHIFT:
            return Key::LShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RShift;
        case SDL_SCANCODE_LCTRL:
            return Key::Ctrl;
        case SDL_SCANCODE_RCTRL:
            return Key::RCtrl;
        case SDL_SCANCODE_LALT:
            return Key::Alt;
        case SDL_SCANCODE_RALT:
            return Key::RAlt;
        case SDL_SCANCODE_MINUS:
            return Key::Minus;
        case SDL_SCANCODE_EQUALS:
            return Key::Equals;
        case SDL_SCANCODE_LEFTBRACKET:
            return Key::LBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return Key::RBracket;
        case SDL_SCANCODE_SEMICOLON:
            return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return Key::Apostrophe;
        case SDL_SCANCODE_GRAVE:
            return Key::Grave;
        case SDL_SCANCODE_BACKSLASH:
            return Key::Backslash;
        // Shares Backslash with the case above, so letting go of either key sends Backslash's
        // release.
        case SDL_SCANCODE_NONUSHASH:
            return Key::Backslash;  // ISO keyboards' key by Enter
        case SDL_SCANCODE_COMMA:
            return Key::Comma;
        case SDL_SCANCODE_PERIOD:
            return Key::Period;
        case SDL_SCANCODE_SLASH:
            return Key::Slash;
        case SDL_SCANCODE_PRINTSCREEN:
            return Key::PrintScreen;
        case SDL_SCANCODE_PAUSE:
            return Key::Pause;
        // HandleEvent ignores None on press and on release, so an unlisted key does nothing in the
        // machine.
        default:
            return Key::None;
    }
}

}  // namespace host
