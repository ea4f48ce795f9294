#include "runtime/string.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(RuntimeString, ComparisonsIgnoreTheCaseOfLettersOnly) {
    EXPECT_EQ(rt::stricmp("Pic.Ans", "PIC.ANS"), 0);
    EXPECT_EQ(rt::stricmp("", ""), 0);
    EXPECT_LT(rt::stricmp("ABC", "abd"), 0);
    EXPECT_GT(rt::stricmp("abc", "AB"), 0);  // the longer one is above
    EXPECT_LT(rt::stricmp("AB", "abc"), 0);
    EXPECT_NE(rt::stricmp("A[", "a{"), 0);      // [ and { are not one letter's two cases
    EXPECT_NE(rt::stricmp("\xC4", "\xE4"), 0);  // nor are code page 437's accented ones

    EXPECT_EQ(rt::strnicmp("DebugMode=Yes", "debugmode", 9), 0);
    EXPECT_NE(rt::strnicmp("Debug", "debugmode", 9), 0);  // ends before the n characters
    EXPECT_EQ(rt::strnicmp("abc", "ABD", 2), 0);
    EXPECT_EQ(rt::strnicmp("x", "y", 0), 0);
}

TEST(RuntimeString, UpperCasingChangesTheLettersInPlace) {
    char text[] = "pic*.ans ~1 \xE4z";
    EXPECT_EQ(rt::strupr(text), text);
    EXPECT_STREQ(text, "PIC*.ANS ~1 \xE4Z");
    char empty[] = "";
    EXPECT_STREQ(rt::strupr(empty), "");
}

}  // namespace
