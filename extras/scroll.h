// The scrolling text pages (credits and help): a table drawn once into a 320 x 400
// unchained 256-colour screen with the pages' own shaded font, then scrolled with inertia by
// moving the display start while the arrow keys are held.
#pragma once
#include <cstdint>

#include "data/scroll_text.h"

// Engine state while a page is up: the top page row shown, the speed in rows a frame
// (-7 to +7), and the largest position (page height - 400).
extern int16_t ScrollPos, ScrollVel, ScrollMax;

// Pixel rows a display row takes, and the most the video memory holds: a page stops
// drawing before a glyph would run past the end of a plane's 64 KB.
constexpr int16_t kScrollRowHeight = 20;
constexpr int16_t kScrollScreenRows = 400;
constexpr int16_t kScrollPageBound = int16_t(65536 / 80 - 16);

// Shows the credits page (0) or the help page (any other value) until Esc or Enter; returns
// with text mode 3 set and the keyboard buffer empty. The caller redraws its screen.
void SCROLL_TextScreen(int16_t which);

// The selected table drawn from the top; the page height in pixel rows, or 0 when drawing
// stopped at the video-memory bound.
int16_t SCROLL_DrawTable(int16_t which);
void SCROLL_DrawString(int16_t x, int16_t y, const char* text);
int16_t SCROLL_StringWidth(const char* text);
void SCROLL_PutGlyph(int16_t x, int16_t y, char character);
// The hidden greeting screen (Ctrl+Alt+Del on a page), then the page again at pos.
void SCROLL_Greetings(int16_t which, int16_t pos);
