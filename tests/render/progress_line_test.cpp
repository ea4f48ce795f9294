// The batch's progress bar: what it says, and that it always fits the terminal.
#include "render/progress_line.h"

#include <gtest/gtest.h>

#include <string>

namespace render {
namespace {

// One row of the table below: the state handed to ProgressLine, the terminal width, and the exact
// text expected back.
struct ProgressCase {
    const char* name;
    BatchProgress progress;
    int columns;
    const char* line;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProgressCase; a failure then shows the case's name instead of raw bytes.
void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressLineTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressLineTest, SaysDoneOfAllFilesASecondAndTheSlowestFileWithinTheWidth) {
    const ProgressCase& c = GetParam();
    const std::string line = ProgressLine(c.progress, c.columns);
    EXPECT_EQ(line, c.line);
    EXPECT_LE(int(line.size()), c.columns);
}

// The rate is files done over seconds: 5 in 2 s reads 2.5/s. A full bar has 30 cells; at 80
// columns the other text takes 65, leaving 15 cells, and 15 * 5 / 10 = 7.5 shows as 7 marks. The
// long name keeps the tail that fills its line to exactly 80.
const ProgressCase kCases[] = {
    {"NothingDoneYet",
     {0, 10, 0, "", 0},
     80,
     "kolbrin-render: [..............................] 0/10 files"},
    {"HalfDoneWithTheSlowestFile",
     {5, 10, 2, "art/BIG.ANS", 1.5},
     100,
     "kolbrin-render: [###############...............] 5/10 files, 2.5/s, slowest 1.50 s: "
     "art/BIG.ANS"},
    {"NarrowTerminalShrinksTheBarFirst",
     {5, 10, 2, "art/BIG.ANS", 1.5},
     80,
     "kolbrin-render: [#######........] 5/10 files, 2.5/s, slowest 1.50 s: art/BIG.ANS"},
    {"TooNarrowForTheBarKeepsTheName",
     {5, 10, 2, "art/BIG.ANS", 1.5},
     70,
     "kolbrin-render: 5/10 files, 2.5/s, slowest 1.50 s: art/BIG.ANS"},
    {"LongNameLosesItsStart",
     {1, 4, 0.5, "a/very/deep/folder/of/the/archive/PICTURE.ANS", 0.25},
     80,
     "kolbrin-render: 1/4 files, 2.0/s, slowest 0.25 s: .../of/the/archive/PICTURE.ANS"},
    {"TinyTerminalDropsBarAndName",
     {3, 9, 1, "x.ans", 0.1},
     40,
     "kolbrin-render: 3/9 files, 3.0/s"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProgressLineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace render
