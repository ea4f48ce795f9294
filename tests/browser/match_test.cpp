/*
 * Holds DIR_MatchMask to its wildcard rule from three sides. A table of hand-picked cases fixes
 * the rule, a slow recursive matcher then has to agree with it on every small mask and name, and
 * one long input shows that a mask full of stars still finishes. The table and the recursive
 * matcher put the mask first while DIR_MatchMask takes the name first, so watch the order when
 * adding cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "browser/filelist.h"
#include "tests/test_names.h"

namespace {

struct MaskCase {
    const char* mask;
    const char* name;
    int16_t expected;
};

class MatchMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MatchMaskTest, Matches) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(DIR_MatchMask(c.name, c.mask), c.expected) << c.mask << " vs " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchMaskTest,
    ::testing::Values(
        // Literal text, compared ignoring case on both sides.
        MaskCase{"PIC.ANS", "PIC.ANS", 1}, MaskCase{"pic.ans", "PIC.ANS", 1},
        MaskCase{"PIC.ANS", "pic.Ans", 1}, MaskCase{"PIC.ANS", "PIC.AN", 0},
        MaskCase{"PIC.AN", "PIC.ANS", 0}, MaskCase{"", "", 1}, MaskCase{"", "A", 0},
        // "?" takes exactly one character.
        MaskCase{"PIC.AN?", "PIC.ANS", 1}, MaskCase{"PIC.AN?", "PIC.AN", 0},
        MaskCase{"????", "READ", 1}, MaskCase{"????", "REA", 0}, MaskCase{"?", "", 0},
        // "*" at the end takes anything, the empty rest included.
        MaskCase{"*", "", 1}, MaskCase{"*", "ANY.THING", 1}, MaskCase{"PIC*", "PIC", 1},
        MaskCase{"*.ANS", "PIC.ANS", 1}, MaskCase{"*.ANS", "PIC.BIN", 0},
        MaskCase{"*.ANS", ".ANS", 1}, MaskCase{"LIST*.EXE", "LIST.COM", 0},
        MaskCase{"LIST*.COM", "LIST.COM", 1}, MaskCase{"*S", "ANS.ANS", 1},
        // A star with more mask after it never tries the empty end of the name.
        MaskCase{"*.*", "READ", 0}, MaskCase{"*.*", "READ.ME", 1}, MaskCase{"*.*", "READ.", 1},
        MaskCase{"A**", "A", 0}, MaskCase{"A**", "AB", 1}, MaskCase{"A***", "A", 0},
        MaskCase{"A***", "AB", 1}, MaskCase{"A**B", "AB", 1},
        // Backtracking over repeated text.
        MaskCase{"*AB", "AAB", 1}, MaskCase{"*A*B*C", "XAYBZC", 1}, MaskCase{"*A*B*C", "XAYCZB", 0},
        MaskCase{"*.MOD", "*.MOD", 1}, MaskCase{"*.*", "*.MOD", 1}, MaskCase{"*.ANS", "*.MOD", 0}),
    [](const auto& info) {
        // GoogleTest wants a unique name for each case, so mask and name both go into it; a pair
        // listed twice would clash.
        return testnames::Identifier(info.param.mask) + "_On_" +
               testnames::Identifier(info.param.name);
    });

TEST(MatchMaskNullTest, MissingTextMatchesNothing) {
    EXPECT_EQ(DIR_MatchMask("A", nullptr), 0);
    EXPECT_EQ(DIR_MatchMask(nullptr, "*"), 0);
}

// The matching rule written out as it reads: recursion over every place a star can end.
int16_t Reference(const char* mask, const char* name) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
    for (;;) {
        char c = *mask++;
        if (c == '\0') return *name == '\0';
        if (c == '?') {
            if (*name++ == '\0') return 0;
        } else if (c == '*') {
            if (*mask == '\0') return 1;
            // Stops before the terminator, so mask text behind a star never meets an empty name.
            // "A**" on "A" reaches the first star with nothing left and gives 0; on "AB" the
            // second star gets "B" and gives 1.
            for (; *name != '\0'; ++name)
                if (Reference(mask, name)) return 1;
            return 0;
        } else if (lower(c) != lower(*name++)) {
            // Also ends the walk when the name runs out first: its terminator differs from any
            // literal mask character, so name is not read past its end.
            return 0;
        }
    }
}

TEST(MatchMaskReferenceTest, AgreesWithTheRuleOnEverySmallMaskAndName) {
    const std::string alphabet = "ab.*?";
    std::vector<std::string> texts{""};
    // Each round extends just the texts of the previous length, found between begin and end; end
    // is taken beforehand because the list grows inside the loop.
    for (size_t begin = 0, length = 1; length <= 5; ++length) {
        size_t end = texts.size();
        for (size_t i = begin; i < end; ++i)
            for (char c : alphabet) texts.push_back(texts[i] + c);
        begin = end;
    }
    int compared = 0;
    for (const std::string& mask : texts) {
        for (const std::string& name : texts) {
            if (name.size() > 4 || name.find_first_of("*?") != std::string::npos) continue;
            ASSERT_EQ(DIR_MatchMask(name.c_str(), mask.c_str()),
                      Reference(mask.c_str(), name.c_str()))
                << mask << " vs " << name;
            ++compared;
        }
    }
    // Guards against a filter that skips nearly everything: 3906 masks by 121 names should give
    // 472626 comparisons.
    EXPECT_GT(compared, 100000);
}

TEST(MatchMaskReferenceTest, ManyStarsOnALongNameFinishAndFail) {
    std::string mask;
    // Plain recursion would try a hopeless number of ways to share 4000 A's among 40 stars before
    // giving up on the B.
    for (int i = 0; i < 40; ++i) mask += "*A";
    mask += "*B";
    const std::string name(4000, 'A');
    EXPECT_EQ(DIR_MatchMask(name.c_str(), mask.c_str()), 0);
    EXPECT_EQ(DIR_MatchMask((name + "CB").c_str(), mask.c_str()), 1);
}

}  // namespace
