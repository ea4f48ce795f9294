// The graphics controller's write path in planar memory: byte writes against a plain model
// of the card worked out a plane and a bit at a time, and block writes against the same
// bytes written one by one, with the picture changes each notes.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/vga.h"

namespace pc {
namespace {

// One setting of the write path's registers. The data_rotate field carries two values, as the
// register does: the rotate count in bits 0-2 and the logical function in bits 3-4.
struct PipelineCase {
    const char* name;
    uint8_t write_mode, data_rotate, set_reset, enable_set_reset, bit_mask, map_mask;
};

// One plane's byte for a CPU byte, as the card's documentation describes it.
uint8_t ModelPlane(const PipelineCase& c, int plane, uint8_t latch, uint8_t value) {
    const auto expand = [](bool bit) { return bit ? uint8_t(0xFF) : uint8_t(0x00); };
    // Write mode 1 copies the latch whole, so the CPU byte, rotate, function and bit mask play no
    // part.
    if (c.write_mode == 1) return latch;
    const int count = c.data_rotate & 7;
    // Rotates right. The & 7 turns a count of 0 into a left shift by 0 instead of 8, and the cast
    // drops what the shift pushes above bit 7. With count 3, 5Ah gives 0Bh | 40h = 4Bh.
    const uint8_t rotated = uint8_t((value >> count) | (value << ((8 - count) & 7)));
    uint8_t mask = c.bit_mask;
    uint8_t data;
    if (c.write_mode == 0) {
        // Each plane decides by its own enable bit. With set_reset 5 and enable_set_reset 6, plane
        // 1 gets 00h, plane 2 gets FFh, and planes 0 and 3 take the rotated byte.
        data = (c.enable_set_reset >> plane) & 1 ? expand((c.set_reset >> plane) & 1) : rotated;
    } else if (c.write_mode == 2) {
        // Write mode 2 reads the byte's low four bits as a colour, one bit a plane: 5Ah has low
        // bits 1010, so planes 1 and 3 get FFh and planes 0 and 2 get 00h.
        data = expand((value >> plane) & 1);
    } else {
        // Write mode 3 takes its data from set/reset whatever the enable bits say. The rotated CPU
        // byte only narrows the bit mask.
        data = expand((c.set_reset >> plane) & 1);
        mask &= rotated;
    }
    uint8_t out = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const bool d = (data >> bit) & 1, l = (latch >> bit) & 1;
        bool r;
        switch ((c.data_rotate >> 3) & 3) {
            case 1:
                r = d && l;
                break;
            case 2:
                r = d || l;
                break;
            case 3:
                r = d != l;
                break;
            default:
                r = d;
                break;
        }
        // The mask comes after the function: a masked-off bit is the plain latch bit, not the
        // function's result.
        if (!((mask >> bit) & 1)) r = l;
        out = uint8_t(out | (r << bit));
    }
    return out;
}

// Builds a machine per setting and wraps the picture stamps, so that both tests below start from
// the same memory, latches and registers.
class PipelineTest : public testing::TestWithParam<PipelineCase> {
  protected:
    // Lies clear of what the tests write, which ends below offset 640h, so the latch source bytes
    // stay as they were filled.
    static constexpr uint32_t kLatchOffset = 0x1234;
    static std::unique_ptr<Machine> Setup(const PipelineCase& c) {
        auto m = std::make_unique<Machine>();
        Registers r;
        r.ax = 0x0010;
        m->Interrupt(0x10, r);
        for (size_t p = 0; p < 4; ++p) {
            // Fills the planes directly, past the write path under test. The step of 61 makes the
            // planes differ: at the latch offset they hold 6Ch, A9h, E6h and 23h.
            for (size_t i = 0; i < 0x10000; ++i) m->vga().planes[p][i] = uint8_t(i * 7 + p * 61);
        }
        // Must follow the fill, since a read copies the four plane bytes at that address into the
        // latches.
        m->Read8(kVideoWindowStart + kLatchOffset);  // latches with something in them
        // A word written to an index port puts its low byte in the index and its high byte in the
        // data port behind it.
        m->OutWord(VgaPort::kSeqIndex, uint16_t(c.map_mask << 8 | SeqReg::kMapMask));
        m->OutWord(VgaPort::kGcIndex, uint16_t(c.write_mode << 8 | GcReg::kMode));
        m->OutWord(VgaPort::kGcIndex, uint16_t(c.data_rotate << 8 | GcReg::kDataRotate));
        m->OutWord(VgaPort::kGcIndex, uint16_t(c.set_reset << 8 | GcReg::kSetReset));
        m->OutWord(VgaPort::kGcIndex, uint16_t(c.enable_set_reset << 8 | GcReg::kEnableSetReset));
        m->OutWord(VgaPort::kGcIndex, uint16_t(c.bit_mask << 8 | GcReg::kBitMask));
        return m;
    }
    static bool Unchanged(Machine& m, const PictureStamp& stamp) {
        return m.vga().PictureUnchanged(stamp);
    }
    // Takes the stamp by scanning out a frame that is then thrown away. A later Unchanged call
    // tells whether the picture has changed since this point.
    static PictureStamp Stamp(Machine& m) {
        Frame frame;
        PictureStamp stamp;
        m.vga().ScanOut(frame, &stamp);
        return stamp;
    }
};

TEST_P(PipelineTest, ByteWritesMatchThePlainModel) {
    const PipelineCase& c = GetParam();
    auto m = Setup(c);
    std::array<uint8_t, 4> latches{};
    // The latches can't be read back as such, so they are taken from the bytes that Setup's read
    // loaded them from.
    for (size_t p = 0; p < 4; ++p) latches[p] = m->vga().planes[p][kLatchOffset];
    const uint8_t values[] = {0x00, 0xFF, 0x5A, 0xA5, 0x81, 0x3C, 0x0F, 0xC3};
    for (uint32_t i = 0; i < std::size(values); ++i) {
        // Steps of 37 send each value to its own address, the last at 203h, so no write meets the
        // result of an earlier one.
        const uint32_t offset = 0x100 + i * 37;
        std::array<uint8_t, 4> before{}, expected{};
        for (size_t p = 0; p < 4; ++p) {
            before[p] = m->vga().planes[p][offset];
            // A plane left out by the map mask keeps its old byte, whatever the model would give.
            expected[p] =
                (c.map_mask >> p) & 1 ? ModelPlane(c, int(p), latches[p], values[i]) : before[p];
        }
        const PictureStamp stamp = Stamp(*m);
        m->Write8(kVideoWindowStart + offset, values[i]);
        for (size_t p = 0; p < 4; ++p) {
            EXPECT_EQ(m->vga().planes[p][offset], expected[p])
                << "value " << int(values[i]) << " plane " << p;
        }
        // A write that stores the bytes already there must not count as a picture change, so the
        // expected answer comes from comparing memory, not from the fact that a write took place.
        EXPECT_EQ(Unchanged(*m, stamp), expected == before) << "value " << int(values[i]);
    }
}

TEST_P(PipelineTest, BlockWritesMatchByteWritesAndNoteTheSameChanges) {
    const PipelineCase& c = GetParam();
    // Two machines in the same state: a takes the block writes and b the same bytes singly.
    auto a = Setup(c), b = Setup(c);
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13 + 1);
    // The fill starts 1000 bytes on, well past the 300 copied bytes, so the two spans don't
    // overlap.
    const uint32_t start = kVideoWindowStart + 0x200, fill_start = start + 1000;
    // Twice over: the second time the same bytes meet the same latches and change nothing.
    for (int round = 0; round < 2; ++round) {
        const PictureStamp stamp_a = Stamp(*a), stamp_b = Stamp(*b);
        a->WriteSpan(start, bytes.data(), 0, bytes.size());
        // With a null source the span repeats the fill byte, here 96h, 80 times.
        a->WriteSpan(fill_start, nullptr, 0x96, 80);
        for (size_t i = 0; i < bytes.size(); ++i) b->Write8(start + uint32_t(i), bytes[i]);
        for (uint32_t i = 0; i < 80; ++i) b->Write8(fill_start + i, 0x96);
        for (size_t p = 0; p < 4; ++p) {
            EXPECT_TRUE(a->vga().planes[p] == b->vga().planes[p]) << "plane " << p;
        }
        EXPECT_EQ(Unchanged(*a, stamp_a), Unchanged(*b, stamp_b)) << "round " << round;
        // Writes depend on the latches and the CPU byte, not on the old destination byte, so a
        // repeated round stores the same values and must leave the picture unchanged.
        if (round == 1) {
            EXPECT_TRUE(Unchanged(*a, stamp_a));
        }
    }
}

// Data rotate values combine both parts: 1Dh is rotate by 5 with XOR. ModeOneLatches also sets
// rotate, set/reset and bit mask, to show that write mode 1 ignores them.
INSTANTIATE_TEST_SUITE_P(
    Settings, PipelineTest,
    testing::Values(PipelineCase{"ModeZeroStraight", 0, 0x00, 0x0, 0x0, 0xFF, 0x0F},
                    PipelineCase{"ModeZeroMapMask", 0, 0x00, 0x0, 0x0, 0xFF, 0x05},
                    PipelineCase{"ModeZeroBitMask", 0, 0x00, 0x0, 0x0, 0x3C, 0x0F},
                    PipelineCase{"ModeZeroRotate", 0, 0x03, 0x0, 0x0, 0xFF, 0x0F},
                    PipelineCase{"ModeZeroAnd", 0, 0x08, 0x0, 0x0, 0xF0, 0x0F},
                    PipelineCase{"ModeZeroOr", 0, 0x10, 0x0, 0x0, 0xFF, 0x0E},
                    PipelineCase{"ModeZeroRotateXor", 0, 0x1D, 0x0, 0x0, 0x7E, 0x0F},
                    PipelineCase{"ModeZeroSetResetAll", 0, 0x00, 0xA, 0xF, 0xFF, 0x0F},
                    PipelineCase{"ModeZeroSetResetSome", 0, 0x00, 0x5, 0x6, 0xFF, 0x0F},
                    PipelineCase{"ModeZeroSetResetXorMasked", 0, 0x18, 0x9, 0x3, 0x55, 0x0B},
                    PipelineCase{"ModeOneLatches", 1, 0x1B, 0x3, 0xF, 0x0F, 0x0F},
                    PipelineCase{"ModeTwo", 2, 0x00, 0x0, 0x0, 0xFF, 0x0F},
                    PipelineCase{"ModeTwoBitMaskOr", 2, 0x12, 0x0, 0xF, 0x99, 0x07},
                    PipelineCase{"ModeThreeCopy", 3, 0x00, 0xC, 0x0, 0xFF, 0x0F},
                    PipelineCase{"ModeThreeBitMask", 3, 0x00, 0x6, 0x0, 0xE7, 0x0F},
                    PipelineCase{"ModeThreeRotateXor", 3, 0x1A, 0xF, 0x0, 0xFF, 0x0D},
                    PipelineCase{"ModeThreeAnd", 3, 0x08, 0x5, 0x0, 0xFF, 0x0F}),
    [](const testing::TestParamInfo<PipelineCase>& info) { return std::string(info.param.name); });

// Read mode 1 against the same kind of model: a bit is set where every plane that counts
// has the compare colour's bit.
TEST(VgaColourCompare, ReadModeOneMatchesThePlainModel) {
    auto m = std::make_unique<Machine>();
    Registers r;
    r.ax = 0x0010;
    m->Interrupt(0x10, r);
    for (size_t p = 0; p < 4; ++p) {
        for (size_t i = 0; i < 64; ++i) m->vga().planes[p][i] = uint8_t(i * 29 + p * 83);
    }
    // The whole mode register is written, which leaves write mode 0 beside read mode 1.
    m->OutWord(VgaPort::kGcIndex, uint16_t(GcReg::kModeReadMode1 << 8 | GcReg::kMode));
    for (uint8_t colour = 0; colour < 16; ++colour) {
        // A care value of 0 leaves no plane to disagree, so the read must give FFh.
        for (uint8_t care : {uint8_t(0x0F), uint8_t(0x05), uint8_t(0x08), uint8_t(0x00)}) {
            m->OutWord(VgaPort::kGcIndex, uint16_t(colour << 8 | GcReg::kColourCompare));
            m->OutWord(VgaPort::kGcIndex, uint16_t(care << 8 | GcReg::kColourDontCare));
            for (uint32_t i = 0; i < 64; i += 7) {
                uint8_t expected = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    bool match = true;
                    for (size_t p = 0; p < 4; ++p) {
                        if (!((care >> p) & 1)) continue;
                        // One differing plane clears the match for good. At address 0 the planes
                        // hold 00h, 53h, A6h and F9h; colour 4 with care 5 wants plane 0 clear and
                        // plane 2 set, which gives A6h.
                        match &= ((m->vga().planes[p][i] >> bit) & 1) == ((colour >> p) & 1);
                    }
                    if (match) expected = uint8_t(expected | (1 << bit));
                }
                EXPECT_EQ(m->Read8(kVideoWindowStart + i), expected)
                    << "colour " << int(colour) << " care " << int(care) << " at " << i;
            }
        }
    }
}

}  // namespace
}  // namespace pc
