// Names for the cases of parameterised suites. GoogleTest takes only letters, digits and
// underscores in a name, so text from a case is spelled out in those: the same case gets
// the same name in every build, and `ctest -R` finds it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace testnames {

// "DebugMode=Yes" -> "DebugModeIsYes", "*.ANS" -> "StarDotANS", "\x1b[5;10H" -> "Csi5_10H",
// " x " -> "Blank_x_Blank", "" -> "Empty".
inline std::string Identifier(std::string_view text) {
    std::string name;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            name += c;
            continue;
        }
        switch (c) {
            case ' ':
                name += i == 0 ? "Blank_" : i + 1 == text.size() ? "_Blank" : "_";
                break;
            case '\x1b':
                if (i + 1 < text.size() && text[i + 1] == '[') {
                    name += "Csi";
                    ++i;
                } else {
                    name += "Esc";
                }
                break;
            case '\0':
                name += "Nul";
                break;
            case '\t':
                name += "Tab";
                break;
            case '*':
                name += "Star";
                break;
            case '?':
                name += "Any";
                break;
            case '.':
                name += "Dot";
                break;
            case '#':
                name += "Hash";
                break;
            case '+':
                name += "Plus";
                break;
            case '-':
                name += "Minus";
                break;
            case '=':
                name += "Is";
                break;
            case ':':
                name += "Colon";
                break;
            default:  // underscores, commas, semicolons and the rest
                name += '_';
                break;
        }
    }
    return name.empty() ? "Empty" : name;
}

// 12 -> "12", -7 -> "Minus7".
inline std::string Number(long value) {
    return value < 0 ? "Minus" + std::to_string(-value) : std::to_string(value);
}

// Two hexadecimal digits or more: "C4", "B8010".
inline std::string Hex(uint32_t value, int digits = 2) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 15]);
        value >>= 4;
    } while (value != 0);
    while (int(text.size()) < digits) text.insert(text.begin(), '0');
    return text;
}

}  // namespace testnames
