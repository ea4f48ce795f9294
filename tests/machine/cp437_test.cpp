/*
 * Checks the mapping from code page 437 bytes to Unicode and the UTF-8 encoder. Known codes are
 * compared one by one, then the whole table is checked for duplicates.
 */
#include "machine/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace pc {
namespace {

TEST(Cp437Test, CodesShowThePcCharacters) {
    struct Case {
        uint8_t code;
        char32_t shown;
    };
    for (const Case& c :
         {Case{0x00, U' '}, Case{0x01, U'☺'}, Case{0x0A, U'◙'}, Case{0x1B, U'←'}, Case{'A', U'A'},
          Case{'~', U'~'}, Case{0x7F, U'⌂'}, Case{0x80, U'Ç'}, Case{0x9E, U'₧'}, Case{0xB0, U'░'},
          Case{0xC4, U'─'}, Case{0xCD, U'═'}, Case{0xDB, U'█'}, Case{0xE1, U'ß'}, Case{0xE6, U'µ'},
          Case{0xF9, U'∙'}, Case{0xFA, U'·'}, Case{0xFE, U'■'}, Case{0xFF, U'\u00A0'}}) {
        EXPECT_EQ(Cp437ToUnicode(c.code), c.shown) << std::hex << int(c.code);
    }
}

TEST(Cp437Test, EveryCodeShowsADifferentCharacterButTheBlanks) {
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) {
        // 0x00 and 0x20 both show a space, so neither is tested. 0xFF stays in because U+00A0 is a
        // character of its own.
        if (code == 0x20) continue;
        EXPECT_TRUE(seen.insert(Cp437ToUnicode(uint8_t(code))).second) << std::hex << code;
    }
}

TEST(Cp437Test, Utf8AppendEncodesEachLength) {
    struct Case {
        char32_t c;
        std::string utf8;
    };
    // A surrogate and a value above 0x10FFFF have no UTF-8 form and come out as U+FFFD, EF BF BD.
    for (const Case& c : {Case{U'A', "A"}, Case{U'é', "\xC3\xA9"}, Case{U'─', "\xE2\x94\x80"},
                          Case{U'\U0001F600', "\xF0\x9F\x98\x80"}, Case{0xD800, "\xEF\xBF\xBD"},
                          Case{0x110000, "\xEF\xBF\xBD"}}) {
        // The leading x shows that the function appends and keeps what was there.
        std::string out = "x";
        Utf8Append(out, c.c);
        EXPECT_EQ(out, "x" + c.utf8) << std::hex << uint32_t(c.c);
    }
}

}  // namespace
}  // namespace pc
