// Text: the 8 x 8 bitmap font of the video BIOS, scaled, and the stroked fonts, across or
// up the screen.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "kits/bgi/ega.h"
#include "kits/bgi/line_walk.h"
#include "kits/bgi/state.h"
#include "kits/bgi/stroke_fonts.h"
#include "runtime/dos.h"
#include "runtime/far.h"

namespace bgi {

namespace {

// The design of each stroked font in its own units at size 4 (1:1): the height of a capital
// above the baseline and the depth of the lowest descender below it. textheight is their sum
// scaled; the strokes we draw are scaled from their own capital height to these.
struct Design {
    int cap, descent;
};
constexpr Design kDesign[kStrokeFontCount] = {
    {21, 7}, {7, 2}, {21, 7}, {21, 7}, {21, 7}, {21, 7}, {21, 7}, {21, 7}, {21, 7}, {21, 7},
};

// The size factors of sizes 1-10 as multiplier and divisor.
struct Factor {
    int mult, div;
};
constexpr Factor kSizeFactor[11] = {{1, 1}, {3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},
                                    {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}};

Factor FactorX() {
    if (State.size == USER_CHAR_SIZE) return {State.user_mult_x, State.user_div_x};
    return kSizeFactor[State.size];
}
Factor FactorY() {
    if (State.size == USER_CHAR_SIZE) return {State.user_mult_y, State.user_div_y};
    return kSizeFactor[State.size];
}

// The bitmap font's magnification: size 0 draws it at 1.
int BitmapSize() {
    return std::max(State.size, 1);
}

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
void Place(int x, int y, int along, int down, int* sx, int* sy) {
    if (State.direction == VERT_DIR) {
        *sx = x + down;
        *sy = y - along;
    } else {
        *sx = x + along;
        *sy = y + down;
    }
}

// Null means the bitmap font, and callers choose their path by it. Font numbers start at 1 and the
// table at 0.
const StrokeFont* Font() {
    if (State.font < 1 || State.font > kStrokeFontCount) return nullptr;
    return &kStrokeFonts[State.font - 1];
}

// Font units of our strokes to pixels, one axis: value x mult / div, truncated as integer
// arithmetic does. The results for every value a glyph can hold (-256 .. 255) are kept for
// the last scaling of each axis, so drawing divides nothing.
struct Scaling {
    long mult, div;
    int values[512];
    int Apply(int value) const { return values[value + 256]; }
};

const Scaling& ScalingFor(Scaling& cache, long mult, long div) {
    if (cache.mult != mult || cache.div != div) {
        cache.mult = mult;
        cache.div = div;
        // v x mult / div for v = 0 .. 256 by steps, no division in the loop; negative values
        // truncate towards zero as well, so they mirror the positive ones. Clamped to 16-bit
        // coordinates, however large a user size.
        const long whole = mult / div, part = mult % div;
        long quotient = 0, remainder = 0;
        for (int v = 0; v <= 256; ++v) {
            const int scaled = int(std::min<long>(quotient, 32768));
            if (v < 256) cache.values[v + 256] = std::min(scaled, 32767);
            cache.values[256 - v] = -std::min(scaled, 32768);
            quotient += whole;
            remainder += part;
            if (remainder >= div) {
                remainder -= div;
                ++quotient;
            }
        }
    }
    return cache;
}

Scaling AcrossCache{0, 0, {}}, DownCache{0, 0, {}};

const Scaling& StrokeScaling(const StrokeFont& font, const Factor& factor, bool across) {
    const Design& design = kDesign[State.font - 1];
    const int own_cap = std::max(font.baseline - font.cap_top, 1);
    return ScalingFor(across ? AcrossCache : DownCache, long(design.cap) * factor.mult,
                      long(own_cap) * std::max(factor.div, 1));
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

// The advance of one character in pixels.
int Advance(uint8_t c) {
    const StrokeFont* font = Font();
    if (font == nullptr) return 8 * BitmapSize();
    const int8_t* glyph = font->data + font->glyph_start[GlyphIndex(c)];
    return StrokeScaling(*font, FactorX(), true).Apply(glyph[1] - glyph[0]);
}

// Across the screen, each run of set bits in a glyph row is a run of pixels on `size` rows.
void BitmapCharAcross(int x, int y, int along, uint8_t c) {
    const int size = BitmapSize();
    for (int row = 0; row < 8; ++row) {
        const uint8_t bits = BitmapFont[c * 8 + row];
        for (int column = 0; column < 8;) {
            if (!(bits & (0x80 >> column))) {
                ++column;
                continue;
            }
            int end = column;
            while (end + 1 < 8 && (bits & (0x80 >> (end + 1)))) ++end;
            for (int i = 0; i < size; ++i) {
                int sx, sy;
                Place(x, y, along + column * size, row * size + i, &sx, &sy);
                if (sy < ClipTop() || sy > ClipBottom()) continue;
                const int right = std::min(sx + (end - column + 1) * size - 1, ClipRight());
                ega::Run(sy, std::max(sx, ClipLeft()), right, State.colour);
            }
            column = end + 1;
        }
    }
}

void BitmapChar(int x, int y, int along, uint8_t c) {
    if (State.direction != VERT_DIR) {
        BitmapCharAcross(x, y, along, c);
        return;
    }
    const int size = BitmapSize();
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

// A glyph's points are placed from its left edge and the baseline, which lies the scaled
// capital height below the text's top.
void StrokeChar(int x, int y, int along, uint8_t c, const StrokeFont& font) {
    const int index = GlyphIndex(c);
    const int8_t* at = font.data + font.glyph_start[index];
    const int8_t* end = font.data + font.glyph_start[index + 1];
    const Scaling& across = StrokeScaling(font, FactorX(), true);
    const Scaling& down = StrokeScaling(font, FactorY(), false);
    const int baseline = down.Apply(font.baseline - font.cap_top);
    const int left = at[0];
    bool pen_down = false;
    int last_x = 0, last_y = 0;
    for (at += 2; at + 1 < end; at += 2) {
        if (at[0] == kStrokePenUp) {
            pen_down = false;
            continue;
        }
        int sx, sy;
        Place(x, y, along + across.Apply(at[0] - left),
              baseline + down.Apply(at[1] - font.baseline), &sx, &sy);
        if (pen_down) StyledLine(last_x, last_y, sx, sy, false);
        pen_down = true;
        last_x = sx;
        last_y = sy;
    }
}

// The pixels of a glyph's strokes as offsets from the glyph's origin on the screen, kept for
// the last few text styles: a glyph's strokes fall on the same pixels wherever it is drawn,
// so text in a style met before plots them without walking its strokes again. Each stroke
// is walked as the library's thin solid line walks it (left to right along x, or downwards
// along y, a pixel exactly halfway staying on the first end's side), and the pixels are
// plotted in that order, so the card sees the same writes.
struct StyleKey {
    int font, direction;
    long across_mult, across_div, down_mult, down_div;
    bool operator==(const StyleKey&) const = default;
};

struct StyleGlyphs {
    StyleKey key{};
    uint64_t used = 0;  // when last drawn with, for replacing the oldest
    bool made[kStrokeGlyphs] = {};
    std::vector<int16_t> pixels[kStrokeGlyphs];  // x, y pairs
};

constexpr int kKeptStyles = 16;
// Styles scaled up more than four times (user sizes) are drawn stroke by stroke: their
// glyphs would be large to keep.
constexpr long kLargestKeptScale = 4;
StyleGlyphs KeptStyles[kKeptStyles];
uint64_t StyleClock = 0;

void WalkStroke(int x0, int y0, int x1, int y1, std::vector<int16_t>& out) {
    const LineWalk walk = StartLineWalk(x0, y0, x1, y1);
    const bool x_major = walk.x_major;
    const int major = walk.major, minor = walk.minor, minor_step = walk.minor_step;
    long decision = walk.decision;
    int x = walk.x, y = walk.y;
    for (int step = 0; step <= major; ++step) {
        out.push_back(int16_t(x));
        out.push_back(int16_t(y));
        if (decision > 0) {
            (x_major ? y : x) += minor_step;
            decision -= 2L * major;
        }
        decision += 2L * minor;
        (x_major ? x : y) += 1;
    }
}

void MakeGlyphPixels(int index, const StrokeFont& font, std::vector<int16_t>& out) {
    const int8_t* at = font.data + font.glyph_start[index];
    const int8_t* end = font.data + font.glyph_start[index + 1];
    const Scaling& across = StrokeScaling(font, FactorX(), true);
    const Scaling& down = StrokeScaling(font, FactorY(), false);
    const int baseline = down.Apply(font.baseline - font.cap_top);
    const int left = at[0];
    bool pen_down = false;
    int last_x = 0, last_y = 0;
    for (at += 2; at + 1 < end; at += 2) {
        if (at[0] == kStrokePenUp) {
            pen_down = false;
            continue;
        }
        int sx, sy;
        Place(0, 0, across.Apply(at[0] - left), baseline + down.Apply(at[1] - font.baseline), &sx,
              &sy);
        if (pen_down) WalkStroke(last_x, last_y, sx, sy, out);
        pen_down = true;
        last_x = sx;
        last_y = sy;
    }
    // A pixel plotted again changes nothing: only its first time is kept, in its place.
    std::unordered_set<uint32_t> seen;
    size_t kept = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
        const uint32_t key = uint32_t(uint16_t(out[i])) << 16 | uint16_t(out[i + 1]);
        if (!seen.insert(key).second) continue;
        out[kept++] = out[i];
        out[kept++] = out[i + 1];
    }
    out.resize(kept);
}

// The kept glyphs of the current style, or null when its glyphs are too large to keep.
StyleGlyphs* KeptGlyphs() {
    const Factor fx = FactorX(), fy = FactorY();
    if (fx.mult > kLargestKeptScale * fx.div || fy.mult > kLargestKeptScale * fy.div) {
        return nullptr;
    }
    const StyleKey key{State.font, State.direction, fx.mult, fx.div, fy.mult, fy.div};
    StyleGlyphs* oldest = &KeptStyles[0];
    for (StyleGlyphs& style : KeptStyles) {
        if (style.used != 0 && style.key == key) {
            style.used = ++StyleClock;
            return &style;
        }
        if (style.used < oldest->used) oldest = &style;
    }
    oldest->key = key;
    oldest->used = ++StyleClock;
    for (int i = 0; i < kStrokeGlyphs; ++i) {
        oldest->made[i] = false;
        oldest->pixels[i].clear();
    }
    return oldest;
}

void KeptStrokeChar(int x, int y, int along, uint8_t c, const StrokeFont& font,
                    StyleGlyphs& style) {
    const int index = GlyphIndex(c);
    if (!style.made[index]) {
        MakeGlyphPixels(index, font, style.pixels[index]);
        style.made[index] = true;
    }
    int ox, oy;
    Place(x, y, along, 0, &ox, &oy);
    const std::vector<int16_t>& pixels = style.pixels[index];
    for (size_t i = 0; i < pixels.size(); i += 2) {
        PlotClipped(ox + pixels[i], oy + pixels[i + 1], State.colour);
    }
}

void DrawText(int x, int y, const char* text) {
    if (!State.active || text == nullptr) return;
    const StrokeFont* font = Font();
    if (font == nullptr) ReadBitmapFont();
    // Strokes are solid, thin and copied whatever the line settings.
    const uint16_t pattern = State.line_pattern;
    const int thickness = State.thickness, write_mode = State.write_mode;
    State.line_pattern = 0xFFFF;
    State.thickness = NORM_WIDTH;
    State.write_mode = COPY_PUT;
    ega::SetFunction(0);
    ega::BeginGather(State.colour);  // strokes overlap: each byte is written once
    const int sx = x + State.left, sy = y + State.top;
    StyleGlyphs* const kept = font != nullptr ? KeptGlyphs() : nullptr;
    int along = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const uint8_t c = uint8_t(*p);
        if (font == nullptr) {
            BitmapChar(sx, sy, along, c);
        } else if (kept != nullptr) {
            KeptStrokeChar(sx, sy, along, c, *font, *kept);
        } else {
            StrokeChar(sx, sy, along, c, *font);
        }
        along += Advance(c);
        if (along > 32767) break;  // the rest lies beyond any screen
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
        font = DEFAULT_FONT;
    }
    State.font = font;
    State.direction = direction == VERT_DIR ? VERT_DIR : HORIZ_DIR;
    State.size = std::clamp(size, USER_CHAR_SIZE, 10);
}

void setusercharsize(int multx, int divx, int multy, int divy) {
    if (multx <= 0 || divx <= 0 || multy <= 0 || divy <= 0) return;
    State.user_mult_x = multx;
    State.user_div_x = divx;
    State.user_mult_y = multy;
    State.user_div_y = divy;
}

int textwidth(const char* text) {
    if (text == nullptr) return 0;
    int width = 0;
    for (const char* p = text; *p != '\0'; ++p) width += Advance(uint8_t(*p));
    return width;
}

int textheight(const char*) {
    if (Font() == nullptr) return 8 * BitmapSize();
    const Design& design = kDesign[State.font - 1];
    const Factor factor = FactorY();
    return (design.cap + design.descent) * factor.mult / factor.div;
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
