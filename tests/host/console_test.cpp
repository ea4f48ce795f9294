// Console text written to a file: each line as it ends, backspaces applied.
#include <gtest/gtest.h>

#include <string>

#include "host/headless.h"

namespace host {
namespace {

std::string Written(std::initializer_list<std::string_view> pieces) {
    testing::internal::CaptureStdout();
    for (std::string_view piece : pieces) WriteConsole(1, piece);
    FlushConsole(1);
    return testing::internal::GetCapturedStdout();
}

TEST(ConsoleToFile, ProgressFiguresEndAsTheLineEndsOnAScreen) {
    EXPECT_EQ(Written({"I_CheckCRC:     ", "\b\b\b\b  5%", "\b\b\b\b100%", "\b\b\b\bCRC Ok.\n"}),
              "I_CheckCRC: CRC Ok.\n");
    // Backspacing over a character of more than one byte, and past the line's start.
    EXPECT_EQ(Written({"\xE2\x96\x91x\b\by\n", "\b\b\bz\n"}), "yx\nz\n");
    // A line without its end comes out at the flush.
    EXPECT_EQ(Written({"Press a key", "\b\b\bKEY"}), "Press a KEY");
}

}  // namespace
}  // namespace host
