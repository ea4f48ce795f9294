#include "kits/bgi/ega.h"

#include <algorithm>
#include <cstring>

#include "machine/vga.h"
#include "runtime/dos.h"
#include "runtime/far.h"

namespace bgi::ega {

namespace {

using pc::GcReg;
using pc::SeqReg;
using pc::VgaPort;
// Plots and spans use write mode 3: the colour comes from the set/reset register, and the
// byte written is the bit mask, so a pixel costs no register write. Rows of images use
// write mode 0 through the map mask.
constexpr uint8_t kWriteMode0 = 0, kWriteMode3 = 3;

const rt::far_ptr<uint8_t> kScreen(0xA000, 0);

// What the registers hold, so repeated values are not written again.
uint8_t SetReset = 0, EnableSetReset = 0, Function = 0, Mode = 0, MapMask = 0x0F, BitMask = 0xFF;
// Plots waiting to be written: pixels of one colour in one byte go out as one masked write.
uint16_t PendingOffset = 0;
uint8_t PendingMask = 0, PendingColour = 0;
// Plots gathered in a map of the screen while a shape of one colour is drawn with copy,
// and the rows and byte columns they touched.
bool Gathering = false;
uint8_t GatherColour = 0;
uint8_t GatherMap[kRowBytes * kHeight];
uint16_t GatherList[kRowBytes * kHeight];  // the bytes touched, in the order first touched
int GatherCount = 0;

void Gc(uint8_t index, uint8_t value) {
    rt::outport(VgaPort::kGcIndex, uint16_t(index | (value << 8)));
}
void SetMode(uint8_t mode) {
    if (mode != Mode) Gc(GcReg::kMode, Mode = mode);
}
void SetColour(uint8_t colour) {
    if (colour != SetReset) Gc(GcReg::kSetReset, SetReset = colour);
}
void SetEnableSetReset(uint8_t planes) {
    if (planes != EnableSetReset) Gc(GcReg::kEnableSetReset, EnableSetReset = planes);
}
void SetBitMask(uint8_t mask) {
    if (mask != BitMask) Gc(GcReg::kBitMask, BitMask = mask);
}
void SetMapMask(uint8_t mask) {
    if (mask != MapMask) {
        rt::outport(VgaPort::kSeqIndex, uint16_t(SeqReg::kMapMask | ((MapMask = mask) << 8)));
    }
}
uint16_t Offset(int x, int y) {
    return uint16_t(y * kRowBytes + (x >> 3));
}
// Writes colour to the bits of `mask` at offset. The read loads the latches, which keep the
// other bits and which the logical function combines with; a whole byte copied needs none.
void Put(uint16_t offset, uint8_t mask, uint8_t colour) {
    SetMode(kWriteMode3);
    SetColour(colour);
    if (mask != 0xFF || Function != 0) (void)uint8_t(kScreen[offset]);
    kScreen[offset] = mask;
}

}  // namespace

namespace {

// Gathered bytes came after the plot that was waiting (any other plot writes them first),
// so they go out after it, each byte once.
[[gnu::noinline]] void WriteGathered() {
    for (int i = 0; i < GatherCount; ++i) {
        const uint16_t offset = GatherList[i];
        Put(offset, GatherMap[offset], GatherColour);
        GatherMap[offset] = 0;
    }
    GatherCount = 0;
}

}  // namespace

void Flush() {
    if (PendingMask != 0) {
        Put(PendingOffset, PendingMask, PendingColour);
        PendingMask = 0;
    }
    if (GatherCount != 0) WriteGathered();
}

void BeginGather(uint8_t colour) {
    Flush();
    Gathering = true;
    GatherColour = colour;
}

void EndGather() {
    Flush();
    Gathering = false;
}

void Begin() {
    PendingMask = 0;
    Gathering = false;
    GatherCount = 0;
    std::memset(GatherMap, 0, sizeof GatherMap);
    Gc(GcReg::kSetReset, SetReset = 0);
    Gc(GcReg::kEnableSetReset, EnableSetReset = 0);
    Gc(GcReg::kDataRotate, Function = 0);
    Gc(GcReg::kMode, Mode = kWriteMode3);
    Gc(GcReg::kBitMask, BitMask = 0xFF);
    Gc(GcReg::kColourDontCare, 0x0F);
    rt::outport(VgaPort::kSeqIndex, uint16_t(SeqReg::kMapMask | ((MapMask = 0x0F) << 8)));
}

void SetFunction(uint8_t function) {
    if (function == Function) return;
    Flush();
    Gc(GcReg::kDataRotate, Function = function);
}

namespace {

// The bits of `mask` at offset in colour, waiting with the plots already there when they
// can be written together.
[[gnu::noinline]] void WaitAfterFlush(uint16_t offset, uint8_t mask, uint8_t colour) {
    Flush();
    PendingOffset = offset;
    PendingMask = mask;
    PendingColour = colour;
}

inline void PlotMask(uint16_t offset, uint8_t mask, uint8_t colour) {
    if (Gathering) [[unlikely]] {
        if (colour == GatherColour && Function == 0) {
            uint8_t& gathered = GatherMap[offset];
            if (gathered == 0) GatherList[GatherCount++] = offset;
            gathered |= mask;
            return;
        }
        Flush();  // a plot of its own: what was gathered goes first
    }
    // Pixels already waiting are written first when the function is exclusive or, so a plot
    // twice undoes itself; copied, the second plot changes nothing.
    if (PendingMask != 0 && offset == PendingOffset && colour == PendingColour &&
        (!(PendingMask & mask) || Function == 0)) {
        PendingMask |= mask;
        return;
    }
    WaitAfterFlush(offset, mask, colour);
}

}  // namespace

void Plot(int x, int y, uint8_t colour) {
    PlotMask(Offset(x, y), uint8_t(0x80 >> (x & 7)), colour);
}

uint8_t Read(int x, int y) {
    Flush();
    const uint16_t offset = Offset(x, y);
    const uint8_t bit = uint8_t(0x80 >> (x & 7));
    uint8_t colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        Gc(GcReg::kReadMapSelect, uint8_t(plane));
        if (kScreen[offset] & bit) colour |= uint8_t(1 << plane);
    }
    return colour;
}

namespace {

// Bytes column_from .. column_to of row y, the bits of `bits` in colour: one masked write
// each (with the current function), the latches loaded first where bits are kept.
void PutColumns(int y, int x0, int x1, uint8_t bits, uint8_t colour) {
    for (int column = x0 >> 3; column <= x1 >> 3; ++column) {
        uint8_t mask = bits;
        if (column == x0 >> 3) mask &= uint8_t(0xFF >> (x0 & 7));
        if (column == x1 >> 3) mask &= uint8_t(0xFF << (7 - (x1 & 7)));
        if (mask != 0) Put(Offset(column * 8, y), mask, colour);
    }
}

// `count` whole bytes of row y from byte column `column`, copied, in the pattern's colours.
// Each plane's byte is all ones, all zeros, the pattern or its inverse: write mode 0 with
// set/reset gives the planes where both colours agree and the pattern to the rest, then
// the planes that want the inverse get it through the map mask. Every bit of each byte is
// written, so no latches are needed and the bytes go to the card as blocks. Write mode 0
// and the enabled set/reset planes stay for the next span; plots set write mode 3 again.
// `set_reset` is either colour: only the planes where they agree take it.
void PatternBytes(int y, int column, int count, uint8_t pattern, uint8_t set_reset, uint8_t colour,
                  uint8_t background) {
    const uint8_t agree = uint8_t(~(colour ^ background) & 0x0F);
    const uint8_t inverse = uint8_t(~colour & background & 0x0F);
    const rt::far_void at = rt::MK_FP(0xA000, uint16_t(y * kRowBytes + column));
    SetMode(kWriteMode0);
    SetBitMask(0xFF);
    SetColour(set_reset);
    SetEnableSetReset(agree);
    rt::far_memset(at, pattern, size_t(count));
    if (inverse != 0) {  // planes where the colours disagree: set/reset is off for them
        SetMapMask(inverse);
        rt::far_memset(at, uint8_t(~pattern), size_t(count));
        SetMapMask(0x0F);
    }
}

}  // namespace

void Run(int y, int x0, int x1, uint8_t colour) {
    if (x0 > x1) return;
    const int first = x0 >> 3, last = x1 >> 3;
    if (first == last) {  // within one byte: one plot of its bits
        PlotMask(uint16_t(y * kRowBytes + first),
                 uint8_t((0xFF >> (x0 & 7)) & (0xFF << (7 - (x1 & 7)))), colour);
        return;
    }
    const int whole_from = (x0 & 7) ? first + 1 : first, whole_to = (x1 & 7) != 7 ? last - 1 : last;
    // Copied whole bytes take the set/reset colour in write mode 3 without the latches, as
    // a block; the rest are plots a byte at a time.
    const bool block =
        Function == 0 && whole_to - whole_from >= 1 && !(Gathering && colour == GatherColour);
    for (int column = first; column <= last; ++column) {
        if (block && column == whole_from) {
            Flush();
            SetMode(kWriteMode3);
            SetColour(colour);
            SetBitMask(0xFF);
            rt::far_memset(rt::MK_FP(0xA000, uint16_t(y * kRowBytes + whole_from)), 0xFF,
                           size_t(whole_to - whole_from + 1));
            column = whole_to;
            continue;
        }
        uint8_t mask = 0xFF;
        if (column == first) mask &= uint8_t(0xFF >> (x0 & 7));
        if (column == last) mask &= uint8_t(0xFF << (7 - (x1 & 7)));
        PlotMask(uint16_t(y * kRowBytes + column), mask, colour);
    }
}

void PatternSpan(int y, int x0, int x1, uint8_t pattern, uint8_t colour, uint8_t background) {
    Flush();
    if (x0 > x1) return;
    const uint8_t saved = Function;
    SetFunction(0);
    const bool two = pattern != 0xFF && colour != background;
    const int first = x0 >> 3, last = x1 >> 3;
    const int whole_from = (x0 & 7) ? first + 1 : first, whole_to = (x1 & 7) != 7 ? last - 1 : last;
    // The pattern's ones in the colour, then its zeros in the background colour: the
    // set/reset register changes at most twice a span. Whole bytes in the middle go as
    // blocks, between the two passes over the ends.
    const uint8_t ones = two ? pattern : 0xFF, zeros = uint8_t(~pattern);
    if (whole_to - whole_from >= 1) {
        const auto ends = [&](uint8_t bits, uint8_t fill) {
            if (whole_from > first) PutColumns(y, x0, whole_from * 8 - 1, bits, fill);
            if (whole_to < last) PutColumns(y, whole_to * 8 + 8, x1, bits, fill);
        };
        // The passes touch different bits, so the one in the colour the set/reset register
        // already holds goes first; the blocks take either, as they use it only on planes
        // where both colours agree.
        if (two && SetReset == background) {
            ends(zeros, background);
            PatternBytes(y, whole_from, whole_to - whole_from + 1, pattern, background, colour,
                         background);
            ends(ones, colour);
        } else {
            ends(ones, colour);
            PatternBytes(y, whole_from, whole_to - whole_from + 1, pattern, colour, colour,
                         background);
            if (two) ends(zeros, background);
        }
    } else if (two && SetReset == background) {
        PutColumns(y, x0, x1, zeros, background);
        PutColumns(y, x0, x1, ones, colour);
    } else {
        PutColumns(y, x0, x1, ones, colour);
        if (two) PutColumns(y, x0, x1, zeros, background);
    }
    SetFunction(saved);
}

void ReadRow(int y, int x0, int n, uint8_t* colours) {
    Flush();
    for (int i = 0; i < n; ++i) colours[i] = 0;
    if (n <= 0) return;
    const int x1 = x0 + n - 1;
    for (int plane = 0; plane < 4; ++plane) {
        Gc(GcReg::kReadMapSelect, uint8_t(plane));
        for (int column = x0 >> 3; column <= x1 >> 3; ++column) {
            const uint8_t bits = kScreen[uint16_t(y * kRowBytes + column)];
            for (int b = 0; b < 8; ++b) {
                const int x = column * 8 + b;
                if (x < x0 || x > x1) continue;
                if (bits & (0x80 >> b)) colours[x - x0] |= uint8_t(1 << plane);
            }
        }
    }
}

void WriteRow(int y, int x0, int n, const uint8_t* colours) {
    Flush();
    if (n <= 0) return;
    const int x1 = x0 + n - 1;
    // Write mode 0 with no rotation or set/reset: each plane's byte goes through the bit mask.
    SetMode(kWriteMode0);
    SetEnableSetReset(0);
    const uint8_t saved = Function;
    SetFunction(0);
    for (int column = x0 >> 3; column <= x1 >> 3; ++column) {
        uint8_t mask = 0;
        uint8_t planes[4] = {0, 0, 0, 0};
        for (int b = 0; b < 8; ++b) {
            const int x = column * 8 + b;
            if (x < x0 || x > x1) continue;
            mask |= uint8_t(0x80 >> b);
            for (int plane = 0; plane < 4; ++plane) {
                if (colours[x - x0] & (1 << plane)) planes[plane] |= uint8_t(0x80 >> b);
            }
        }
        const uint16_t offset = uint16_t(y * kRowBytes + column);
        SetBitMask(mask);
        (void)uint8_t(kScreen[offset]);
        for (int plane = 0; plane < 4; ++plane) {
            SetMapMask(uint8_t(1 << plane));
            kScreen[offset] = planes[plane];
        }
    }
    SetMapMask(0x0F);
    SetBitMask(0xFF);
    SetMode(kWriteMode3);
    SetFunction(saved);
}

void MatchBytes(int y, int column, int count, uint8_t colour, uint8_t* bits) {
    Flush();
    Gc(GcReg::kColourCompare, colour);
    SetMode(kWriteMode3 | GcReg::kModeReadMode1);
    for (int i = 0; i < count; ++i) bits[i] = kScreen[uint16_t(y * kRowBytes + column + i)];
    SetMode(kWriteMode3);
}

}  // namespace bgi::ega
