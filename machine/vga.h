// The VGA card: four 64 KB planes, its register files, the DAC, and the scan-out that turns
// register state and memory into a picture.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "machine/frame.h"
#include "machine/registers.h"
#include "machine/svga.h"

namespace pc {

class Machine;

// The card's ports and register indexes, with the bits the machine and the programs use.
// Everything that programs the card, the BIOS, the scan-out and the programs alike, says
// these names rather than bare numbers.
struct VgaPort {
    static constexpr uint16_t kAttrIndex = 0x3C0;  // index and data writes, by the flip-flop
    static constexpr uint16_t kAttrRead = 0x3C1;
    static constexpr uint16_t kMiscWrite = 0x3C2;
    static constexpr uint16_t kEnable = 0x3C3;
    static constexpr uint16_t kSeqIndex = 0x3C4;
    static constexpr uint16_t kSeqData = 0x3C5;
    static constexpr uint16_t kPelMask = 0x3C6;
    static constexpr uint16_t kDacReadIndex = 0x3C7;  // reads give the DAC state
    static constexpr uint16_t kDacWriteIndex = 0x3C8;
    static constexpr uint16_t kDacData = 0x3C9;
    static constexpr uint16_t kMiscRead = 0x3CC;
    static constexpr uint16_t kGcIndex = 0x3CE;
    static constexpr uint16_t kGcData = 0x3CF;
    static constexpr uint16_t kCrtcIndex = 0x3D4;
    static constexpr uint16_t kCrtcData = 0x3D5;
    static constexpr uint16_t kInputStatus1 = 0x3DA;  // reading it resets the flip-flop
    // Input status 1.
    static constexpr uint8_t kStatusDisplayDisabled = 0x01;
    static constexpr uint8_t kStatusVerticalRetrace = 0x08;
};

struct SeqReg {
    static constexpr uint8_t kReset = 0x00;
    static constexpr uint8_t kClockingMode = 0x01;
    static constexpr uint8_t kMapMask = 0x02;
    static constexpr uint8_t kCharMapSelect = 0x03;
    static constexpr uint8_t kMemoryMode = 0x04;
    static constexpr int kCount = 8;
    // Clocking mode.
    static constexpr uint8_t kClockingEightDots = 0x01;
    static constexpr uint8_t kClockingScreenOff = 0x20;
    // Memory mode.
    static constexpr uint8_t kMemoryOddEvenOff = 0x04;
    static constexpr uint8_t kMemoryChain4 = 0x08;
};

struct CrtcReg {
    static constexpr uint8_t kHorizontalTotal = 0x00;
    static constexpr uint8_t kHorizontalDisplayEnd = 0x01;
    static constexpr uint8_t kHorizontalBlankStart = 0x02;
    static constexpr uint8_t kHorizontalBlankEnd = 0x03;
    static constexpr uint8_t kHorizontalRetraceStart = 0x04;
    static constexpr uint8_t kHorizontalRetraceEnd = 0x05;
    static constexpr uint8_t kVerticalTotal = 0x06;
    static constexpr uint8_t kOverflow = 0x07;
    static constexpr uint8_t kPresetRowScan = 0x08;
    static constexpr uint8_t kMaxScanLine = 0x09;
    static constexpr uint8_t kCursorStart = 0x0A;
    static constexpr uint8_t kCursorEnd = 0x0B;
    static constexpr uint8_t kStartAddressHigh = 0x0C;
    static constexpr uint8_t kStartAddressLow = 0x0D;
    static constexpr uint8_t kCursorLocationHigh = 0x0E;
    static constexpr uint8_t kCursorLocationLow = 0x0F;
    static constexpr uint8_t kVerticalRetraceStart = 0x10;
    static constexpr uint8_t kVerticalRetraceEnd = 0x11;
    static constexpr uint8_t kVerticalDisplayEnd = 0x12;
    static constexpr uint8_t kOffset = 0x13;
    static constexpr uint8_t kUnderlineLocation = 0x14;
    static constexpr uint8_t kVerticalBlankStart = 0x15;
    static constexpr uint8_t kVerticalBlankEnd = 0x16;
    static constexpr uint8_t kModeControl = 0x17;
    static constexpr uint8_t kLineCompare = 0x18;
    static constexpr int kCount = 0x20;
    // Overflow: bit 8 of the vertical total (0), display end (1), line compare (4); bit 9
    // of the vertical total (5) and display end (6).
    static constexpr uint8_t kOverflowTotal8 = 0x01;
    static constexpr uint8_t kOverflowDisplayEnd8 = 0x02;
    static constexpr uint8_t kOverflowLineCompare8 = 0x10;
    static constexpr uint8_t kOverflowTotal9 = 0x20;
    static constexpr uint8_t kOverflowDisplayEnd9 = 0x40;
    // Preset row scan: bits 0-4 the row scan, bits 5-6 the byte pan.
    static constexpr uint8_t kPresetRowMask = 0x1F;
    // Maximum scan line: bits 0-4 the line, bit 6 line compare bit 9, bit 7 scan doubling.
    static constexpr uint8_t kMaxScanMask = 0x1F;
    static constexpr uint8_t kMaxScanLineCompare9 = 0x40;
    static constexpr uint8_t kMaxScanDouble = 0x80;
    // Cursor start: bits 0-4 the first line, bit 5 hides the cursor.
    static constexpr uint8_t kCursorLineMask = 0x1F;
    static constexpr uint8_t kCursorOff = 0x20;
    static constexpr uint8_t kRetraceEndProtect = 0x80;  // registers 0-7 read-only
    static constexpr uint8_t kUnderlineDoubleword = 0x40;
    static constexpr uint8_t kModeByteAddressing = 0x40;  // clear: word addressing
};

struct GcReg {
    static constexpr uint8_t kSetReset = 0x00;
    static constexpr uint8_t kEnableSetReset = 0x01;
    static constexpr uint8_t kColourCompare = 0x02;
    static constexpr uint8_t kDataRotate = 0x03;
    static constexpr uint8_t kReadMapSelect = 0x04;
    static constexpr uint8_t kMode = 0x05;
    static constexpr uint8_t kMisc = 0x06;
    static constexpr uint8_t kColourDontCare = 0x07;
    static constexpr uint8_t kBitMask = 0x08;
    static constexpr int kCount = 0x10;
    // Mode: bits 0-1 the write mode.
    static constexpr uint8_t kModeWriteMask = 0x03;
    static constexpr uint8_t kModeReadMode1 = 0x08;
    static constexpr uint8_t kModeHostOddEven = 0x10;
    static constexpr uint8_t kModeShift256 = 0x40;
    // Miscellaneous: bit 0 graphics, bits 2-3 the memory map.
    static constexpr uint8_t kMiscGraphics = 0x01;
    static constexpr uint8_t kMiscMemoryMapShift = 2;
};

struct AttrReg {
    static constexpr uint8_t kPaletteCount = 0x10;  // registers 0-0Fh: the palette
    static constexpr uint8_t kModeControl = 0x10;
    static constexpr uint8_t kOverscan = 0x11;
    static constexpr uint8_t kColourPlaneEnable = 0x12;
    static constexpr uint8_t kHorizontalPanning = 0x13;
    static constexpr uint8_t kColourSelect = 0x14;
    static constexpr int kCount = 0x15;  // registers the card has
    static constexpr int kSlots = 0x20;  // indexes the address register can hold
    // The address register.
    static constexpr uint8_t kIndexMask = 0x1F;
    static constexpr uint8_t kPaletteSource = 0x20;  // set: the display owns the palette
    // Mode control.
    static constexpr uint8_t kModeGraphics = 0x01;
    static constexpr uint8_t kModeLineGraphics = 0x04;
    static constexpr uint8_t kModeBlink = 0x08;
    static constexpr uint8_t kModeSplitPanReset = 0x20;
    static constexpr uint8_t kMode256Colour = 0x40;
    static constexpr uint8_t kModePaletteBits54 = 0x80;
};

// Words that stand for a run of glyphs of a font a program loaded (a key cap drawn over
// two or three cells), for a back-end that shows text screens as characters rather than
// pixels. A label holds only while the font memory still has its glyphs' bitmaps.
struct GlyphLabel {
    uint8_t first = 0;               // the run's first character code
    uint8_t cells = 0;               // consecutive codes, drawn side by side
    std::vector<std::string> texts;  // what to show, longest first
    std::vector<uint8_t> bitmaps;    // 16 rows a glyph, as loaded
};

// Words a program drew in pixels in a graphics mode (a page of its own font), and where,
// for a back-end that shows the screen as characters: a terminal then writes them as text
// over its picture, where block symbols could not make them out. Forgotten at every mode
// set.
struct DrawnText {
    enum class Anchor : uint8_t { Left, Right, Centre };
    int line = 0;                // the top scan line of the words in the card's memory ...
    int bytes_per_line = 0;      // ... counted in lines of this many bytes from the start address
    int x_begin = 0, x_end = 0;  // the pixels the words cover
    Anchor anchor = Anchor::Left;
    uint8_t colour = 15;  // the DAC entry they are drawn in
    std::string text;
};

class Vga {
  public:
    explicit Vga(Machine& machine);

    // Memory in the A0000h-BFFFFh window, addressed from A0000h; the graphics controller's
    // memory map decides what is claimed, and how bytes reach the planes.
    uint8_t MemRead(uint32_t window_offset) {
        // The 16-colour modes' planes at A0000h in read mode 0, as drawing programs read to
        // load the latches before a masked write.
        if (PlanarWindow(window_offset) && (gc[GcReg::kMode] & kReadMode1OrHostOddEven) == 0) {
            const uint32_t latches = LoadLatches(window_offset);
            return uint8_t(latches >> (8 * (gc[GcReg::kReadMapSelect] & 3)));
        }
        return MemReadAny(window_offset);
    }
    void MemWrite(uint32_t window_offset, uint8_t value) {
        // The 16-colour modes' planes at A0000h in write mode 3 with no rotation, as drawing
        // programs plot: the set/reset colour through the byte written and the bit mask,
        // combined with the latches by the logical function.
        if (PlanarWindow(window_offset) && (gc[GcReg::kMode] & GcReg::kModeWriteMask) == 3 &&
            (gc[GcReg::kDataRotate] & 7) == 0) {
            WriteMode3(window_offset, value);
            return;
        }
        // Text at B8000h, the most written memory of all: a character or an attribute into
        // its plane, when odd/even writes go straight to planes 0 and 1 alone.
        constexpr uint32_t kTextWindow = 0x18000, kTextWindowSize = 0x8000;
        if (window_offset - kTextWindow < kTextWindowSize && svga.mode == nullptr &&
            (seq[SeqReg::kMemoryMode] & (SeqReg::kMemoryChain4 | SeqReg::kMemoryOddEvenOff)) == 0 &&
            (gc[GcReg::kMisc] & 0x0C) == 0x0C && (seq[SeqReg::kMapMask] & 0x0F) == 0x03 &&
            StraightWrites(0x03)) {
            const uint32_t address = window_offset - kTextWindow;
            uint8_t& at = planes[address & 1][address & 0xFFFE];
            if (at != value) {
                at = value;
                NotePictureChange();
            }
            return;
        }
        // Mode 13h's 64 KB at A0000h, the next most written: a pixel into plane (address &
        // 3), when chain-4 writes go straight to all four planes.
        constexpr uint32_t kChainedWindowSize = 0x10000;
        if (window_offset < kChainedWindowSize && svga.mode == nullptr &&
            (seq[SeqReg::kMemoryMode] & SeqReg::kMemoryChain4) != 0 &&
            (gc[GcReg::kMisc] & 0x0C) == 0x04 && (seq[SeqReg::kMapMask] & 0x0F) == 0x0F &&
            StraightWrites(0x0F)) {
            uint8_t& at = planes[window_offset & 3][window_offset & 0xFFFC];
            if (at != value) {
                at = value;
                NotePictureChange();
            }
            return;
        }
        MemWriteAny(window_offset, value);
    }
    // The same for `count` bytes from `window_offset` on (all `fill` when bytes is null), at
    // once in planar memory (any write mode: writes leave the latches alone, so every byte
    // meets the same latches) with no 64 KB wrap; false, with nothing written, elsewhere.
    bool MemWriteSpan(uint32_t window_offset, const uint8_t* bytes, uint8_t fill, size_t count);
    // `count` MemReads from `window_offset` on into `to`, at once (read mode 0, no SVGA
    // mode), the latches left as the last read leaves them; false, with nothing read,
    // elsewhere.
    bool MemReadSpan(uint32_t window_offset, uint8_t* to, size_t count);
    // `count` MemReads from `src`, each followed by a MemWrite of its byte at `dst`, at once
    // where reads and writes allow it and the copy does not run onto bytes it has still to
    // read; false, with nothing done, elsewhere.
    bool MemCopySpan(uint32_t dst, uint32_t src, size_t count);

    bool ClaimsPort(uint16_t port) const;
    uint8_t PortRead(uint16_t port);
    void PortWrite(uint16_t port, uint8_t value);

    // Refresh timing of the current mode: 70 Hz for 350- and 400-line modes, 60 Hz for
    // 480-line and larger modes.
    int64_t FramePeriodNs() const;
    int64_t RetraceNs() const;
    // Scan lines the CRT controller displays (vertical display end + 1).
    int DisplayedLines() const;

    // Turns the current state into a picture (the size of the displayed mode: 720x400 for
    // mode 3, 640x400 for 8-dot text, 320x200 for mode 13h, 640x480 for mode 12h, ...).
    // With a stamp, also notes what the picture depended on.
    void ScanOut(Frame& frame, PictureStamp* stamp = nullptr);
    bool PictureUnchanged(const PictureStamp& shown) const;
    // Something that can change the picture happened. The card notes the writes that change
    // its memory (planes or SVGA window), a register or the DAC; the machine notes every
    // BIOS video call and every write to a port of the card that TracksPortChanges does not
    // name, so a port or service added later is counted without further work. A new way
    // of writing the card's memory must note its changes here.
    void NotePictureChange() { ++picture_changes_; }
    // Ports whose writes the card itself notes only when they change a stored value.
    static bool TracksPortChanges(uint16_t port);
    bool InTextMode() const;
    TextDump DumpText() const;

    // Notes a label for a run of glyphs (one with the same first code is replaced); the
    // labels whose glyphs the font memory of attribute bit 3 = 0 holds now.
    void LabelGlyphs(GlyphLabel label);
    std::vector<const GlyphLabel*> GlyphLabelsShown() const;
    void NoteDrawnText(DrawnText text) { drawn_text_.push_back(std::move(text)); }
    void ForgetDrawnText() { drawn_text_.clear(); }
    const std::vector<DrawnText>& drawn_text() const { return drawn_text_; }

    // BIOS video services (interrupt 10h).
    void BiosVideo(Registers& regs);
    void SetMode(uint8_t mode, bool clear = true);

    // Where font block 0-7 starts in plane 2 (blocks 4-7 sit 8 KB above blocks 0-3).
    static uint32_t FontBlockOffset(int block) {
        return (uint32_t(block & 3) << 14) | (uint32_t(block & 4) << 11);
    }

    // State, open for the BIOS, the scan-out and tests.
    std::array<std::array<uint8_t, 0x10000>, 4> planes{};
    uint8_t misc_output = 0x67;
    uint8_t seq_index = 0;
    std::array<uint8_t, SeqReg::kCount> seq{};
    uint8_t crtc_index = 0;
    std::array<uint8_t, CrtcReg::kCount> crtc{};
    uint8_t gc_index = 0;
    std::array<uint8_t, GcReg::kCount> gc{};
    uint8_t attr_index = 0;           // as written, with bit 5 the palette address source
    bool attr_flipflop_data = false;  // false: next write to 3C0h is an index
    std::array<uint8_t, AttrReg::kSlots> attr{};
    std::array<uint8_t, 4> latch{};
    // The DAC, 6 bits a component.
    std::array<std::array<uint8_t, 3>, 256> dac{};
    uint8_t dac_mask = 0xFF;
    uint8_t dac_write_index = 0, dac_read_index = 0;
    uint8_t dac_write_component = 0, dac_read_component = 0;
    bool dac_reading = false;
    std::array<uint8_t, 3> dac_pending{};
    uint8_t bios_mode = 3;
    // The SVGA side: its memory, window and the VESA mode on (machine/svga.h).
    Svga svga;

  private:
    // Window offset to card address, or false when the memory map leaves it unclaimed.
    bool MapWindow(uint32_t window_offset, uint32_t* address) const;
    // True when a plane byte changed.
    bool WriteThroughPipeline(uint32_t plane_offset, uint8_t plane_enable, uint8_t value);
    // Write mode 0 with nothing in the way: no rotation or logical function, no set/reset
    // for these planes, every bit. Bytes then go straight into the planes, as most drawing
    // does.
    bool StraightWrites(uint8_t plane_enable) const {
        return (gc[GcReg::kMode] & GcReg::kModeWriteMask) == 0 && gc[GcReg::kDataRotate] == 0 &&
               (gc[GcReg::kEnableSetReset] & plane_enable) == 0 && gc[GcReg::kBitMask] == 0xFF;
    }
    void MemWriteAny(uint32_t window_offset, uint8_t value);
    uint8_t MemReadAny(uint32_t window_offset);
    static constexpr uint8_t kReadMode1OrHostOddEven =
        GcReg::kModeReadMode1 | GcReg::kModeHostOddEven;
    // True for an offset in the first 64 KB of the window while it shows the planes one
    // byte an address (no chain-4 or odd/even) and maps A0000h.
    bool PlanarWindow(uint32_t window_offset) const {
        return window_offset < 0x10000 && svga.mode == nullptr &&
               (seq[SeqReg::kMemoryMode] & (SeqReg::kMemoryChain4 | SeqReg::kMemoryOddEvenOff)) ==
                   SeqReg::kMemoryOddEvenOff &&
               (gc[GcReg::kMisc] & 0x08) == 0;
    }
    // Four plane bits (bit p for plane p) as whole bytes: bit p set gives FFh in byte p.
    static uint32_t PlaneBytes(uint32_t bits) {
        return ((bits & 0x0F) * 0x00204081u & 0x01010101u) * 0xFFu;
    }
    uint32_t PackedPlanes(uint32_t offset) const {
        return uint32_t(planes[0][offset]) | uint32_t(planes[1][offset]) << 8 |
               uint32_t(planes[2][offset]) << 16 | uint32_t(planes[3][offset]) << 24;
    }
    // The latches loaded from the four planes at offset in one store, so that the packed
    // read of them a write makes next is forwarded from it.
    uint32_t LoadLatches(uint32_t offset) {
        const uint32_t packed = PackedPlanes(offset);
        std::memcpy(latch.data(), &packed, sizeof packed);
        return packed;
    }
    void WriteMode3(uint32_t offset, uint8_t value) {
        uint32_t latches;
        std::memcpy(&latches, latch.data(), sizeof latches);
        const uint8_t function = (gc[GcReg::kDataRotate] >> 3) & 3;
        uint32_t data = PlaneBytes(gc[GcReg::kSetReset]);
        if (function == 1) data &= latches;
        if (function == 2) data |= latches;
        if (function == 3) data ^= latches;
        const uint32_t wide_mask = uint8_t(gc[GcReg::kBitMask] & value) * 0x01010101u;
        const uint32_t result = (data & wide_mask) | (latches & ~wide_mask);
        const uint32_t enabled = PlaneBytes(seq[SeqReg::kMapMask]);
        const uint32_t before = PackedPlanes(offset);
        const uint32_t after = (result & enabled) | (before & ~enabled);
        if (after == before) return;
        planes[0][offset] = uint8_t(after);
        planes[1][offset] = uint8_t(after >> 8);
        planes[2][offset] = uint8_t(after >> 16);
        planes[3][offset] = uint8_t(after >> 24);
        NotePictureChange();
    }
    // How reads and writes of the current memory mode reach the planes.
    enum class Layout { Chain4, OddEven, Planar };
    Layout WriteLayout() const;
    // The card addresses of `count` bytes from `window_offset`, all claimed and in one
    // 64 KB half; false otherwise.
    bool MapSpan(uint32_t window_offset, size_t count, uint32_t* first) const;
    void Store(uint8_t& field, uint8_t value) {
        if (field != value) NotePictureChange();
        field = value;
    }
    void WriteCrtc(uint8_t index, uint8_t value);
    void WriteDacData(uint8_t value);
    uint8_t ReadDacData();
    // The card as the BIOS leaves it at power-on: mode 3 registers, palette and font, and
    // the ROM font tables in the video BIOS segment.
    void PowerOn();
    PictureStamp CurrentStamp() const;

    Machine& machine_;
    uint64_t picture_changes_ = 0;
    std::vector<GlyphLabel> glyph_labels_;
    std::vector<DrawnText> drawn_text_;
    std::vector<uint32_t> line_buffer_;  // one scan line, one character wider for panning
    std::vector<uint8_t> copy_buffer_;   // a block copy's bytes between its reads and writes
};

}  // namespace pc
