#include <algorithm>
#include <cstring>
#include <optional>

#include "machine/machine.h"
#include "machine/mouse.h"
#include "machine/scanout_simd.h"
#include "machine/vga.h"

namespace pc {

namespace {

constexpr int kMaxColumns = 256;  // character clocks a line, bounded for odd register values
constexpr int kMaxLines = 2048;
constexpr int kBlinkFrames = 16;  // text blinks 16 frames on, 16 off
constexpr int kCursorFrames = 8;  // the cursor blinks twice as fast

bool BlinkPhaseOn(uint64_t frame_number) {
    return (frame_number / kBlinkFrames) % 2 == 0;
}

bool CursorPhaseOn(uint64_t frame_number) {
    return (frame_number / kCursorFrames) % 2 == 0;
}

uint32_t Rgb(const std::array<uint8_t, 3>& entry) {
    auto eight = [](uint8_t v) {
        v &= 0x3F;
        return uint32_t((v << 2) | (v >> 4));
    };
    return (eight(entry[0]) << 16) | (eight(entry[1]) << 8) | eight(entry[2]);
}

struct Tables {
    // A plane byte spread to one bit per nibble, nibble 7 for the leftmost dot, so that
    // four planes OR together into eight 4-bit colours.
    std::array<uint32_t, 256> spread;
};

const Tables& LookupTables() {
    static const Tables tables = [] {
        Tables t{};
        for (int b = 0; b < 256; ++b) {
            t.spread[size_t(b)] = 0;
            for (int i = 0; i < 8; ++i) {
                bool on = b & (0x80 >> i);
                if (on) t.spread[size_t(b)] |= 1u << (4 * (7 - i));
            }
        }
        return t;
    }();
    return tables;
}

// How the CRT controller walks memory, decoded once a frame.
struct Raster {
    int lines = 0;    // scan lines displayed
    int columns = 0;  // character clocks a line
    uint32_t start = 0;
    uint32_t pitch = 0;  // address units between character rows
    int shift = 0;       // address unit to plane offset: byte 0, word 1, doubleword 2
    int max_scan = 0;
    bool double_scan = false;
    int preset = 0;
    int line_compare = 0;
};

Raster DecodeRaster(const Vga& vga) {
    const auto& c = vga.crtc;
    Raster r;
    r.lines = std::clamp(vga.DisplayedLines(), 1, kMaxLines);
    r.columns = std::min(c[CrtcReg::kHorizontalDisplayEnd] + 1, kMaxColumns);
    r.start = (uint32_t(c[CrtcReg::kStartAddressHigh]) << 8 | c[CrtcReg::kStartAddressLow]) +
              ((c[CrtcReg::kPresetRowScan] >> 5) & 3);
    r.pitch = uint32_t(c[CrtcReg::kOffset]) * 2;
    r.shift = (c[CrtcReg::kUnderlineLocation] & CrtcReg::kUnderlineDoubleword) ? 2
              : (c[CrtcReg::kModeControl] & CrtcReg::kModeByteAddressing)      ? 0
                                                                               : 1;
    r.max_scan = c[CrtcReg::kMaxScanLine] & CrtcReg::kMaxScanMask;
    r.double_scan = c[CrtcReg::kMaxScanLine] & CrtcReg::kMaxScanDouble;
    r.preset = c[CrtcReg::kPresetRowScan] & CrtcReg::kPresetRowMask;
    r.line_compare = c[CrtcReg::kLineCompare] |
                     ((c[CrtcReg::kOverflow] & CrtcReg::kOverflowLineCompare8) << 4) |
                     ((c[CrtcReg::kMaxScanLine] & CrtcReg::kMaxScanLineCompare9) << 3);
    return r;
}

// Calls line(y, row_address, row_scan, below_split) for every displayed scan line, the way
// the CRT controller's counters run: the row scan counter counts to the maximum scan line
// (each value twice when scan doubling), then the row address moves on by the offset; after
// the line that matches line compare, both restart at zero.
template <class LineFn>
void WalkRaster(const Raster& r, LineFn&& line) {
    uint32_t row = r.start;
    int scan = r.preset;
    bool repeat = false;
    bool split = false;
    for (int y = 0; y < r.lines; ++y) {
        line(y, row, scan, split);
        if (y == r.line_compare) {
            row = 0;
            scan = 0;
            repeat = false;
            split = true;
            continue;
        }
        if (r.double_scan) {
            repeat = !repeat;
            if (repeat) continue;
        }
        if (scan == r.max_scan) {
            scan = 0;
            row += r.pitch;
        } else {
            scan = (scan + 1) & 0x1F;
        }
    }
}

// The scan lines the monitor shows, from the sync polarities in the miscellaneous output
// register; the lines the CRT controller does not fill show the overscan colour.
int MonitorLines(uint8_t misc, int displayed) {
    static constexpr int kBySync[4] = {0, 400, 350, 480};
    return std::clamp(std::max(kBySync[misc >> 6], displayed), 1, kMaxLines);
}

}  // namespace

PictureStamp Vga::CurrentStamp() const {
    PictureStamp now;
    now.changes = picture_changes_;
    const uint64_t frame_number = machine_.FrameCount();
    now.blink_phase = BlinkPhaseOn(frame_number);
    now.cursor_phase = CursorPhaseOn(frame_number);
    const Mouse& mouse = machine_.mouse();
    now.pointer_visible = mouse.PointerVisible();
    if (now.pointer_visible) {
        now.pointer_row = mouse.PointerRow();
        now.pointer_column = mouse.PointerColumn();
        now.screen_mask = mouse.screen_mask();
        now.cursor_mask = mouse.cursor_mask();
    }
    return now;
}

bool Vga::PictureUnchanged(const PictureStamp& shown) const {
    const PictureStamp now = CurrentStamp();
    if (now.changes != shown.changes) return false;
    if (shown.blinking && now.blink_phase != shown.blink_phase) return false;
    if (shown.cursor && now.cursor_phase != shown.cursor_phase) return false;
    return now.pointer_visible == shown.pointer_visible && now.pointer_row == shown.pointer_row &&
           now.pointer_column == shown.pointer_column && now.screen_mask == shown.screen_mask &&
           now.cursor_mask == shown.cursor_mask;
}

void Vga::ScanOut(Frame& frame, PictureStamp* stamp) {
    if (stamp != nullptr) *stamp = CurrentStamp();
    if (svga.mode != nullptr) {
        SvgaScanOut(*this, frame);
        return;
    }
    const Tables& tables = LookupTables();
    const Raster r = DecodeRaster(*this);
    const uint8_t mode_control = attr[AttrReg::kModeControl];
    const bool text = !(mode_control & AttrReg::kModeGraphics);
    const bool colour256 = !text && (mode_control & AttrReg::kMode256Colour);
    const bool nine_dots = text && !(seq[SeqReg::kClockingMode] & SeqReg::kClockingEightDots);
    const int cell_width = text ? (nine_dots ? 9 : 8) : colour256 ? 4 : 8;
    const int width = r.columns * cell_width;
    const int monitor_lines = MonitorLines(misc_output, r.lines);
    // 200-line graphics double-scanned to 400 comes out at its own 200 lines.
    const int repeat_factor = (r.max_scan + 1) * (r.double_scan ? 2 : 1);
    const int step = (!text && repeat_factor == 2) ? 2 : 1;
    const int height = monitor_lines / step;
    if (frame.width != width || frame.height != height) frame.Resize(width, height);

    // Colours: attribute palette, colour select and pel mask into the DAC, once a frame.
    std::array<uint32_t, 256> rgb256;
    for (int i = 0; i < 256; ++i) rgb256[size_t(i)] = Rgb(dac[size_t(i & dac_mask)]);
    std::array<uint32_t, 16> rgb16;
    for (int i = 0; i < 16; ++i) {
        const uint8_t select = attr[AttrReg::kColourSelect];
        uint8_t p = attr[size_t(i & attr[AttrReg::kColourPlaneEnable] & 0x0F)];
        uint8_t index = (mode_control & AttrReg::kModePaletteBits54)
                            ? uint8_t((p & 0x0F) | ((select & 0x03) << 4))
                            : uint8_t(p & 0x3F);
        index |= uint8_t((select & 0x0C) << 4);
        rgb16[size_t(i)] = rgb256[index];
    }
    const uint32_t overscan = rgb256[attr[AttrReg::kOverscan]];

    // A blanked screen: the sequencer's screen-off bit, or the attribute controller handed
    // to the processor (palette address source clear).
    if ((seq[SeqReg::kClockingMode] & SeqReg::kClockingScreenOff) ||
        !(attr_index & AttrReg::kPaletteSource)) {
        std::fill(frame.pixels.begin(), frame.pixels.end(), 0u);
        return;
    }

    // Horizontal pixel panning, in dots: 9-dot text counts 8, 0, 1, ... 7 as shifts of
    // 0 to 8; 256-colour modes pan in steps of two values a pixel.
    const int pan_value = attr[AttrReg::kHorizontalPanning] & 0x0F;
    int pan = nine_dots   ? (pan_value < 8 ? pan_value + 1 : 0)
              : colour256 ? (pan_value & 7) >> 1
                          : (pan_value & 7);
    const bool split_ignores_pan = mode_control & AttrReg::kModeSplitPanReset;

    line_buffer_.resize(size_t(r.columns + 1) * size_t(cell_width));
    uint32_t* const line = line_buffer_.data();
    const uint8_t* const p0 = planes[0].data();
    const uint8_t* const p1 = planes[1].data();
    const uint8_t* const p2 = planes[2].data();
    const uint8_t* const p3 = planes[3].data();

    // Text state.
    const uint64_t frame_number = machine_.FrameCount();
    const bool blink_mode = mode_control & AttrReg::kModeBlink;
    const bool blink_visible = BlinkPhaseOn(frame_number);
    const bool line_graphics = mode_control & AttrReg::kModeLineGraphics;
    const uint8_t map_select = seq[SeqReg::kCharMapSelect];
    const uint32_t font_a = FontBlockOffset(((map_select >> 3) & 4) | ((map_select >> 2) & 3));
    const uint32_t font_b = FontBlockOffset(((map_select >> 2) & 4) | (map_select & 3));
    const int cursor_start = crtc[CrtcReg::kCursorStart] & CrtcReg::kCursorLineMask;
    const int cursor_end = crtc[CrtcReg::kCursorEnd] & CrtcReg::kCursorLineMask;
    const bool cursor_enabled =
        !(crtc[CrtcReg::kCursorStart] & CrtcReg::kCursorOff) && cursor_start <= cursor_end;
    const bool cursor_phase_on = CursorPhaseOn(frame_number);
    const uint32_t cursor_address =
        uint32_t(crtc[CrtcReg::kCursorLocationHigh]) << 8 | crtc[CrtcReg::kCursorLocationLow];

    // The mouse driver's text pointer: the cell under it through its screen and cursor masks.
    const Mouse& mouse = machine_.mouse();
    const bool pointer_on = mouse.PointerVisible();
    const uint32_t pointer_address =
        (r.start + uint32_t(mouse.PointerRow()) * r.pitch + uint32_t(mouse.PointerColumn())) &
        0xFFFF;

    // Text is decoded a character row at a time: the cells' colours, glyphs and flags once,
    // then each of the row's scan lines only looks up its line of every glyph.
    static const uint8_t kBlankGlyph[32] = {};
    std::array<scan::TextCellLine, kMaxColumns + 1> cells;
    int cursor_column = -1;  // the cursor's cell in the row, if it has it
    bool cells_valid = false, cells_split = false;
    uint32_t cells_row = 0;
    bool blinking_shown = false, cursor_shown = false;
    const uint16_t* const plain_masks = scan::PlainMasks();
    const uint16_t* const line_masks = scan::LineGraphicsMasks();
    auto decode_row = [&](uint32_t row, bool split) {
        cursor_column = -1;
        for (int c = 0; c <= r.columns; ++c) {
            const uint32_t address = (row + uint32_t(c)) & 0xFFFF;
            const uint32_t offset = (address << r.shift) & 0xFFFF;
            uint8_t ch = p0[offset], at = p1[offset];
            if (pointer_on && !split && address == pointer_address && c < r.columns) {
                uint16_t cell =
                    uint16_t(((at << 8) | ch) & mouse.screen_mask()) ^ mouse.cursor_mask();
                ch = uint8_t(cell);
                at = uint8_t(cell >> 8);
            }
            scan::TextCellLine& cell = cells[size_t(c)];
            cell.fg = rgb16[at & 0x0F];
            cell.bg = rgb16[blink_mode ? (at >> 4) & 7 : at >> 4];
            const bool blinks = blink_mode && (at & 0x80);
            blinking_shown |= blinks;
            // Blinked off: no dots at all.
            cell.glyph = blinks && !blink_visible
                             ? kBlankGlyph
                             : p2 + ((at & 0x08) ? font_a : font_b) + uint32_t(ch) * 32;
            // A line-drawing character's ninth dot repeats its eighth.
            cell.masks = line_graphics && ch >= 0xC0 && ch <= 0xDF ? line_masks : plain_masks;
            if (address == cursor_address && cursor_column < 0) cursor_column = c;
        }
        cells_valid = true;
        cells_row = row;
        cells_split = split;
    };
    auto text_line = [&](uint32_t row, int scan, bool split, uint32_t* px, int count) {
        if (!cells_valid || row != cells_row || split != cells_split) decode_row(row, split);
        scan::TextLine(cells.data(), count, scan, cell_width, px);
        const bool cursor_row = cursor_enabled && scan >= cursor_start && scan <= cursor_end;
        if (cursor_row && cursor_column >= 0) {
            cursor_shown = true;
            if (cursor_phase_on && cursor_column < count) {  // the whole cell in the foreground
                uint32_t* at = px + cursor_column * cell_width;
                std::fill(at, at + cell_width, cells[size_t(cursor_column)].fg);
            }
        }
    };
    auto planar_line = [&](uint32_t row, uint32_t* px, int count) {
        for (int c = 0; c < count; ++c) {
            const uint32_t offset = ((row + uint32_t(c)) << r.shift) & 0xFFFF;
            const uint32_t colours = tables.spread[p0[offset]] | tables.spread[p1[offset]] << 1 |
                                     tables.spread[p2[offset]] << 2 |
                                     tables.spread[p3[offset]] << 3;
            for (int i = 0; i < 8; ++i) px[i] = rgb16[(colours >> (28 - 4 * i)) & 0x0F];
            px += 8;
        }
    };
    const uint8_t* const plane_list[4] = {p0, p1, p2, p3};
    std::optional<scan::ColourTable> packed_table;  // made at the first packed line
    auto packed_line = [&](uint32_t row, uint32_t* px, int count) {
        if (r.shift == 2) {
            if (!packed_table) packed_table.emplace(rgb256.data());
            scan::PackedDoublewordLine(plane_list, row, count, *packed_table, px);
            return;
        }
        for (int c = 0; c < count; ++c) {
            const uint32_t offset = ((row + uint32_t(c)) << r.shift) & 0xFFFF;
            px[0] = rgb256[p0[offset]];
            px[1] = rgb256[p1[offset]];
            px[2] = rgb256[p2[offset]];
            px[3] = rgb256[p3[offset]];
            px += 4;
        }
    };

    WalkRaster(r, [&](int y, uint32_t row, int scan, bool split) {
        if (y % step != 0) return;
        const int out_y = y / step;
        if (out_y >= height) return;
        // Unpanned lines go straight into the frame; a panned one is made a cell longer in
        // the line buffer and copied from its shift on.
        const int shift = (split && split_ignores_pan) ? 0 : pan;
        uint32_t* const out = &frame.pixels[size_t(out_y) * size_t(width)];
        const bool direct = shift == 0;
        uint32_t* const px = direct ? out : line;
        const int count = direct ? r.columns : r.columns + 1;
        if (text) {
            text_line(row, scan, split, px, count);
        } else if (colour256) {
            packed_line(row, px, count);
        } else {
            planar_line(row, px, count);
        }
        if (!direct) std::memcpy(out, line + shift, size_t(width) * sizeof(uint32_t));
    });
    const int filled = (r.lines + step - 1) / step;
    if (filled < height) {
        std::fill(frame.pixels.begin() + long(filled) * width, frame.pixels.end(), overscan);
    }
    if (stamp != nullptr) {
        stamp->blinking = blinking_shown;
        stamp->cursor = cursor_shown;
    }
}

TextDump Vga::DumpText() const {
    TextDump dump;
    if (!InTextMode()) return dump;
    const Raster r = DecodeRaster(*this);
    // A character row counts as on screen when its middle scan line is displayed, so a
    // row half scrolled away is in or out, never both with its neighbour.
    const int middle = (r.max_scan + 1) / 2;
    std::vector<uint32_t> rows;
    std::vector<bool> split_rows;
    bool have_previous = false;
    uint32_t previous_row = 0;
    int previous_scan = 0;
    bool previous_split = false;
    WalkRaster(r, [&](int, uint32_t row, int scan, bool split) {
        bool repeat = have_previous && row == previous_row && scan == previous_scan &&
                      split == previous_split;
        if (scan == middle && !repeat) {
            rows.push_back(row);
            split_rows.push_back(split);
        }
        have_previous = true;
        previous_row = row;
        previous_scan = scan;
        previous_split = split;
    });
    dump.columns = r.columns;
    dump.rows = int(rows.size());
    dump.chars.reserve(rows.size() * size_t(r.columns));
    dump.attrs.reserve(rows.size() * size_t(r.columns));
    const Mouse& mouse = machine_.mouse();
    const uint32_t pointer_address =
        (r.start + uint32_t(mouse.PointerRow()) * r.pitch + uint32_t(mouse.PointerColumn())) &
        0xFFFF;
    for (size_t i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < r.columns; ++c) {
            const uint32_t address = (rows[i] + uint32_t(c)) & 0xFFFF;
            const uint32_t offset = (address << r.shift) & 0xFFFF;
            uint8_t ch = planes[0][offset], at = planes[1][offset];
            if (mouse.PointerVisible() && !split_rows[i] && address == pointer_address) {
                uint16_t cell =
                    uint16_t(((at << 8) | ch) & mouse.screen_mask()) ^ mouse.cursor_mask();
                ch = uint8_t(cell);
                at = uint8_t(cell >> 8);
            }
            dump.chars.push_back(ch);
            dump.attrs.push_back(at);
        }
    }
    return dump;
}

}  // namespace pc
