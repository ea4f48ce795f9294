// The hidden greeting screen behind Ctrl+Alt+Del on the scrolling pages: a framed text
// screen of 17 rows in which the Kolbrin team greets what Kolbrin is built on.
#include <cstddef>

#include "data/scroll_text.h"

namespace {

constexpr int kColumns = 80;
constexpr uint8_t kDoubleH = 0xCD, kDoubleV = 0xBA, kDoubleTL = 0xC9, kDoubleTR = 0xBB,
                  kDoubleBL = 0xC8, kDoubleBR = 0xBC, kSingleH = 0xC4, kShade = 0xB0,
                  kBullet = 0xFE;
constexpr uint8_t kFrame = 0x09, kTitle = 0x0F, kSubtitle = 0x0B, kText = 0x07, kName = 0x0E,
                  kWhat = 0x03, kHint = 0x08;

// The image being composed, kGreetingRows high rather than a full screen; writes outside it are
// dropped.
struct Canvas {
    GreetingImage cells{};

    constexpr void Put(int column, int row, uint8_t ch, uint8_t attr) {
        if (column < 0 || column >= kColumns || row < 0 || row >= kGreetingRows) return;
        const std::size_t at = std::size_t(2 * (row * kColumns + column));
        cells[at] = ch;
        cells[at + 1] = attr;
    }
    constexpr int Text(int column, int row, const char* s, uint8_t attr) {
        for (; *s != '\0'; ++s) Put(column++, row, uint8_t(*s), attr);
        return column;
    }
    // An odd spare cell goes to the right: the 45-character subtitle starts at (80 - 45) / 2 = 17,
    // leaving 17 blanks before it and 18 after.
    constexpr void Centred(int row, const char* s, uint8_t attr) {
        int length = 0;
        while (s[length] != '\0') ++length;
        Text((kColumns - length) / 2, row, s, attr);
    }
};

// Who is greeted and for what: the libraries, tools and font sources Kolbrin uses.
struct Greeting {
    // Starts at column 5 and has 29 cells before the shade at column 34; the shade is drawn later
    // and would cover the rest of a longer name.
    const char* name;
    // Starts at column 37, so more than 42 characters would run over the right frame at column 79.
    const char* what;
};
// One row each from row 7, so these seven end at row 13. An eighth would take the blank row 14,
// and a ninth would collide with the hint on row 15.
constexpr Greeting kGreetings[] = {
    {"SDL2", "the window, the keyboard and the mouse"},
    {"libpng and zlib", "snapshots and pictures written as PNG"},
    {"giflib", "reading GIF pictures"},
    {"console-data, console-setup", "the ROM fonts of the virtual VGA card"},
    {"The Hershey fonts", "the stroked lettering of RIP scripts"},
    {"GoogleTest, Google Benchmark", "keeping every part honest and quick"},
    {"Debian", "the packages all of this is built from"},
};

// Works from back to front: blanks, frame, then texts, each step free to overwrite the one before.
constexpr GreetingImage Build() {
    Canvas c;
    for (int row = 0; row < kGreetingRows; ++row) {
        for (int column = 0; column < kColumns; ++column) c.Put(column, row, ' ', kText);
    }
    c.Put(0, 0, kDoubleTL, kFrame);
    c.Put(kColumns - 1, 0, kDoubleTR, kFrame);
    c.Put(0, kGreetingRows - 1, kDoubleBL, kFrame);
    c.Put(kColumns - 1, kGreetingRows - 1, kDoubleBR, kFrame);
    for (int column = 1; column < kColumns - 1; ++column) {
        c.Put(column, 0, kDoubleH, kFrame);
        c.Put(column, kGreetingRows - 1, kDoubleH, kFrame);
    }
    for (int row = 1; row < kGreetingRows - 1; ++row) {
        c.Put(0, row, kDoubleV, kFrame);
        c.Put(kColumns - 1, row, kDoubleV, kFrame);
    }
    // Replaces columns 30 to 48 of the top edge, so it must come after the edge is drawn. Its 19
    // characters are placed by hand where Centred would also put them.
    c.Text(30, 0, " \xB0\xB1\xB2 Greetings \xB2\xB1\xB0 ", kTitle);
    c.Centred(2, "Kolbrin v0.65k", kTitle);
    c.Centred(3, "the hidden screen you found with Ctrl+Alt+Del", kSubtitle);
    for (int column = 20; column < 60; ++column) c.Put(column, 4, kSingleH, kFrame);
    c.Centred(5, "The Kolbrin team greets the work it stands on:", kText);
    // The count comes from the table itself, so a new greeting needs no change here as long as its
    // row is free.
    for (int i = 0; i < int(sizeof kGreetings / sizeof kGreetings[0]); ++i) {
        const int row = 7 + i;
        c.Put(3, row, kBullet, kFrame);
        c.Text(5, row, kGreetings[i].name, kName);
        for (int column = 34; column < 36; ++column) c.Put(column, row, kShade, kHint);
        c.Text(37, row, kGreetings[i].what, kWhat);
    }
    c.Centred(15, "Press a key to go back to the page", kHint);
    return c.cells;
}

}  // namespace

const GreetingImage GreetingScreen = Build();
