/*
 * Composes the browser's fixed screens as character and attribute pairs, ready to be copied into
 * text memory. Constexpr builders do the work: the background is drawn on a Canvas by one helper
 * per region, while the message boxes and the prompt line fill their smaller arrays directly.
 * Later drawing replaces earlier drawing cell by cell, so the order of the calls decides what
 * shows where regions meet. The positions come partly from the header's constants and partly from
 * literal numbers, and the two have to be kept in step.
 */
#include "data/browser_screen.h"

#include <cstddef>

#include "browser/filelist.h"
#include "data/browser_font.h"

namespace {

// Box-drawing and shading characters of the text font.
constexpr uint8_t kDoubleH = 0xCD, kDoubleV = 0xBA, kDoubleTL = 0xC9, kDoubleTR = 0xBB,
                  kDoubleBL = 0xC8, kDoubleBR = 0xBC, kDoubleRightT = 0xB9, kSingleH = 0xC4,
                  kFull = 0xDB, kUpperHalf = 0xDF, kLowerHalf = 0xDC, kMedium = 0xB1;

// Colours of the art: frames in the deep blue, the logo from white down to teal.
constexpr uint8_t kFrame = 0x03, kFrameTitle = 0x0C, kShadow = 0x01, kTagline = 0x05,
                  kFormats = 0x04, kFooter = 0x1F, kFooterDim = 0x1B;

// A drawing surface the size of the screen. Every write goes through Put, which drops cells off
// the screen, so a shape that runs over an edge is clipped and does not wrap into the next row.
struct Canvas {
    ScreenImage cells{};

    constexpr void Put(int column, int row, uint8_t ch, uint8_t attr) {
        if (column < 0 || column >= kScreenColumns || row < 0 || row >= kScreenRows) return;
        const std::size_t at = std::size_t(2 * (row * kScreenColumns + column));
        cells[at] = ch;
        cells[at + 1] = attr;
    }
    constexpr void Across(int column, int row, int count, uint8_t ch, uint8_t attr) {
        for (int i = 0; i < count; ++i) Put(column + i, row, ch, attr);
    }
    constexpr void Down(int column, int row, int count, uint8_t ch, uint8_t attr) {
        for (int i = 0; i < count; ++i) Put(column, row + i, ch, attr);
    }
    // Returns the column after the last character, so calls can be nested to set pieces of
    // different colours side by side.
    constexpr int Text(int column, int row, const char* s, uint8_t attr) {
        for (; *s != '\0'; ++s) Put(column++, row, uint8_t(*s), attr);
        return column;
    }
    // Writes consecutive character codes that look like a key cap only in the browser's own font.
    // Returns the next free column, as Text does.
    constexpr int Cap(int column, int row, KeyCapGlyphs cap) {
        for (int i = 0; i < cap.cells; ++i)
            Put(column++, row, uint8_t(cap.first + i), kKeyCapAttribute);
        return column;
    }
};

// The logo's letters, five by five; each dot becomes a block two cells wide.
constexpr const char* kLogo[5] = {
    "#...#  .###.  #....  ####.  ####.  #####  #...#",
    "#..#.  #...#  #....  #...#  #...#  ..#..  ##..#",
    "###..  #...#  #....  ####.  ####.  ..#..  #.#.#",
    "#..#.  #...#  #....  #...#  #..#.  ..#..  #..##",
    "#...#  .###.  #####  ####.  #...#  #####  #...#",
};
// One shade for each dot row of the logo, top to bottom.
constexpr uint8_t kLogoShades[5] = {0x0F, 0x0B, 0x0A, 0x0C, 0x09};

// Turns a character position in a kLogo string into a screen column. Position 8 is the second dot
// of the second letter: 2 + 1 * 11 + 1 * 2 = 15. The last position, 46, gives 76, so its block
// covers 76 and 77 and its shadow reaches 78, still on the screen.
constexpr int LogoDotColumn(int column) {
    // Letters are five dots and two blanks wide; each letter gets 11 cells (10 and a gap).
    return 2 + (column / 7) * 11 + (column % 7) * 2;
}

constexpr void DrawLogo(Canvas& c, int top) {
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; kLogo[row][column] != '\0'; ++column) {
            if (kLogo[row][column] != '#') continue;
            const int x = LogoDotColumn(column);
            // The shadow falls one cell right and one row down, behind the letters.
            c.Put(x + 1, top + row + 1, kMedium, kShadow);
            c.Put(x + 2, top + row + 1, kMedium, kShadow);
        }
    }
    // The blocks go in after the shadows, so a cell claimed by both shows the letter. With the top
    // at row 16, letters fill rows 16 to 20 and shadows reach row 21, just above the caption.
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; kLogo[row][column] != '\0'; ++column) {
            if (kLogo[row][column] != '#') continue;
            const int x = LogoDotColumn(column);
            c.Across(x, top + row, 2, kFull, kLogoShades[row]);
        }
    }
}

// Frames columns 2 to 64 around the list fields. The titles are written over the top edge, so they
// must follow it.
constexpr void DrawListFrame(Canvas& c) {
    c.Put(2, 0, kDoubleTL, kFrame);
    c.Across(3, 0, 61, kDoubleH, kFrame);
    c.Text(5, 0, " Name ", kFrameTitle);
    c.Text(19, 0, " Author ", kFrameTitle);
    c.Text(35, 0, " Description ", kFrameTitle);
    c.Down(2, 1, kListRows, kDoubleV, kFrame);
    c.Put(2, 11, kDoubleBL, kFrame);
    c.Across(3, 11, 61, kDoubleH, kFrame);
    c.Put(64, 11, kDoubleRightT, kFrame);
    // Thin rules between the columns keep the fields apart without stealing cells.
    c.Down(16, 1, kListRows, 0xB3, kShadow);
    c.Down(33, 1, kListRows, 0xB3, kShadow);
}

constexpr void DrawFunctionBar(Canvas& c) {
    // The tag covers columns 59 to 64. Its closing bracket fills the corner at column 64, which
    // neither top edge reaches: the list's stops at 63 and the bar's starts at 65.
    c.Text(kVideoTagColumn, kVideoTagRow, "[25Ln]", kVideoTagAttribute);
    c.Across(65, 0, 13, kDoubleH, kFrame);
    c.Put(78, 0, kDoubleTR, kFrame);
    c.Down(64, 1, 13, kDoubleV, kFrame);
    c.Down(78, 1, 13, kDoubleV, kFrame);
    // The vertical line just drawn down column 64 has replaced the junction set by DrawListFrame,
    // so it is put back here.
    c.Put(64, 11, kDoubleRightT, kFrame);
    c.Put(64, 14, kDoubleBL, kFrame);
    c.Across(65, 14, 13, kDoubleH, kFrame);
    c.Put(78, 14, kDoubleBR, kFrame);

    const int x = kBarLeftColumn;
    c.Text(c.Cap(x, 1, kKeyCapF1), 1, " - Help", kLabelAttribute);
    // Keeps the column where the label's first word starts, so that its second word lines up
    // beneath it on the next row: 65 + 2 cap cells + 3 characters = 70.
    const int change = c.Text(c.Cap(x, 2, kKeyCapIns), 2, " - ", kLabelAttribute);
    c.Text(change, 2, "Change", kLabelAttribute);
    c.Text(change, 3, "Mask", kLabelAttribute);
    const int del = c.Text(c.Cap(x, 4, kKeyCapDel), 4, " - ", kLabelAttribute);
    c.Text(del, 4, "Delete", kLabelAttribute);
    c.Text(del, 5, "File", kLabelAttribute);
    c.Text(c.Cap(x, 6, kKeyCapSpace), 6, " - TagANSI", kLabelAttribute);
    c.Text(c.Cap(x, 7, kKeyCapEnter), 7, " - View", kLabelAttribute);
    struct AltLabel {
        int row;
        const char* key;
        const char* text;
    };
    // The bar's inside ends at column 77. After the two cap cells and the key letter, text starts
    // at column 68, which leaves ten characters; the ScrSave label uses all ten.
    constexpr AltLabel kAltLabels[] = {{8, "X", " - Exit"},
                                       {10, "I", " - Info"},
                                       {11, "D", " - MkDesc"},
                                       {12, "S", " - ScrSave"},
                                       {13, "C", " - Shell"}};
    for (const AltLabel& label : kAltLabels) {
        const int after_cap = c.Cap(x, label.row, kKeyCapAlt);
        c.Text(c.Text(after_cap, label.row, label.key, kKeyCapAttribute), label.row, label.text,
               kLabelAttribute);
    }
    // The plus sign lands in column 65 and the minus sign in 67, matching kBarPlusColumn and
    // kBarMinusColumn; moving this text means changing those too.
    c.Text(c.Text(x, 9, "+/-", kKeyCapAttribute), 9, " - VidMode", kLabelAttribute);
}

constexpr void DrawDecoration(Canvas& c) {
    c.Across(3, 13, 61, kSingleH, kShadow);
    // The space after each \xFE is needed: a hex escape takes in every hex digit that follows it.
    // The same holds for the \xFA dots in the caption below, where BIN and ANIM begin with hex
    // digits.
    c.Text(19, 13, " \xFE the text-mode art viewer \xFE ", kTagline);
    DrawLogo(c, 16);
    // The formats, set like a caption under the logo.
    c.Text(13, 22, "ANSI \xFA BIN \xFA ZMR \xFA ANIM \xFA GIF \xFA RIP \xFA PCX \xFA JPEG \xFA PNG",
           kFormats);
    // Fills the whole row first, so the gaps between the footer texts share their background
    // colour.
    c.Across(0, 24, kScreenColumns, ' ', kFooter);
    c.Text(c.Text(1, 24, "Kolbrin", kFooter), 24, " v0.65k", kFooterDim);
    c.Text(44, 24, "Esc quits \xFA Alt-H credits \xFA F1 help", kFooterDim);
}

// Starts by blanking every cell, because a new Canvas holds zeros, attributes included.
// DrawFunctionBar must follow DrawListFrame, since it redraws part of the edge they share.
constexpr ScreenImage BuildBackground() {
    Canvas c;
    for (int row = 0; row < kScreenRows; ++row) c.Across(0, row, kScreenColumns, ' ', 0x07);
    DrawListFrame(c);
    DrawFunctionBar(c);
    DrawDecoration(c);
    // The list cells are blank, in the list's own colour.
    for (int row = kListTopRow; row < kListTopRow + kListRows; ++row) {
        // DIR_DrawRows writes only a space for an untagged entry and keeps the attribute, so the
        // colour set here is the one that cell starts with.
        c.Across(kTagColumn, row, 1, ' ', kEntryAttribute);
        c.Across(kNameColumn, row, kNameCells, ' ', kEntryAttribute);
        c.Across(kAuthorColumn, row, kAuthorCells, ' ', kEntryAttribute);
        c.Across(kDescriptionColumn, row, kDescriptionCells, ' ', kEntryAttribute);
    }
    return c.cells;
}

// A raised panel: light edges top and left, shaded edges bottom and right, text between.
constexpr MessageBoxImage BuildBox(const char* text) {
    MessageBoxImage box{};
    auto put = [&box](int row, int column, uint8_t ch, uint8_t attr) {
        const std::size_t at = std::size_t(2 * (row * kMessageBoxColumns + column));
        box[at] = ch;
        box[at + 1] = attr;
    };
    const int last = kMessageBoxColumns - 1;
    // The corner cells are full blocks. The right column is shaded from top to bottom and the left
    // one is light, so the top right corner is shaded and the bottom left one light.
    for (int column = 0; column <= last; ++column) {
        put(0, column, column == 0 || column == last ? kFull : kUpperHalf,
            column == last ? 0x78 : 0x7F);
        put(2, column, column == 0 || column == last ? kFull : kLowerHalf,
            column == 0 ? 0x7F : 0x78);
    }
    put(1, 0, kFull, 0x7F);
    put(1, last, kFull, 0x78);
    bool ended = false;
    for (int column = 1; column < last; ++column) {
        // The text has 29 inner cells. A shorter one is padded with blanks and not read beyond its
        // NUL; a longer one is cut. Both texts used below are exactly 29 characters, with their
        // centring spaces included.
        const char ch = ended ? ' ' : text[column - 1];
        if (ch == '\0') ended = true;
        put(1, column, ended ? uint8_t(' ') : uint8_t(ch), 0x70);
    }
    return box;
}

constexpr LineImage BuildPrompt() {
    LineImage line{};
    const char label[] = "Enter a new file mask: *.*";
    for (int column = 0; column < kScreenColumns; ++column) {
        // The label has 26 characters, 27 bytes less the NUL. Its *.* falls in columns 23 to 25,
        // the first cells of the input field, so rewording the label means moving
        // kPromptFieldColumn with it.
        const bool in_text = column < int(sizeof label) - 1;
        const bool in_field =
            column >= kPromptFieldColumn && column < kPromptFieldColumn + kPromptFieldCells;
        line[std::size_t(2 * column)] = in_text ? uint8_t(label[column]) : uint8_t(' ');
        line[std::size_t(2 * column + 1)] = in_field ? 0x1F : 0x0F;
    }
    return line;
}

}  // namespace

// A const object at namespace scope is private to its source file by default; the extern
// declarations in the included header are what let other files link to these images.
const ScreenImage BrowserBackground = BuildBackground();
const MessageBoxImage DeleteBoxImage = BuildBox(" Delete File - Are You Sure? ");
const MessageBoxImage DescriptionsFailedBoxImage = BuildBox("  Description file not saved ");
const LineImage MaskPromptImage = BuildPrompt();
// Indexed by VideoMode. Each tag is exactly kVideoTagCells characters, padded inside the brackets
// where needed, so drawing one fully replaces the one before.
const char* const VideoModeTags[7] = {"[25Ln]", "[50Ln]", "[VGAW]", "[VGA ]",
                                      "[S480]", "[S600]", "[S768]"};
