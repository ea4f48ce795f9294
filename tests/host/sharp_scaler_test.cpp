#include "host/sharp_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace host {
namespace {

// A picture with a different colour in every pixel, so any misplaced pixel shows.
std::vector<uint32_t> Pattern(int w, int h) {
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The colour is packed as 0xRRGGBB. Pixel (1, 0), for example, is 37, 5, 3, or
            // 0x250503.
            p[size_t(y) * size_t(w) + size_t(x)] = uint32_t((x * 37 + y * 11) & 0xFF) << 16 |
                                                   uint32_t((x * 5 + y * 71) & 0xFF) << 8 |
                                                   uint32_t((x * y + 3 * x) & 0xFF);
        }
    }
    return p;
}

// The output starts filled with a marker value, so a pixel that Scale leaves out shows up as
// wrong. The last argument of Scale is the row pitch, counted in pixels.
std::vector<uint32_t> Scaled(const std::vector<uint32_t>& src, int sw, int sh, int dw, int dh) {
    SharpScaler scaler;
    scaler.Configure(sw, sh, dw, dh);
    std::vector<uint32_t> out(size_t(dw) * size_t(dh), 0xDEADBEEF);
    scaler.Scale(src.data(), out.data(), dw);
    return out;
}

// The definition, computed plainly: enlarge by whole factors with nearest, then sample the
// result at each output pixel's centre with bilinear interpolation.
struct AxisSample {
    int s0, s1;
    double f;
};
// The factor k is dst / src rounded up, and at least 1. For 200 rows on 480, k is 3 and the
// enlarged picture has 600 rows. Output row 1 falls at 1.5 * 600 / 480 - 0.5 = 1.375, between
// enlarged rows 1 and 2, both from source row 0, so it stays pure. Row 2 falls at 2.625, between
// rows 2 and 3, and mixes source rows 0 and 1 with f = 0.625.
AxisSample Reference(int j, int src, int dst) {
    int k = std::max(1, (dst + src - 1) / src);
    double u = (j + 0.5) * double(k * src) / dst - 0.5;
    if (u < 0) u = 0;
    int i0 = int(std::floor(u));
    // At a whole factor the last sample lies exactly on the last enlarged pixel, and the one after
    // it would be outside the picture.
    int i1 = std::min(i0 + 1, k * src - 1);
    return {i0 / k, i1 / k, u - i0};
}

double Channel(uint32_t p, int shift) {
    return double((p >> shift) & 0xFF);
}

void ExpectMatchesDefinition(int sw, int sh, int dw, int dh) {
    std::vector<uint32_t> src = Pattern(sw, sh);
    std::vector<uint32_t> out = Scaled(src, sw, sh, dw, dh);
    int worst = 0;
    for (int y = 0; y < dh; ++y) {
        AxisSample ay = Reference(y, sh, dh);
        for (int x = 0; x < dw; ++x) {
            AxisSample ax = Reference(x, sw, dw);
            auto at = [&](int sx, int sy) { return src[size_t(sy) * size_t(sw) + size_t(sx)]; };
            for (int shift : {0, 8, 16}) {
                double top = (1 - ax.f) * Channel(at(ax.s0, ay.s0), shift) +
                             ax.f * Channel(at(ax.s1, ay.s0), shift);
                double bottom = (1 - ax.f) * Channel(at(ax.s0, ay.s1), shift) +
                                ax.f * Channel(at(ax.s1, ay.s1), shift);
                double want = (1 - ay.f) * top + ay.f * bottom;
                int got = int(Channel(out[size_t(y) * size_t(dw) + size_t(x)], shift));
                // The difference is rounded to whole levels and the largest is kept. Up to 2 of
                // 255 is allowed, since the scaler's output is whole numbers and the model's is
                // not.
                worst = std::max(worst, int(std::abs(got - want) + 0.5));
            }
        }
    }
    EXPECT_LE(worst, 2) << sw << "x" << sh << " -> " << dw << "x" << dh;
}

TEST(SharpScaler, MatchesEnlargeThenSmoothForEveryUsualSize) {
    ExpectMatchesDefinition(320, 200, 640, 480);    // mode 13h in the default window
    ExpectMatchesDefinition(720, 400, 640, 480);    // text shrunk a little
    ExpectMatchesDefinition(720, 400, 1440, 1080);  // text full screen
    ExpectMatchesDefinition(640, 480, 1000, 750);
    ExpectMatchesDefinition(7, 5, 23, 17);
    // Column patterns with long, odd and single-column periods, and shrinking.
    ExpectMatchesDefinition(720, 400, 1280, 960);
    ExpectMatchesDefinition(640, 400, 1440, 1080);
    ExpectMatchesDefinition(721, 400, 997, 600);
    ExpectMatchesDefinition(9, 3, 8, 3);
    ExpectMatchesDefinition(1, 1, 5, 5);
    // Rows read up to their last pixel in windows of 16 columns, and far smaller windows.
    ExpectMatchesDefinition(20, 4, 33, 4);
    ExpectMatchesDefinition(1024, 768, 640, 480);
    ExpectMatchesDefinition(1440, 20, 400, 20);
}

// The same definition in the scaler's own integers: each output centre in 1/256ths of an
// enlarged pixel, rounded, and each channel mixed as (a x (256 - w) + b x w + 128) / 256,
// across and then down. Whichever vector instructions the processor runs the scaler with,
// every pixel is this one exactly.
struct ExactTap {
    int s0, s1, weight;
};
ExactTap ExactSample(int j, int src, int dst) {
    const int64_t k = std::max<int64_t>(1, (int64_t(dst) + src - 1) / src), big = k * src;
    const int64_t u =
        std::max<int64_t>(0, ((2 * int64_t(j) + 1) * big * 256 + dst) / (2 * int64_t(dst)) - 128);
    const int s0 = int((u >> 8) / k), s1 = int(std::min<int64_t>(((u >> 8) + 1) / k, src - 1));
    return {s0, s1, s1 == s0 ? 0 : int(u & 0xFF)};
}

TEST(SharpScaler, EveryPixelIsTheIntegerMixExactly) {
    const int sizes[][4] = {{720, 400, 640, 480},   {720, 400, 1280, 960},  {720, 400, 1440, 1080},
                            {640, 400, 1440, 1080}, {320, 200, 1440, 1080}, {640, 350, 1024, 768},
                            {1024, 768, 800, 600},  {721, 400, 997, 600},   {20, 4, 33, 4},
                            {17, 9, 50, 31},        {720, 400, 300, 200}};
    for (const auto& size : sizes) {
        const int sw = size[0], sh = size[1], dw = size[2], dh = size[3];
        const std::vector<uint32_t> src = Pattern(sw, sh);
        const std::vector<uint32_t> out = Scaled(src, sw, sh, dw, dh);
        std::vector<ExactTap> columns;
        for (int x = 0; x < dw; ++x) columns.push_back(ExactSample(x, sw, dw));
        int wrong = 0;
        for (int y = 0; y < dh; ++y) {
            const ExactTap row = ExactSample(y, sh, dh);
            for (int x = 0; x < dw; ++x) {
                const ExactTap& c = columns[size_t(x)];
                const auto across = [&](int sy) {
                    const uint32_t* line = &src[size_t(sy) * size_t(sw)];
                    return Blend(line[c.s0], line[c.s1], c.weight);
                };
                const uint32_t want = Blend(across(row.s0), across(row.s1), row.weight);
                wrong += out[size_t(y) * size_t(dw) + size_t(x)] != want;
            }
        }
        EXPECT_EQ(wrong, 0) << sw << "x" << sh << " -> " << dw << "x" << dh;
    }
}

// With factors 2 and 3 each sample falls exactly on an enlarged pixel, so nothing is mixed and no
// tolerance is needed.
TEST(SharpScaler, WholeFactorsCopyPixelsExactly) {
    std::vector<uint32_t> src = Pattern(5, 3);
    std::vector<uint32_t> out = Scaled(src, 5, 3, 10, 9);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 10; ++x) {
            ASSERT_EQ(out[size_t(y) * 10 + size_t(x)], src[size_t(y / 3) * 5 + size_t(x / 2)])
                << x << "," << y;
        }
    }
    EXPECT_EQ(Scaled(src, 5, 3, 5, 3), src);
}

TEST(SharpScaler, StaysSharpInsidePixels) {
    // 320x200 at 640x480: columns double exactly, and each row is either a source row or a
    // mix of two neighbouring ones, never anything wider.
    std::vector<uint32_t> src = Pattern(320, 200);
    std::vector<uint32_t> out = Scaled(src, 320, 200, 640, 480);
    int pure_rows = 0;
    for (int y = 0; y < 480; ++y) {
        AxisSample ay = Reference(y, 200, 480);
        bool pure = true;
        for (int x = 0; x < 640 && pure; ++x) {
            pure = out[size_t(y) * 640 + size_t(x)] == src[size_t(ay.s0) * 320 + size_t(x / 2)];
        }
        pure_rows += pure;
    }
    // Output rows are 600 / 480 = 1.25 enlarged rows apart, and a mix needs a sample inside the
    // one-row gap at a source boundary, so no gap can catch two.
    EXPECT_GE(pure_rows, 480 - 200);  // at most one blended row per source row boundary
}

// Rows are 3 wide at a pitch of 5, so columns 3 and 4 must keep their fill. The source has a
// single colour, which mixing cannot change, so just the place of the writes is tested.
TEST(SharpScaler, WritesOnlyItsRowsAtThePitch) {
    std::vector<uint32_t> src(4, 0x123456);
    SharpScaler scaler;
    scaler.Configure(2, 2, 3, 2);
    std::vector<uint32_t> out(5 * 2, 0xAAAAAA);
    scaler.Scale(src.data(), out.data(), 5);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(out[size_t(y) * 5 + size_t(x)], x < 3 ? 0x123456u : 0xAAAAAAu);
        }
    }
}

// The null source also shows that nothing is read when the sizes are empty.
TEST(SharpScaler, EmptySizesDoNothing) {
    SharpScaler scaler;
    scaler.Configure(0, 0, 10, 10);
    std::vector<uint32_t> out(100, 7);
    scaler.Scale(nullptr, out.data(), 10);
    EXPECT_EQ(out, std::vector<uint32_t>(100, 7));
}

// The weight runs from 0, all first colour, to 256, all second. At 128 a channel of 255 gives
// 127.5 and must round up to 0x80; at 64 it keeps 191.25, which is 0xBF.
TEST(Blend, MixesEachChannelOnItsOwn) {
    EXPECT_EQ(Blend(0xFF8000, 0x0080FF, 0), 0xFF8000u);
    EXPECT_EQ(Blend(0xFF8000, 0x0080FF, 256), 0x0080FFu);
    EXPECT_EQ(Blend(0xFF0000, 0x0000FF, 128), 0x800080u);
    EXPECT_EQ(Blend(0x00FF00, 0x000000, 64), 0x00BF00u);
}

}  // namespace
}  // namespace host
