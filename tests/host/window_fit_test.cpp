// The window's size for each kind of picture: the user's, or whole pixels of an SVGA mode.
#include "host/window_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

// Runs FitWindowToPicture over a table of picture, preferred and room sizes and compares the whole
// WindowSize returned. Each row becomes its own named test through the parameterised fixture, so
// one failing size does not hide the others.
struct FitCase {
    const char* name;
    int picture_w, picture_h;
    WindowSize preferred, room, expected;
};

class WindowFit : public testing::TestWithParam<FitCase> {};

TEST_P(WindowFit, GivesTheSizeForThePicture) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FitWindowToPicture(c.picture_w, c.picture_h, c.preferred, c.room), c.expected);
}

// Twice 1024 x 768 is 2048 x 1536, too big for 1920 x 1080, so that row expects 1024 x 768. A
// picture exactly as big as the room still fits.
const FitCase kCases[] = {
    {"TextKeepsTheUsersSize", 720, 400, {640, 480}, {1920, 1080}, {640, 480}},
    {"Mode13hKeepsTheUsersSize", 320, 200, {640, 480}, {1920, 1080}, {640, 480}},
    {"S480IsOneToOne", 640, 480, {640, 480}, {1920, 1080}, {640, 480}},
    {"S600IsOneToOne", 800, 600, {640, 480}, {1920, 1080}, {800, 600}},
    {"S768IsOneToOne", 1024, 768, {640, 480}, {1920, 1080}, {1024, 768}},
    {"LargerUserSizeTakesTwice", 640, 480, {1280, 960}, {1920, 1080}, {1280, 960}},
    {"TwiceDoesNotFitSoOnce", 1024, 768, {1280, 960}, {1920, 1080}, {1024, 768}},
    {"NoRoomForOneToOne", 1024, 768, {640, 480}, {800, 600}, {640, 480}},
    {"ExactRoom", 800, 600, {640, 480}, {800, 600}, {800, 600}},
};

INSTANTIATE_TEST_SUITE_P(Pictures, WindowFit, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FitCase>& info) {
                             // GoogleTest needs these names unique and made of letters, digits or
                             // underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace host
