/*
 * Shows a text page by drawing a table once into video memory and then moving only the display
 * start. SCROLL_TextScreen runs the page: after drawing, each pass lets Steer turn held keys into
 * a speed or a direct jump, adds the speed to the position, limits it and shows it. Keys are read
 * as held or released from the KeyDown map while it is installed. The greeting needs BIOS keys and
 * text mode instead, so it removes the map and rebuilds the page, and its caller installs the map
 * again.
 */
#include "extras/scroll.h"

#include "data/scroll_font.h"
#include "graphics/vga.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "runtime/bios.h"
#include "runtime/dos.h"
#include "runtime/far.h"
#include "textview/input.h"
#include "textview/textscreen.h"

int16_t ScrollPos = 0, ScrollVel = 0, ScrollMax = 0;

namespace {

constexpr int kScreenWidth = 320;
constexpr int kBytesPerRow = 80;     // of each plane
constexpr uint8_t kWordsColour = 7;  // the font's lightest shade
constexpr int16_t kMaxSpeed = 7;
constexpr int kPageSteps = 50, kPageStep = 8;

using pc::CrtcReg;
using pc::SeqReg;
using pc::VgaPort;
// Of the maximum scan line register only the top bits stay: no doubled rows, one scan line
// a row, so the mode shows 400 rows.
constexpr uint8_t kKeepOf400Rows = 0xA0;

// Scan codes of the key-state map; keys behind E0h sit 128 higher.
constexpr int kEsc = 0x01, kEnter = 0x1C, kCtrl = 0x1D, kAlt = 0x38, kHome = 0x47, kUp = 0x48,
              kPgUp = 0x49, kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kDel = 0x53;
constexpr int kExtended = 128;

const rt::far_ptr<uint8_t> kVideo(0xA000, 0);

const ScrollTextLine* Table(int16_t which) {
    return which == 0 ? CreditsTable : HelpTable;
}
int TableRecords(int16_t which) {
    return which == 0 ? kCreditsRecords : kHelpRecords;
}

// Either copy of a doubled key counts, so both Ctrl keys work, as do the separate arrows and those
// on the number pad.
bool Held(int scan) {
    return KeyDown[scan] != 0 || KeyDown[scan + kExtended] != 0;
}
bool LeaveHeld() {
    return KeyDown[kEsc] != 0 || Held(kEnter);
}
void ClearKeys() {
    for (volatile uint8_t& flag : KeyDown) flag = 0;
}

void SetMode(uint8_t mode) {
    rt::REGS r{};
    r.h.al = mode;
    rt::int86(0x10, &r, &r);
}

void Sequencer(uint8_t index, uint8_t value) {
    rt::outportb(VgaPort::kSeqIndex, index);
    rt::outportb(VgaPort::kSeqData, value);
}

void Show() {
    VGA_ShowLine(ScrollPos / 2);
}

// The page's screen: the renderer's unchained 256-colour screen with each of its 400 scan
// lines shown once (320 x 400), in the pages' eight colours.
void SetUpPage() {
    VGA_SetUnchainedMode();
    // Must follow the mode set, because it edits the register value that call leaves.
    TXT_WriteCrtc(CrtcReg::kMaxScanLine,
                  uint8_t(TXT_ReadCrtc(CrtcReg::kMaxScanLine) & kKeepOf400Rows));
    // One index write is enough: the DAC moves to the next entry after every three components.
    rt::outportb(VgaPort::kDacWriteIndex, 0);
    for (uint8_t component : kScrollPalette) rt::outportb(VgaPort::kDacData, component);
}

// Shows the position and waits, frame by frame, while the key stays down.
void WaitRelease(int scan) {
    while (Held(scan)) Show();
}

void PageUp() {
    ScrollVel = 0;
    // At most 50 steps of 8 rows, one 400-row screen. From 100 it takes 13 steps, the last cut
    // short at 0.
    for (int step = 0; step < kPageSteps && ScrollPos > 0; ++step) {
        ScrollPos = int16_t(ScrollPos - kPageStep);
        if (ScrollPos < 0) ScrollPos = 0;
        Show();
    }
    // Waiting for the release makes one press move one page.
    WaitRelease(kPgUp);
}

void PageDown() {
    ScrollVel = 0;
    // On a page shorter than the screen ScrollMax is negative, so no step is taken.
    for (int step = 0; step < kPageSteps && ScrollPos < ScrollMax; ++step) {
        ScrollPos = int16_t(ScrollPos + kPageStep);
        if (ScrollPos > ScrollMax) ScrollPos = ScrollMax;
        Show();
    }
    WaitRelease(kPgDn);
}

// The keys of one frame: the first that is held acts.
void Steer() {
    if (Held(kUp)) {
        // The test comes before the change: -6 may still become -7, and -7 stays.
        if (ScrollVel >= -(kMaxSpeed - 1)) --ScrollVel;
    } else if (Held(kDown)) {
        if (ScrollVel <= kMaxSpeed - 1) ++ScrollVel;
    } else if (Held(kHome)) {
        ScrollVel = 0;
        ScrollPos = 0;
        WaitRelease(kHome);
    } else if (Held(kEnd)) {
        ScrollVel = 0;
        ScrollPos = ScrollMax < 0 ? 0 : ScrollMax;
        WaitRelease(kEnd);
    } else if (Held(kPgUp)) {
        PageUp();
    } else if (Held(kPgDn)) {
        PageDown();
    } else if (ScrollVel > 0) {
        // With no steering key held the page coasts to a stop: from speed 7 it moves 6 + 5 + 4 + 3
        // + 2 + 1 = 21 more rows.
        --ScrollVel;
    } else if (ScrollVel < 0) {
        ++ScrollVel;
    }
}

// A terminal shows the page's words as text: the card is told what was drawn where.
void NoteWords(int16_t x, int16_t y, const char* text, int16_t align) {
    if (!pc::HasCurrent()) return;
    pc::DrawnText words;
    words.line = y;
    words.bytes_per_line = kBytesPerRow;
    words.x_begin = x;
    words.x_end = x + SCROLL_StringWidth(text);
    words.anchor = align == kAlignRight    ? pc::DrawnText::Anchor::Right
                   : align == kAlignCentre ? pc::DrawnText::Anchor::Centre
                                           : pc::DrawnText::Anchor::Left;
    words.colour = kWordsColour;
    for (const char* c = text; *c != '\0'; ++c) {
        words.text += (*c >= 'a' && *c <= 'z') ? char(*c - 'a' + 'A') : *c;  // as the font draws
    }
    while (!words.text.empty() && words.text.back() == ' ') words.text.pop_back();
    if (!words.text.empty()) pc::Current().vga().NoteDrawnText(words);
}

}  // namespace

// Neighbouring pixels lie in different planes, so the glyph is drawn by columns and the plane is
// selected once for each. Column 13 is plane 1 (mask 2), byte 3 of its row. Zero pixels are
// written too, so a glyph covers what was under it.
void SCROLL_PutGlyph(int16_t x, int16_t y, char character) {
    const int g = ScrollGlyphIndex(character);
    if (g < 0) return;
    const uint8_t* glyph = kScrollFont[g];
    for (int c = 0; c < kScrollWidths[g]; ++c) {
        const int px = x + c;
        // Clipped by column, since column 320 would be byte 80, the first byte of the next row.
        if (px < 0 || px >= kScreenWidth) continue;
        Sequencer(SeqReg::kMapMask, uint8_t(1 << (px & 3)));
        for (int r = 0; r < kScrollGlyphSize; ++r) {
            const long offset = long(y + r) * kBytesPerRow + px / 4;
            if (offset < 0 || offset > 0xFFFF) continue;
            kVideo[offset] = glyph[r * kScrollGlyphSize + c];
        }
    }
}

// Counts one blank column after each glyph, the last included: widths 5 and 7 give 14. Characters
// without a glyph take no room. SCROLL_DrawString must advance in the same way or aligned text
// shifts.
int16_t SCROLL_StringWidth(const char* text) {
    int width = 0;
    for (; *text != '\0'; ++text) {
        const int g = ScrollGlyphIndex(*text);
        if (g >= 0) width += kScrollWidths[g] + 1;
    }
    return int16_t(width);
}

void SCROLL_DrawString(int16_t x, int16_t y, const char* text) {
    for (; *text != '\0'; ++text) {
        const int g = ScrollGlyphIndex(*text);
        if (g < 0) continue;
        SCROLL_PutGlyph(x, y, *text);
        x = int16_t(x + kScrollWidths[g] + 1);
    }
}

// Records share a display row until one carries kRowEnds, so one row can hold left, centred and
// right text. The kTableEnds record is drawn but adds no height.
int16_t SCROLL_DrawTable(int16_t which) {
    const ScrollTextLine* table = Table(which);
    const int records = TableRecords(which);
    int16_t y = 0, rows = 0;
    for (int i = 0; i < records && y < kScrollPageBound; ++i) {
        const ScrollTextLine& line = table[i];
        // The copy guarantees a terminator even if a record fills its whole text field.
        char text[kScrollTextRoom];
        for (int k = 0; k < kScrollTextRoom; ++k) text[k] = line.text[k];
        text[kScrollTextRoom - 1] = '\0';
        int16_t x = 0;
        if (line.align == kAlignRight) x = int16_t(kScreenWidth - SCROLL_StringWidth(text));
        if (line.align == kAlignCentre)
            x = int16_t(kScreenWidth / 2 - SCROLL_StringWidth(text) / 2);
        SCROLL_DrawString(x, y, text);
        NoteWords(x, y, text, line.align);
        if (line.flag == kRowEnds) {
            y = int16_t(y + kScrollRowHeight);
            ++rows;
        } else if (line.flag == kTableEnds) {
            return int16_t(rows * kScrollRowHeight);
        }
    }
    return 0;
}

void SCROLL_Greetings(int16_t which, int16_t pos) {
    KEY_RemoveStateMap();
    TXT_SetTextMode();
    TXT_SetCursor(CursorShape::Hidden);
    rt::far_from_native(rt::far_void(0xB800, 0), GreetingScreen.data(), GreetingScreen.size());
    // Without this, a key already waiting would close the greeting at once.
    IN_FlushKeys();
    // Only peeks; the key stays in the buffer until SCROLL_TextScreen flushes it on leaving.
    while (rt::bioskey(1) == 0) {
    }
    SetUpPage();
    VGA_ShowLine(pos / 2);
    SCROLL_DrawTable(which);
}

void SCROLL_TextScreen(int16_t which) {
    MOUSE_Hide();
    SetUpPage();
    // A 600-row page gives 200; a page under 400 rows gives a negative limit, which the code below
    // allows for.
    ScrollMax = int16_t(SCROLL_DrawTable(which) - kScrollScreenRows);
    KEY_InstallStateMap();
    ClearKeys();
    ScrollPos = 0;
    ScrollVel = 0;
    while (!LeaveHeld()) {
        if (Held(kCtrl) && Held(kAlt) && Held(kDel)) {
            SCROLL_Greetings(which, ScrollPos);
            KEY_InstallStateMap();
            // The keys that opened the greeting may have been released while the map was out, and
            // flags still set would open it again.
            ClearKeys();
        }
        Steer();
        ScrollPos = int16_t(ScrollPos + ScrollVel);
        // The upper limit must be applied before the lower one. With ScrollMax at -100, position 0
        // first becomes -100 and is then brought back to 0; the other order would leave it
        // negative.
        if (ScrollPos > ScrollMax) {
            ScrollPos = ScrollMax;
            ScrollVel = 0;
        }
        if (ScrollPos < 0) {
            ScrollPos = 0;
            ScrollVel = 0;
        }
        Show();
    }
    // The key that closed the page is let go before the BIOS hears the keyboard again, so
    // neither it nor its repeats reach the screen below.
    while (LeaveHeld()) Show();
    KEY_RemoveStateMap();
    IN_FlushKeys();
    SetMode(0x03);
}
