// The scrolling pages' text tables and the hidden greeting screen. A table is a run of
// records, each drawn on a display row of 20 pixel rows; records that share a row (a label
// and its value) are marked so, and the last record ends the table.
#pragma once
#include <array>
#include <cstdint>

constexpr int kScrollTextRoom = 40;  // characters of a record's text, NUL included

enum ScrollAlign : int16_t { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2 };
enum ScrollFlag : uint8_t { kRowEnds = 0, kTableEnds = 1, kSameRow = 2 };

struct ScrollTextLine {
    int16_t align;
    char text[kScrollTextRoom];
    uint8_t flag;
};

constexpr int kCreditsRecords = 44;
constexpr int kHelpRecords = 62;
extern const ScrollTextLine CreditsTable[kCreditsRecords];
extern const ScrollTextLine HelpTable[kHelpRecords];

// The greeting screen: 17 text rows of 80 character/attribute pairs.
constexpr int kGreetingRows = 17;
constexpr int kGreetingBytes = kGreetingRows * 80 * 2;
using GreetingImage = std::array<uint8_t, kGreetingBytes>;
extern const GreetingImage GreetingScreen;
