// The scan-out's inner loops against the plain definition of each: whichever instructions
// the processor runs them with, the pixels are the same, at every length and at the wrap
// of the planes.
#include "machine/scanout_simd.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// The multiplier is odd, so the 256 entries stay distinct after the cut to 24 bits, and a lookup
// of the wrong index cannot give the right colour by chance. Entry 0 is 0x010305 and entry 1 is
// 0x402030. The top byte is always clear, so no entry can equal the 0xDEADBEEF marker.
std::array<uint32_t, 256> Colours() {
    std::array<uint32_t, 256> colours{};
    for (uint32_t i = 0; i < 256; ++i) colours[i] = (i * 0x3F1D2Bu + 0x10305u) & 0xFFFFFF;
    return colours;
}

TEST(ScanOutLoops, ColourLookupMatchesTheTableAtEveryLengthAndOffset) {
    const auto colours = Colours();
    const pc::scan::ColourTable table(colours.data());
    std::vector<uint8_t> bytes(300);
    // 37 is odd, so 256 bytes in a row take every value once and the lookup meets the whole table.
    // The furthest read is 63 + 200 = 263, within the 300 bytes.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + 11);
    for (size_t start : {0, 1, 63}) {
        for (size_t n : {0, 1, 63, 64, 65, 128, 200}) {
            // The extra element is a guard. With n 0 it is the only one and must come through
            // untouched.
            std::vector<uint32_t> out(n + 1, 0xDEADBEEF);
            pc::scan::LookupColours(bytes.data() + start, out.data(), n, table);
            for (size_t i = 0; i < n; ++i) ASSERT_EQ(out[i], colours[bytes[start + i]]) << n;
            EXPECT_EQ(out[n], 0xDEADBEEFu) << "nothing written past the end, n " << n;
        }
    }
}

TEST(ScanOutLoops, PackedLineTakesPlanesInTurnAndWrapsAt64K) {
    const auto colours = Colours();
    const pc::scan::ColourTable table(colours.data());
    // Static because the four planes take 256 KiB, a lot to put on the stack.
    static std::array<std::array<uint8_t, 0x10000>, 4> planes;
    for (int p = 0; p < 4; ++p) {
        // i * 7 alone repeats every 256 bytes. Adding i / 256 makes each 256-byte page differ, and
        // p * 61 makes the planes differ at one offset, so a wrong page or plane shows.
        for (size_t i = 0; i < planes[0].size(); ++i)
            planes[size_t(p)][i] = uint8_t(i * 7 + p * 61 + i / 256);
    }
    const uint8_t* const list[4] = {planes[0].data(), planes[1].data(), planes[2].data(),
                                    planes[3].data()};
    // The last two starts cross the end of the planes: from 0x3FF0 cell 16 is the first to wrap,
    // from 0x3FFF cell 1 is.
    for (uint32_t address : {0u, 5u, 0x3FF0u, 0x3FFFu}) {
        const int cells = 81;
        std::vector<uint32_t> out(size_t(4 * cells));
        pc::scan::PackedDoublewordLine(list, address, cells, table, out.data());
        for (int c = 0; c < cells; ++c) {
            // Each cell moves four bytes on in every plane, cut to 16 bits: address 0x3FFF gives
            // offset 0xFFFC, and the next cell 0x10000, which becomes 0.
            const uint32_t offset = ((address + uint32_t(c)) << 2) & 0xFFFF;
            for (int p = 0; p < 4; ++p) {
                ASSERT_EQ(out[size_t(4 * c + p)], colours[planes[size_t(p)][offset]])
                    << "address " << address << " cell " << c;
            }
        }
    }
}

TEST(ScanOutLoops, TextCellsTakeForegroundWhereTheirDotsAreSet) {
    // Two glyph lines: 10000001 in a plain cell and in a line-drawing one (the ninth dot
    // repeats the eighth), then a blank.
    static const uint8_t glyph[32] = {0x81, 0x00};
    const pc::scan::TextCellLine cells[3] = {
        {glyph, pc::scan::PlainMasks(), 0xAAAAAA, 0x111111},
        {glyph, pc::scan::LineGraphicsMasks(), 0xBBBBBB, 0x222222},
        {glyph + 1, pc::scan::PlainMasks(), 0xCCCCCC, 0x333333},
    };
    for (int width : {8, 9}) {
        std::vector<uint32_t> out(size_t(3 * width + 1), 0xDEADBEEF);
        pc::scan::TextLine(cells, 3, 0, width, out.data());
        for (int c = 0; c < 3; ++c) {
            for (int lane = 0; lane < width; ++lane) {
                // Lane 0 is bit 7 of the glyph byte, so 0x81 sets lanes 0 and 7.
                bool set = c < 2 && (lane == 0 || lane == 7);
                if (c == 1 && lane == 8) set = true;
                EXPECT_EQ(out[size_t(c * width + lane)], set ? cells[c].fg : cells[c].bg)
                    << "width " << width << " cell " << c << " lane " << lane;
            }
        }
        EXPECT_EQ(out[size_t(3 * width)], 0xDEADBEEFu) << "width " << width;
        // Glyph line 1 of the first cells is blank.
        pc::scan::TextLine(cells, 1, 1, width, out.data());
        EXPECT_EQ(out[0], 0x111111u);
    }
}

}  // namespace
