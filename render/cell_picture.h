// A decoded picture as the renderer draws it: its cells, and the font, palette and cell
// width the text screen would show them with.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/line_store.h"

namespace render {

struct CellPicture {
    int columns = 0;
    int lines = 0;
    std::vector<ScreenCell> cells;  // lines x columns, row after row
    int font_height = 16;           // scan lines a character row
    std::vector<uint8_t> font;      // 256 glyphs of font_height bytes, bit 7 leftmost
    std::array<std::array<uint8_t, 3>, 16> palette{};  // the 16 text colours, 8-bit RGB
    bool eight_dots_only = false;     // the picture brings an 8-dot font of its own (ZMR)
    bool bright_backgrounds = false;  // the picture's attribute bit 7 is a bright background
    // The cell width a SAUCE record's letter-spacing flag asks for in the modern reading (8
    // or 9; 0: no preference).
    int sauce_cell_width = 0;
    // A picture the line store's end cut short: the lines kept, and the lines the file has
    // (0: not cut, or not counted).
    int32_t cut_after = 0;
    int32_t file_lines = 0;
    // The file's SAUCE record's text fields as they are (CP437, blank padded), when it has
    // one and records are read.
    std::string sauce_title, sauce_author, sauce_group, sauce_date;
    // A font of 512 glyphs (font.size() == 512 x font_height): attribute bit 3 picks the
    // second 256.
    // Pictures coloured in 24 bits: each cell's foreground and background as entries of
    // true_palette (up to 256 colours), used instead of the attribute's colours.
    std::vector<std::array<uint8_t, 2>> cell_colours;
    std::vector<std::array<uint8_t, 3>> true_palette;

    // A picture of a graphics mode (GIF, RIP) instead of cells: its pixels as indices
    // into its own palette of up to 256 colours.
    int pixel_width = 0, pixel_height = 0;
    std::vector<uint8_t> pixels;
    std::vector<std::array<uint8_t, 3>> pixel_palette;
    bool IsPixels() const { return !pixels.empty(); }
};

struct RasterStyle {
    int cell_width = 9;               // 8 or 9 dots
    bool bright_backgrounds = false;  // attribute bit 7: bright background, not blink
};

// Dots a cell is wide in this style for this picture.
int CellWidth(const CellPicture& picture, const RasterStyle& style);

// Draws scan line `scan` (0 .. font_height - 1) of character row `line` as palette indices
// (0-15, or entries of true_palette for a picture with cell_colours), CellWidth x columns of
// them. Blinking cells are shown in their visible phase; the
// ninth dot repeats the eighth for the line-drawing characters C0h-DFh, as the VGA does.
void RasterScanLine(const CellPicture& picture, const RasterStyle& style, int line, int scan,
                    uint8_t* out);
// All font_height scan lines of character row `line` packed as 4-bit PNG rows (two dots a
// byte, the first in the high nibble, a last odd one in the high nibble of the last byte),
// for pictures whose indices are all below 16: each (CellWidth x columns + 1) / 2 bytes,
// `stride` bytes apart, and room for 8 more after the last.
void RasterPackedLine(const CellPicture& picture, const RasterStyle& style, int line, uint8_t* out,
                      size_t stride);

}  // namespace render
