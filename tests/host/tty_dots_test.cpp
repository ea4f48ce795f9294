#include "host/tty_dots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace host {
namespace {

constexpr uint32_t kPurple = 0x550055, kWhite = 0xFFFFFF;

int Count(const std::vector<uint32_t>& pixels, uint32_t colour) {
    return int(std::count(pixels.begin(), pixels.end(), colour));
}

TEST(SpreadDots, LoneBrightPixelsFillTheirBoxOthersStay) {
    std::vector<uint32_t> pixels(20 * 10, kPurple);
    pixels[5 * 20 + 5] = kWhite;  // a dot
    for (int x = 12; x < 18; ++x) {
        for (int y = 2; y < 8; ++y) pixels[size_t(y) * 20 + size_t(x)] = kWhite;  // a patch
    }
    SpreadDots(pixels, 20, 10, 3, 4);
    for (int y = 4; y < 8; ++y) {  // the box of the grid of 3x4 boxes that holds (5, 5)
        for (int x = 3; x < 6; ++x) EXPECT_EQ(pixels[size_t(y) * 20 + size_t(x)], kWhite);
    }
    EXPECT_EQ(Count(pixels, kWhite), 12 + 36) << "the patch is no dot and stays its size";
}

TEST(SpreadDots, DimDotsOnFlatGroundSpreadButNotAmongNoise) {
    constexpr uint32_t kDim = 0x612845;  // the dot tunnel's far dots: 57 brighter than purple
    std::vector<uint32_t> pixels(20 * 10, kPurple);
    pixels[5 * 20 + 5] = kDim;
    // The right half is noise: every pixel differs from its neighbours, the dim one too.
    for (int y = 0; y < 10; ++y) {
        for (int x = 10; x < 20; ++x)
            pixels[size_t(y) * 20 + size_t(x)] = 0x500050 + uint32_t(x * 3 + y * 7);
    }
    pixels[5 * 20 + 15] = kDim;
    SpreadDots(pixels, 20, 10, 3, 4);
    EXPECT_EQ(Count(pixels, kDim), 12 + 1)
        << "the dot on purple fills its box, the one in noise stays";
}

TEST(SpreadDots, BoxesNarrowerThanAPixelAreOnePixelWide) {
    std::vector<uint32_t> pixels(10 * 10, kPurple);
    pixels[55] = kWhite;
    SpreadDots(pixels, 10, 10, 0, 4);
    EXPECT_EQ(Count(pixels, kWhite), 4);
}

TEST(SpreadDots, DarkDotsAndOneToOnePicturesAreLeftAlone) {
    std::vector<uint32_t> pixels(10 * 10, kWhite);
    pixels[55] = 0x000000;
    std::vector<uint32_t> before = pixels;
    SpreadDots(pixels, 10, 10, 3, 4);
    EXPECT_EQ(pixels, before);
    pixels.assign(100, kPurple);
    pixels[55] = kWhite;
    before = pixels;
    SpreadDots(pixels, 10, 10, 1, 1);
    EXPECT_EQ(pixels, before);
}

}  // namespace
}  // namespace host
