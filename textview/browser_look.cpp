#include "data/browser_font.h"
#include "data/browser_palette.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "textview/textscreen.h"

namespace {

// A terminal shows the key caps as their names: its cells are characters, not the font.
void LabelKeyCaps() {
    if (!pc::HasCurrent()) return;
    for (const KeyCapGlyphs& cap : kKeyCaps) {
        pc::GlyphLabel label;
        label.first = cap.first;
        label.cells = cap.cells;
        label.texts = {cap.name, cap.short_name};
        label.bitmaps.assign(&kBrowserFont[cap.first * 16],
                             &kBrowserFont[(cap.first + cap.cells) * 16]);
        pc::Current().vga().LabelGlyphs(label);
    }
}

}  // namespace

void TXT_BrowserLook() {
    TXT_Timing8Dot();
    TXT_LoadFont(kBrowserFont);
    LabelKeyCaps();
    TXT_SetPalette16(kBrowserPalette);
    TXT_SetBrightBackground(1);
}
