// Text: the 8 x 8 bitmap font of the video BIOS, scaled, and the stroked fonts, across or
// up the screen.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kits/bgi/ega.h"
#include "kits/bgi/state.h"
#include "kits/bgi/stroke_fonts.h"
#include "runtime/dos.h"
#include "runtime/far.h"

namespace bgi {

namespace {

// Cap heights in pixels of the stroked fonts at sizes 1-10.
constexpr int kCapHeight[11] = {0, 9, 12, 15, 19, 24, 29, 36, 43, 53, 64};

// Eight bytes for each character, top row first, so row r of character c is at c * 8 + r.
uint8_t BitmapFont[256 * 8];
bool BitmapFontRead = false;

// The video BIOS's 8 x 8 font (interrupt 10h, 1130h: BH 3 points ES:BP at it).
void ReadBitmapFont() {
    // The BIOS is asked once; later calls use the copy, which ResetGraphics leaves in place.
    if (BitmapFontRead) return;
    rt::REGPACK r{};
    r.r_ax = 0x1130;
    r.r_bx = 0x0300;
    rt::intr(0x10, &r);
    rt::far_to_native(BitmapFont, rt::MK_FP(r.r_es, r.r_bp), sizeof BitmapFont);
    BitmapFontRead = true;
}

// A point `along` the text and `down` from its top, from the text's start, on the screen.
void Place(int x, int y, double along, double down, int* sx, int* sy) {
    // Vertical text is turned a quarter counter-clockwise: moving along it goes up the screen, and
    // moving down a glyph goes right.
    if (State.direction == VERT_DIR) {
        *sx = x + int(std::floor(down + 0.5));
        *sy = y - int(std::floor(along + 0.5));
    } else {
        *sx = x + int(std::floor(along + 0.5));
        *sy = y + int(std::floor(down + 0.5));
    }
}

// Null means the bitmap font, and callers choose their path by it. Font numbers start at 1 and the
// table at 0.
const StrokeFont* Font() {
    if (State.font < 1 || State.font > kStrokeFontCount) return nullptr;
    return &kStrokeFonts[State.font - 1];
}

double Scale(const StrokeFont& font) {
    // y grows downwards, so the baseline is the larger value; the minimum of 1 prevents division
    // by zero.
    const int cap = std::max(font.baseline - font.cap_top, 1);
    // Pixels per font unit: capitals 21 units high at size 4 give 19 / 21.
    return double(kCapHeight[std::clamp(State.size, 1, 10)]) / cap;
}

// Maps a character to its place in the font's glyph table: 'A' (65) is glyph 33. Characters
// without a glyph become the blank, so they still take up its width.
int GlyphIndex(uint8_t c) {
    if (c >= 32 && c < 127) return c - 32;
    switch (c) {
        case 0xC4:
            return kStrokeBoxGlyphs;
        case 0xCD:
            return kStrokeBoxGlyphs + 1;
        case 0xB3:
            return kStrokeBoxGlyphs + 2;
        case 0xBA:
            return kStrokeBoxGlyphs + 3;
        default:
            return 0;  // a blank
    }
}

// The advance of one character in pixels, unrounded.
double Advance(uint8_t c) {
    const StrokeFont* font = Font();
    if (font == nullptr) return 8.0 * std::clamp(State.size, 1, 10);
    const int8_t* glyph = font->data + font->glyph_start[GlyphIndex(c)];
    // The first two values of a glyph are its left and right edges, so their difference is the
    // width in font units.
    return (glyph[1] - glyph[0]) * Scale(*font);
}

// Across the screen, each run of set bits in a glyph row is a run of pixels on `size` rows.
void BitmapCharAcross(int x, int y, double along, uint8_t c) {
    const int size = std::clamp(State.size, 1, 10);
    for (int row = 0; row < 8; ++row) {
        const uint8_t bits = BitmapFont[c * 8 + row];
        // No step in the loop header: the body moves `column` on by one clear bit or past a whole
        // run.
        for (int column = 0; column < 8;) {
            if (!(bits & (0x80 >> column))) {
                ++column;
                continue;
            }
            // Becomes the last set column of the run: for bits 00111000 the run is columns 2 to 4,
            // drawn 3 * size pixels wide.
            int end = column;
            while (end + 1 < 8 && (bits & (0x80 >> (end + 1)))) ++end;
            for (int i = 0; i < size; ++i) {
                int sx, sy;
                Place(x, y, along + column * size, row * size + i, &sx, &sy);
                if (sy < ClipTop() || sy > ClipBottom()) continue;
                // The right end is inclusive, hence the - 1. Clipping is done here because the run
                // does not go through PlotClipped.
                const int right = std::min(sx + (end - column + 1) * size - 1, ClipRight());
                ega::Run(sy, std::max(sx, ClipLeft()), right, State.colour);
            }
            column = end + 1;
        }
    }
}

void BitmapChar(int x, int y, double along, uint8_t c) {
    // Only across the screen do a glyph row's set bits lie side by side in one screen row; turned
    // text is plotted pixel by pixel below.
    if (State.direction != VERT_DIR) {
        BitmapCharAcross(x, y, along, c);
        return;
    }
    const int size = std::clamp(State.size, 1, 10);
    for (int row = 0; row < 8; ++row) {
        const uint8_t bits = BitmapFont[c * 8 + row];
        if (bits == 0) continue;
        for (int column = 0; column < 8; ++column) {
            if (!(bits & (0x80 >> column))) continue;
            for (int i = 0; i < size; ++i) {
                for (int j = 0; j < size; ++j) {
                    int sx, sy;
                    Place(x, y, along + column * size + j, row * size + i, &sx, &sy);
                    PlotClipped(sx, sy, State.colour);
                }
            }
        }
    }
}

void StrokeChar(int x, int y, double along, uint8_t c, const StrokeFont& font) {
    const int index = GlyphIndex(c);
    const int8_t* at = font.data + font.glyph_start[index];
    const int8_t* end = font.data + font.glyph_start[index + 1];
    const double scale = Scale(font);
    // Subtracted from each x so that the glyph's left edge falls exactly at `along`.
    const int left = at[0];
    bool pen_down = false;
    int last_x = 0, last_y = 0;
    // Skips the two edge values, then takes whole pairs up to the start of the next glyph.
    for (at += 2; at + 1 < end; at += 2) {
        if (at[0] == kStrokePenUp) {
            pen_down = false;
            continue;
        }
        int sx, sy;
        // Measured from the top of the capitals, so y is where an "H" begins and any taller part
        // rises above it.
        Place(x, y, along + (at[0] - left) * scale, (at[1] - font.cap_top) * scale, &sx, &sy);
        // The first point after a pen-up only sets the position. No flush is asked for, since
        // DrawText ends the gathering after the last character.
        if (pen_down) StyledLine(last_x, last_y, sx, sy, false);
        pen_down = true;
        last_x = sx;
        last_y = sy;
    }
}

void DrawText(int x, int y, const char* text) {
    if (!State.active || text == nullptr) return;
    const StrokeFont* font = Font();
    if (font == nullptr) ReadBitmapFont();
    // Strokes are solid, thin and copied whatever the line settings.
    const uint16_t pattern = State.line_pattern;
    // StyledLine takes these settings from State and not as arguments, so they are saved,
    // overridden for the text and put back at the end.
    const int thickness = State.thickness, write_mode = State.write_mode;
    State.line_pattern = 0xFFFF;
    State.thickness = NORM_WIDTH;
    State.write_mode = COPY_PUT;
    ega::SetFunction(0);
    ega::BeginGather(State.colour);  // strokes overlap: each byte is written once
    const int sx = x + State.left, sy = y + State.top;
    double along = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const uint8_t c = uint8_t(*p);
        if (font == nullptr) {
            BitmapChar(sx, sy, along, c);
        } else {
            StrokeChar(sx, sy, along, c, *font);
        }
        // Kept as a fraction and rounded only in Place, so rounding errors do not add up along the
        // string.
        along += Advance(c);
    }
    ega::EndGather();
    State.line_pattern = pattern;
    State.thickness = thickness;
    State.write_mode = write_mode;
}

}  // namespace

void settextstyle(int font, int direction, int size) {
    if (font < DEFAULT_FONT || font > BOLD_FONT) {
        State.result = grError;
        // A bad font is recorded as an error, yet the call still takes effect with the default
        // font and the given direction and size.
        font = DEFAULT_FONT;
    }
    State.font = font;
    State.direction = direction == VERT_DIR ? VERT_DIR : HORIZ_DIR;
    State.size = std::clamp(size, 1, 10);
}

int textwidth(const char* text) {
    if (text == nullptr) return 0;
    double width = 0;
    for (const char* p = text; *p != '\0'; ++p) width += Advance(uint8_t(*p));
    // Rounds the total once: three characters of 7.4 pixels give 22, where rounding each would
    // give 21.
    return int(std::floor(width + 0.5));
}

// Does not depend on the text. Stroked fonts report the height of their capitals, so descenders
// reach further down: size 4 gives 19, against 32 for the bitmap font.
int textheight(const char*) {
    if (Font() == nullptr) return 8 * std::clamp(State.size, 1, 10);
    return kCapHeight[std::clamp(State.size, 1, 10)];
}

void outtextxy(int x, int y, const char* text) {
    DrawText(x, y, text);
}

void outtext(const char* text) {
    DrawText(State.x, State.y, text);
    // Only horizontal text moves the current position, so a following outtext carries on where
    // this one ended; vertical text leaves it alone.
    if (State.active && State.direction == HORIZ_DIR) State.x += textwidth(text);
}

}  // namespace bgi
