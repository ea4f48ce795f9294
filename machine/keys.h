// Keys of the 101-key PC keyboard, as host back-ends and input scripts name them.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

// The keys in groups, as on the keyboard.
// clang-format off
enum class Key : uint8_t {
    None,
    Esc, Enter, Space, Tab, Backspace,
    Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
    KpUp, KpDown, KpLeft, KpRight, KpHome, KpEnd, KpPgUp, KpPgDn, KpIns, KpDel,
    Kp5, KpPlus, KpMinus, KpEnter, KpSlash, KpStar, NumLock,
    CapsLock, ScrollLock, LShift, RShift, Ctrl, RCtrl, Alt, RAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    A, B, C, D, E, F, G, H, I, J, K, L, M,
    N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    D0, D1, D2, D3, D4, D5, D6, D7, D8, D9,
    Minus, Equals, LBracket, RBracket, Semicolon, Apostrophe, Grave, Backslash,
    Comma, Period, Slash, PrintScreen, Pause,
    Count
};
// clang-format on

// Scan-code set 1: the make code, and whether it is sent behind an E0h prefix.
struct ScanCode {
    uint8_t make = 0;
    bool extended = false;
};

ScanCode ScanCodeOf(Key key);

// Script and option names: "Esc", "KpPlus", "F10", "A", "7", ... Kp0..Kp9 and KpDot are
// accepted as the keypad keys they sit on (Kp8 is KpUp, KpDot is KpDel).
std::optional<Key> KeyFromName(std::string_view name);
std::string_view NameOf(Key key);

// The key that types this printable ASCII character, and whether Shift is needed for it.
std::optional<std::pair<Key, bool>> KeyForChar(char c);

}  // namespace pc
