// Pictures for the viewer's tests, written straight into the line store: every line starts
// with its number ("Line 00042") so positions can be read back from the screen, each
// 80-column band of a wide picture says which file it is, and a few lines carry hidden text.
#pragma once
#include <cstdint>
#include <cstdio>

#include "store/line_store.h"

namespace viewertest {

constexpr int kSecretLine = 3;      // "SECRET" in black on black (00h) at columns 20-25
constexpr int kGreyOnGreyLine = 4;  // "HIDDEN" in 88h at columns 20-25
constexpr int kHiddenColumn = 20;
// Line 5, columns 20-25: one cell of each of these attributes, characters 'a' to 'f'.
constexpr int kAttributeLine = 5;
constexpr uint8_t kAttributeSamples[6] = {0x00, 0x88, 0x11, 0xFF, 0x17, 0x70};
constexpr int kBrightColumn = 78;    // a blank on background 14 (E0h)
constexpr int kBlueBlankColumn = 4;  // the blank in "Line 00042", on blue (1Fh)

inline void PutText(ScreenCell* line, int column, const char* text, uint8_t attribute) {
    for (int i = 0; text[i] != '\0'; ++i) line[column + i] = {uint8_t(text[i]), attribute};
}

// A picture of `length` + 1 lines (the decoders report the last line's index) of
// `columns` cells: numbered lines, band labels, shaded blocks on every background colour.
inline void FillPicture(int16_t columns, int16_t lines_per_page, int32_t length) {
    LS_Clear();
    PictureColumns = columns;
    LinesPerPage = lines_per_page;
    PictureLength = length;
    for (int32_t n = 0; n <= length; ++n) {
        ScreenCell* line = LS_Line(n);
        if (line == nullptr) break;
        for (int band = 0; band * 80 < columns; ++band) {
            ScreenCell* cells = line + band * 80;
            char label[16];
            std::snprintf(label, sizeof label, "Line %05d", int(n % 100000));
            PutText(cells, 0, label, 0x1F);
            std::snprintf(label, sizeof label, "File %d", band + 1);
            PutText(cells, 11, label, 0x4E);
            // Shades over all sixteen backgrounds (8-15 need bright backgrounds).
            for (int x = 30; x < 78 && band * 80 + x < columns; ++x) {
                const uint8_t background = uint8_t((x - 30 + n) / 3 % 16);
                const uint8_t shade = uint8_t(0xB0 + (x + n) % 4);
                const uint8_t foreground = uint8_t((background + 7) % 16);
                cells[x] = {shade == 0xB3 ? uint8_t(0xDB) : shade,
                            uint8_t(background << 4 | foreground)};
            }
            // A plain cell on a bright background (yellow with bright backgrounds on).
            if (band * 80 + kBrightColumn < columns) cells[kBrightColumn] = {' ', 0xE0};
        }
        if (n == kSecretLine) PutText(line, kHiddenColumn, "SECRET", 0x00);
        if (n == kGreyOnGreyLine) PutText(line, kHiddenColumn, "HIDDEN", 0x88);
        if (n == kAttributeLine) {
            for (int i = 0; i < 6; ++i) {
                line[kHiddenColumn + i] = {uint8_t('a' + i), kAttributeSamples[i]};
            }
        }
    }
}

}  // namespace viewertest
