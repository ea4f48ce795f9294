/*
 * Translates between keys, their set-1 scan codes, their script names and the ASCII characters
 * they type. The kKeys table pairs each key with its code and name, and lookups by key and by name
 * both scan it from the top. The aliases are a second list that only KeyFromName consults, so
 * NameOf answers with the kKeys spelling. KeyForChar uses neither: it counts along the Key enum
 * for letters and digits and has its own list of symbols.
 */
#include "machine/keys.h"

#include <array>
#include <cctype>
#include <string>

namespace pc {

namespace {

// One row per key. The make code alone doesn't identify a key: Up and KpUp are both 48h, and only
// the extended flag tells them apart.
struct KeyInfo {
    Key key;
    const char* name;
    uint8_t make;
    bool extended;
};

// A key added to the enum needs a row here, or it has no name and its scan code comes back as 0,
// which makes Keyboard::Queue send nothing. Rows are found by key, not by position, so their order
// need not follow the enum. The code in the Pause row is not what the keyboard sends, since Queue
// has a fixed sequence for that key; the row still gives Pause its name.
constexpr KeyInfo kKeys[] = {
    {Key::Esc, "Esc", 0x01, false},
    {Key::Enter, "Enter", 0x1C, false},
    {Key::Space, "Space", 0x39, false},
    {Key::Tab, "Tab", 0x0F, false},
    {Key::Backspace, "Backspace", 0x0E, false},
    {Key::Up, "Up", 0x48, true},
    {Key::Down, "Down", 0x50, true},
    {Key::Left, "Left", 0x4B, true},
    {Key::Right, "Right", 0x4D, true},
    {Key::Home, "Home", 0x47, true},
    {Key::End, "End", 0x4F, true},
    {Key::PgUp, "PgUp", 0x49, true},
    {Key::PgDn, "PgDn", 0x51, true},
    {Key::Ins, "Ins", 0x52, true},
    {Key::Del, "Del", 0x53, true},
    {Key::KpUp, "KpUp", 0x48, false},
    {Key::KpDown, "KpDown", 0x50, false},
    {Key::KpLeft, "KpLeft", 0x4B, false},
    {Key::KpRight, "KpRight", 0x4D, false},
    {Key::KpHome, "KpHome", 0x47, false},
    {Key::KpEnd, "KpEnd", 0x4F, false},
    {Key::KpPgUp, "KpPgUp", 0x49, false},
    {Key::KpPgDn, "KpPgDn", 0x51, false},
    {Key::KpIns, "KpIns", 0x52, false},
    {Key::KpDel, "KpDel", 0x53, false},
    {Key::Kp5, "Kp5", 0x4C, false},
    {Key::KpPlus, "KpPlus", 0x4E, false},
    {Key::KpMinus, "KpMinus", 0x4A, false},
    {Key::KpEnter, "KpEnter", 0x1C, true},
    {Key::KpSlash, "KpSlash", 0x35, true},
    {Key::KpStar, "KpStar", 0x37, false},
    {Key::NumLock, "NumLock", 0x45, false},
    {Key::CapsLock, "CapsLock", 0x3A, false},
    {Key::ScrollLock, "ScrollLock", 0x46, false},
    {Key::LShift, "LShift", 0x2A, false},
    {Key::RShift, "RShift", 0x36, false},
    {Key::Ctrl, "Ctrl", 0x1D, false},
    {Key::RCtrl, "RCtrl", 0x1D, true},
    {Key::Alt, "Alt", 0x38, false},
    {Key::RAlt, "RAlt", 0x38, true},
    {Key::F1, "F1", 0x3B, false},
    {Key::F2, "F2", 0x3C, false},
    {Key::F3, "F3", 0x3D, false},
    {Key::F4, "F4", 0x3E, false},
    {Key::F5, "F5", 0x3F, false},
    {Key::F6, "F6", 0x40, false},
    {Key::F7, "F7", 0x41, false},
    {Key::F8, "F8", 0x42, false},
    {Key::F9, "F9", 0x43, false},
    {Key::F10, "F10", 0x44, false},
    {Key::F11, "F11", 0x57, false},
    {Key::F12, "F12", 0x58, false},
    {Key::A, "A", 0x1E, false},
    {Key::B, "B", 0x30, false},
    {Key::C, "C", 0x2E, false},
    {Key::D, "D", 0x20, false},
    {Key::E, "E", 0x12, false},
    {Key::F, "F", 0x21, false},
    {Key::G, "G", 0x22, false},
    {Key::H, "H", 0x23, false},
    {Key::I, "I", 0x17, false},
    {Key::J, "J", 0x24, false},
    {Key::K, "K", 0x25, false},
    {Key::L, "L", 0x26, false},
    {Key::M, "M", 0x32, false},
    {Key::N, "N", 0x31, false},
    {Key::O, "O", 0x18, false},
    {Key::P, "P", 0x19, false},
    {Key::Q, "Q", 0x10, false},
    {Key::R, "R", 0x13, false},
    {Key::S, "S", 0x1F, false},
    {Key::T, "T", 0x14, false},
    {Key::U, "U", 0x16, false},
    {Key::V, "V", 0x2F, false},
    {Key::W, "W", 0x11, false},
    {Key::X, "X", 0x2D, false},
    {Key::Y, "Y", 0x15, false},
    {Key::Z, "Z", 0x2C, false},
    {Key::D0, "0", 0x0B, false},
    {Key::D1, "1", 0x02, false},
    {Key::D2, "2", 0x03, false},
    {Key::D3, "3", 0x04, false},
    {Key::D4, "4", 0x05, false},
    {Key::D5, "5", 0x06, false},
    {Key::D6, "6", 0x07, false},
    {Key::D7, "7", 0x08, false},
    {Key::D8, "8", 0x09, false},
    {Key::D9, "9", 0x0A, false},
    {Key::Minus, "Minus", 0x0C, false},
    {Key::Equals, "Equals", 0x0D, false},
    {Key::LBracket, "LBracket", 0x1A, false},
    {Key::RBracket, "RBracket", 0x1B, false},
    {Key::Semicolon, "Semicolon", 0x27, false},
    {Key::Apostrophe, "Apostrophe", 0x28, false},
    {Key::Grave, "Grave", 0x29, false},
    {Key::Backslash, "Backslash", 0x2B, false},
    {Key::Comma, "Comma", 0x33, false},
    {Key::Period, "Period", 0x34, false},
    {Key::Slash, "Slash", 0x35, false},
    {Key::PrintScreen, "PrintScreen", 0x37, true},
    {Key::Pause, "Pause", 0x45, true},
};

// Keypad keys by the digit or symbol printed on them.
struct Alias {
    const char* name;
    Key key;
};
// Kp5 is absent because kKeys already has that name. Names without a side, such as Shift and
// Control, lead to LShift and Ctrl, not to RShift or RCtrl.
constexpr Alias kAliases[] = {
    {"Kp0", Key::KpIns},    {"Kp1", Key::KpEnd},     {"Kp2", Key::KpDown},
    {"Kp3", Key::KpPgDn},   {"Kp4", Key::KpLeft},    {"Kp6", Key::KpRight},
    {"Kp7", Key::KpHome},   {"Kp8", Key::KpUp},      {"Kp9", Key::KpPgUp},
    {"KpDot", Key::KpDel},  {"Escape", Key::Esc},    {"Return", Key::Enter},
    {"Shift", Key::LShift}, {"LCtrl", Key::Ctrl},    {"LAlt", Key::Alt},
    {"Control", Key::Ctrl}, {"Delete", Key::Del},    {"Insert", Key::Ins},
    {"PageUp", Key::PgUp},  {"PageDown", Key::PgDn}, {"KpMultiply", Key::KpStar},
};

// Gives nullptr for None and Count, which have no row. The pointer is into the constant table, so
// it stays valid.
const KeyInfo* Find(Key key) {
    for (const KeyInfo& info : kKeys) {
        if (info.key == key) return &info;
    }
    return nullptr;
}

// Compares without regard to case, so "esc" matches "Esc". The lengths must agree first, which
// keeps "F1" from matching "F10" and an empty name from matching anything.
bool SameName(std::string_view a, const char* b) {
    std::string_view bv(b);
    if (a.size() != bv.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter where char is signed: tolower is undefined for negative values other
        // than EOF.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(bv[i])))
            return false;
    }
    return true;
}

}  // namespace

ScanCode ScanCodeOf(Key key) {
    const KeyInfo* info = Find(key);
    // A make code of 0 stands for no key; no row in the table uses it.
    if (info == nullptr) return {};
    return {info->make, info->extended};
}

std::optional<Key> KeyFromName(std::string_view name) {
    for (const KeyInfo& info : kKeys) {
        if (SameName(name, info.name)) return info.key;
    }
    // Reached only when no kKeys name fits, so "7" is already settled as D7 above, while "Kp7"
    // gets here and becomes KpHome.
    for (const Alias& alias : kAliases) {
        if (SameName(name, alias.name)) return alias.key;
    }
    return std::nullopt;
}

std::string_view NameOf(Key key) {
    const KeyInfo* info = Find(key);
    // "None" is an answer only: KeyFromName doesn't accept it. Either view points at a string
    // literal, so the caller may keep it.
    return info == nullptr ? std::string_view("None") : std::string_view(info->name);
}

std::optional<std::pair<Key, bool>> KeyForChar(char c) {
    // Relies on A to Z standing in order and without gaps in the Key enum: 'c' is A + 2, which is
    // C. Inserting a key among them would shift the letters after it.
    if (c >= 'a' && c <= 'z') return std::pair{Key(int(Key::A) + (c - 'a')), false};
    if (c >= 'A' && c <= 'Z') return std::pair{Key(int(Key::A) + (c - 'A')), true};
    // The digits need the same unbroken run, starting at D0: '7' is D0 + 7. The scan codes, where
    // 0 comes after 9, play no part here.
    if (c >= '0' && c <= '9') return std::pair{Key(int(Key::D0) + (c - '0')), false};
    // Symbols as a US keyboard places them, so '@' is Shift with D2. The bool is true when Shift
    // is needed; newline and tab are included as Enter and Tab.
    static constexpr struct {
        char c;
        Key key;
        bool shift;
    } kSymbols[] = {
        {' ', Key::Space, false},    {'\n', Key::Enter, false},      {'\t', Key::Tab, false},
        {'-', Key::Minus, false},    {'_', Key::Minus, true},        {'=', Key::Equals, false},
        {'+', Key::Equals, true},    {'[', Key::LBracket, false},    {'{', Key::LBracket, true},
        {']', Key::RBracket, false}, {'}', Key::RBracket, true},     {';', Key::Semicolon, false},
        {':', Key::Semicolon, true}, {'\'', Key::Apostrophe, false}, {'"', Key::Apostrophe, true},
        {'`', Key::Grave, false},    {'~', Key::Grave, true},        {'\\', Key::Backslash, false},
        {'|', Key::Backslash, true}, {',', Key::Comma, false},       {'<', Key::Comma, true},
        {'.', Key::Period, false},   {'>', Key::Period, true},       {'/', Key::Slash, false},
        {'?', Key::Slash, true},     {'!', Key::D1, true},           {'@', Key::D2, true},
        {'#', Key::D3, true},        {'$', Key::D4, true},           {'%', Key::D5, true},
        {'^', Key::D6, true},        {'&', Key::D7, true},           {'*', Key::D8, true},
        {'(', Key::D9, true},        {')', Key::D0, true},
    };
    for (const auto& s : kSymbols) {
        if (s.c == c) return std::pair{s.key, s.shift};
    }
    // Other control characters, carriage return among them, and anything beyond ASCII have no key.
    return std::nullopt;
}

}  // namespace pc
