// The GIF view: the mode table and the centring, then real runs through the headless host
// with a GIF in a mounted scratch directory: the frame shown, its colours, and the keys.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "browser/config.h"
#include "graphics/gif.h"
#include "host/program.h"
#include "kits/svga/svgakit.h"
#include "startup/debug.h"
#include "store/memory.h"
#include "tests/host/headless_run.h"
#include "tests/host/png_reader.h"
#include "tests/host/scratch_dir.h"
#include "tests/kits/gif_fixture.h"

namespace {

// One row of the mode table. A null `mode` means the picture must be refused, and `x` and `y` are
// then never compared.
struct PlacementCase {
    const char* name;
    uint16_t width, height;
    int16_t (*mode)();
    int16_t x, y;
};

class GifPlacementTest : public testing::TestWithParam<PlacementCase> {};

// Checks the refusal first: when no mode is expected the test ends there, so `place` is examined
// only after a successful choice. Comparing function pointers proves which mode was picked without
// setting it.
TEST_P(GifPlacementTest, SmallestModeThatHoldsThePictureCentresIt) {
    const PlacementCase& c = GetParam();
    GifPlacement place{};
    const bool shown = GIF_ChooseMode(c.width, c.height, &place);
    EXPECT_EQ(shown, c.mode != nullptr);
    if (!shown) return;
    EXPECT_EQ(place.set_mode, c.mode);
    EXPECT_EQ(place.x, c.x);
    EXPECT_EQ(place.y, c.y);
}

// The rows sit on the edges of the choice. An odd margin rounds up: 101x51 in 320x200 leaves 219
// and 149, giving 110 and 75. A width of 321 is one column too many for 320x200, and 100x769 is
// one row too many for 1024x768. The 65535 row guards against sizes turning negative in 16-bit
// signed arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Sizes, GifPlacementTest,
    testing::Values(PlacementCase{"Fits320x200", 320, 200, svgakit::Set320x200, 0, 0},
                    PlacementCase{"Small", 101, 51, svgakit::Set320x200, 110, 75},
                    PlacementCase{"OneColumnTooWide", 321, 10, svgakit::Set640x400, 160, 195},
                    PlacementCase{"EgaSized640x350", 640, 350, svgakit::Set640x400, 0, 25},
                    PlacementCase{"Vga640x480", 640, 480, svgakit::Set640x480, 0, 0},
                    PlacementCase{"Wide700x300", 700, 300, svgakit::Set800x600, 50, 150},
                    PlacementCase{"Tall10x700", 10, 700, svgakit::Set1024x768, 507, 34},
                    PlacementCase{"Full1024x768", 1024, 768, svgakit::Set1024x768, 0, 0},
                    PlacementCase{"TooWide1100x100", 1100, 100, nullptr, 0, 0},
                    PlacementCase{"TooTall100x769", 100, 769, nullptr, 0, 0},
                    PlacementCase{"Huge65535", 65535, 65535, nullptr, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// `GifProgram` is passed as a plain function and captures nothing, so the path goes in and the
// result comes out through these globals.
std::string g_path;
int16_t g_result = -99;

// A negative result becomes exit code 99, which keeps it apart from the 0, 2 and 3 that the tests
// expect.
int GifProgram(int, char**) {
    DBG_Reset();
    g_result = GIF_View(g_path.c_str());
    return g_result < 0 ? 99 : g_result;
}

class GifViewRun : public testing::Test {
  protected:
    void SetUp() override {
        g_result = -99;
        DebugMode = 0;
    }
    // `DebugMode` is global, so it is cleared here as well; otherwise a test that set it could
    // change the runs of later tests.
    void TearDown() override { DebugMode = 0; }

    // Shows `bytes` as D:\PIC.GIF; the script's "SHOT" is the snapshot's path.
    int Run(const std::string& bytes, std::string script) {
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before the program starts.
        std::ofstream(dir_ / "PIC.GIF", std::ios::binary) << bytes;
        g_path = "D:\\PIC.GIF";
        // Replaces one placeholder per pass until none is left, so a script may take no snapshot
        // at all.
        for (size_t at; (at = script.find("SHOT")) != std::string::npos;)
            script.replace(at, 4, dir_ / "shot.png");
        std::ofstream(dir_ / "script.txt") << script;
        std::vector<std::string> words = {
            "gifview", "--display=headless", "--script=" + (dir_ / "script.txt"),
            "--mount=D:" + dir_.root().string(), "--snapshot=" + (dir_ / "end.png")};
        return RunHeadless(words, {"GIFVIEW.EXE", GifProgram}, &err_);
    }
    pc::Frame Shot() const { return ReadPng(dir_ / "shot.png"); }
    // Gives an empty string when the file is missing as well as when it is empty, so a non-empty
    // result proves that text was written.
    std::string EndText() const {
        std::ifstream in(dir_ / "end.txt");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    host::ScratchDir dir_;
    std::string err_;
};

// The DAC's 6 bits, widened back to 8 the way the screen shows them.
uint32_t Shown(const GifColorType& c) {
    // The top two of the six bits are repeated at the bottom, so full intensity stays full: 255
    // becomes 63, then 252 | 3 = 255. An input of 128 becomes 32, then 128 | 2 = 130.
    auto six = [](uint8_t v) {
        const uint32_t d = v >> 2;
        return (d << 2) | (d >> 4);
    };
    return six(c.Red) << 16 | six(c.Green) << 8 | six(c.Blue);
}

// The 50 spare rows split into 25 above and 25 below, so picture row y lands on screen row y + 25.
// The run's result of 2 comes from the KpDel key that ends the view.
TEST_F(GifViewRun, EgaSizedPictureIsCentredIn640x400WithItsColoursInSixBits) {
    const std::string bytes = giftest::SimpleGif(640, 350);
    const auto palette = giftest::Ramp(256);
    const giftest::Image image = giftest::Pattern(640, 350, 256);
    EXPECT_EQ(Run(bytes, "wait 10\nsnapshot SHOT\ntap KpDel\nwait 10\n"), 2) << err_;
    const pc::Frame f = Shot();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 400);
    // Around the picture the cleared screen shows colour 0 of the GIF's table.
    EXPECT_EQ(f.At(5, 24), Shown(palette[0])) << "above the picture";
    EXPECT_EQ(f.At(5, 375), Shown(palette[0])) << "below it";
    EXPECT_EQ(f.At(5, 25), Shown(palette[5]));
    // The last picture row. The pattern's index is (x + 3y) % 256, here 1052 % 256 = 28, so a
    // shift of one row would show another colour.
    EXPECT_EQ(f.At(5, 374), Shown(palette[(5 + 3 * 349) % 256]));
    for (auto [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{639, 0}, std::pair{77, 200},
                        std::pair{639, 349}}) {
        const uint8_t index = image.pixels[size_t(y * 640 + x)];
        EXPECT_EQ(f.At(x, y + 25), Shown(palette[index])) << x << "," << y;
    }
}

TEST_F(GifViewRun, WidePictureIsCentredIn800x600) {
    EXPECT_EQ(Run(giftest::SimpleGif(700, 300), "wait 10\nsnapshot SHOT\ntap Esc\nwait 10\n"), 0)
        << err_;
    const pc::Frame f = Shot();
    ASSERT_EQ(f.width, 800);
    ASSERT_EQ(f.height, 600);
    const auto palette = giftest::Ramp(256);
    // Row 151 is used because it is picture row 1, whose first pixel has index 3. On row 150 that
    // pixel has index 0, the same colour as the border, and the left edge could not be told apart.
    EXPECT_EQ(f.At(49, 151), Shown(palette[0]));
    EXPECT_EQ(f.At(50, 151), Shown(palette[3]));
    EXPECT_EQ(f.At(50, 150), Shown(palette[0]));
    // The bottom right pixel: (699 + 897) % 256 = 60.
    EXPECT_EQ(f.At(50 + 699, 150 + 299), Shown(palette[(699 + 3 * 299) % 256]));
    EXPECT_EQ(f.At(50 + 700, 151), Shown(palette[0]));
}

// Needs two runs. With `DebugMode` on, the snapshot catches the text shown before the picture,
// Space ends the pause and Esc ends the view. With it off there is no pause, so the same wait
// reaches the picture. The height follows from the width: 100 x 1024 / 1100 is 93 after rounding.
TEST_F(GifViewRun, PictureTooBigIsShownReducedToFitAndTheDebugLogSaysSo) {
    DebugMode = 1;
    EXPECT_EQ(Run(giftest::SimpleGif(1100, 100),
                  "wait 10\nsnapshot SHOT\ntap Space\nwait 10\ntap Esc\nwait 10\n"),
              0)
        << err_;
    std::ifstream in(dir_ / "shot.txt");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("Reduced from 1100x100 to 1024x93 to fit"), std::string::npos) << text;
    DebugMode = 0;
    EXPECT_EQ(Run(giftest::SimpleGif(1100, 100), "wait 10\nsnapshot SHOT\ntap Esc\nwait 10\n"), 0)
        << err_;
    const pc::Frame f = Shot();
    ASSERT_EQ(f.width, 1024);
    ASSERT_EQ(f.height, 768);
    // 1024 x 93, centred: rows 338 to 430, black above and below.
    EXPECT_EQ(f.At(512, 337), 0u);
    EXPECT_EQ(f.At(512, 431), 0u);
    // Samples 147 columns of a row inside the picture. Only a clear majority must be lit, since
    // the reduced picture may hold black pixels too.
    int lit = 0;
    for (int x = 0; x < 1024; x += 7) lit += f.At(x, 380) != 0u ? 1 : 0;
    EXPECT_GT(lit, 100);
}

// The snapshot is taken while the pause is waiting, so it holds text rather than the picture. The
// script therefore needs two keys, Space for the pause and Esc for the picture.
TEST_F(GifViewRun, DebugModeNamesTheModeChosenAndPausesBeforeSettingIt) {
    DebugMode = 1;
    EXPECT_EQ(Run(giftest::SimpleGif(640, 350),
                  "wait 10\nsnapshot SHOT\ntap Space\nwait 10\ntap Esc\nwait 10\n"),
              0)
        << err_;
    std::ifstream in(dir_ / "shot.txt");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("Choosing 640x400"), std::string::npos) << text;
    EXPECT_NE(text.find("Debug_Pause: Press a key..."), std::string::npos) << text;
}

// The script presses no key, and the result must still be 0 with text on the final screen.
TEST_F(GifViewRun, DamagedPictureIsNotShown) {
    std::string bytes = giftest::SimpleGif(200, 100);
    bytes.resize(bytes.size() / 2);
    EXPECT_EQ(Run(bytes, "wait 10\n"), 0) << err_;
    EXPECT_FALSE(EndText().empty()) << "still in text mode";
}

// Each `keys` string must end in a newline, because the test appends another script line directly
// after it.
struct KeyCase {
    const char* name;
    const char* keys;  // script lines
    int result;
};

// `GifViewRun` already derives from `testing::Test`, so only the parameter interface is added;
// `TestWithParam` would bring in a second `Test` base.
class GifViewKeyTest : public GifViewRun, public testing::WithParamInterface<KeyCase> {};

TEST_P(GifViewKeyTest, KeyDecidesWhatComesNext) {
    const std::string script = std::string("wait 5\n") + GetParam().keys + "wait 10\n";
    EXPECT_EQ(Run(giftest::SimpleGif(100, 100), script), GetParam().result) << err_;
    EXPECT_FALSE(EndText().empty()) << "back in text mode";
}

// Delete, keypad dot, period and capital S give 2; Insert, keypad zero and capital R give 3; the
// other keys here give 0. Case matters, as S gives 2 but s gives 0. The keypad keys are tried in
// both NumLock states, which must lead to the same result.
INSTANTIATE_TEST_SUITE_P(
    Keys, GifViewKeyTest,
    testing::Values(KeyCase{"DeleteWithNumLockOff", "tap KpDel\n", 2},
                    KeyCase{"KeypadDotWithNumLockOn", "tap NumLock\ntap KpDot\n", 2},
                    KeyCase{"GreyDelete", "tap Del\n", 2}, KeyCase{"CapitalS", "type S\n", 2},
                    KeyCase{"Period", "tap Period\n", 2},
                    KeyCase{"InsertWithNumLockOff", "tap KpIns\n", 3},
                    KeyCase{"KeypadZeroWithNumLockOn", "tap NumLock\ntap Kp0\n", 3},
                    KeyCase{"CapitalR", "type R\n", 3}, KeyCase{"Space", "tap Space\n", 0},
                    KeyCase{"Escape", "tap Esc\n", 0}, KeyCase{"SmallS", "type s\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
