/*
 * Gives the text screen 8-dot timing, the browser's font and palette, and bright backgrounds.
 */
#include "data/browser_font.h"
#include "data/browser_palette.h"
#include "textview/textscreen.h"

void TXT_BrowserLook() {
    TXT_Timing8Dot();
    TXT_LoadFont(kBrowserFont);
    TXT_SetPalette16(kBrowserPalette);
    TXT_SetBrightBackground(1);
}
