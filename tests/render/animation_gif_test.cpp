// Animated GIFs of ANSI animations, read back with giflib: the screens as frames at the
// virtual PC's pace (screens closer than the shortest delay merged into the later one),
// each the changed rectangle only, and the frames put together are the screens drawn.
#include "render/animation_gif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace render {
namespace {

CellPicture Look() {
    CellPicture look;
    look.columns = 4;
    look.lines = 2;
    look.font_height = 2;
    look.font.assign(256 * 2, 0);
    look.font[1 * 2] = look.font[1 * 2 + 1] = 0xFF;  // glyph 1: a full block
    for (int i = 0; i < 16; ++i) look.palette[size_t(i)] = {uint8_t(i * 16), uint8_t(i), 0};
    return look;
}

AnimationFrame Frame(int64_t ms, std::vector<ScreenCell> cells) {
    return {ms * 1'000'000, std::move(cells)};
}

constexpr ScreenCell kBlank{0, 0x07}, kRed{1, 0x04}, kBlue{1, 0x01};

std::vector<uint8_t> Drawn(const CellPicture& look, const RasterStyle& style,
                           const std::vector<ScreenCell>& cells) {
    CellPicture p = look;
    p.cells = cells;
    const int width = look.columns * CellWidth(look, style);
    std::vector<uint8_t> pixels(size_t(width) * size_t(look.lines * look.font_height));
    for (int y = 0; y < look.lines * look.font_height; ++y) {
        RasterScanLine(p, style, y / look.font_height, y % look.font_height,
                       &pixels[size_t(y) * size_t(width)]);
    }
    return pixels;
}

TEST(AnimationGifTest, ScreensBecomeFramesAtTheirTimesAndAddUpToTheScreensDrawn) {
    const CellPicture look = Look();
    RasterStyle style;
    style.cell_width = 8;
    const std::vector<ScreenCell> a(8, kBlank),
        b{kRed, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank},
        c{kRed, kBlank, kBlank, kBlank, kBlank, kBlank, kBlue, kBlank};
    // 5 ms after the first, the second screen replaces it: one frame, the later screen.
    const std::vector<AnimationFrame> frames{Frame(0, a), Frame(5, b), Frame(30, c), Frame(100, a)};
    const std::string path = "/tmp/animation_gif_test_" + std::to_string(::getpid()) + ".gif";
    std::string error;
    ASSERT_TRUE(WriteAnimationGif(look, style, frames, path, &error)) << error;

    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 32);
    EXPECT_EQ(gif->SHeight, 4);
    ASSERT_EQ(gif->ImageCount, 3);
    const std::vector<std::vector<ScreenCell>> screens{b, c, a};
    const int delays[] = {3, 7, 0};
    std::vector<uint8_t> canvas(32 * 4, 0xFF);
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, delays[i]) << "frame " << i;
        EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                canvas[size_t((d.Top + y) * 32 + d.Left + x)] =
                    image.RasterBits[size_t(y * d.Width + x)];
            }
        }
        EXPECT_EQ(canvas, Drawn(look, style, screens[size_t(i)])) << "frame " << i;
        // After the first, only what changed: the blue cell is one cell of 8 x 2 dots.
        if (i == 1) {
            EXPECT_EQ(d.Width, 8);
            EXPECT_EQ(d.Height, 2);
            EXPECT_EQ(d.Left, 16);
            EXPECT_EQ(d.Top, 2);
        }
    }
    // The animation plays once, as the viewer's does: no looping extension.
    for (int i = 0; i < gif->ImageCount; ++i) {
        for (int e = 0; e < gif->SavedImages[i].ExtensionBlockCount; ++e) {
            EXPECT_NE(gif->SavedImages[i].ExtensionBlocks[e].Function, APPLICATION_EXT_FUNC_CODE);
        }
    }
    DGifCloseFile(gif, &code);
    ::unlink(path.c_str());
}

TEST(AnimationGifTest, NoFramesIsAFailureAndLeavesNoFile) {
    const std::string path = "/tmp/animation_gif_test_empty_" + std::to_string(::getpid()) + ".gif";
    std::string error;
    EXPECT_FALSE(WriteAnimationGif(Look(), RasterStyle{}, {}, path, &error));
    EXPECT_EQ(::access(path.c_str(), F_OK), -1);
}

}  // namespace
}  // namespace render
