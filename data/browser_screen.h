// The browser's stored screens: the full-screen background with the list window, the
// function bar and the decorative art; the message boxes; the mask prompt line; and the
// video-mode tags. Images are character/attribute pairs as they lie in text memory.
#pragma once
#include <array>
#include <cstdint>

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
using ScreenImage = std::array<uint8_t, kScreenColumns * kScreenRows * 2>;
extern const ScreenImage BrowserBackground;

// The list window: screen rows 1-10, one entry a row, and its fields (first column, cells).
constexpr int kListTopRow = 1;
constexpr int kListRows = 10;
constexpr int kTagColumn = 3;
constexpr int kNameColumn = 4, kNameCells = 12;
constexpr int kAuthorColumn = 18, kAuthorCells = 15;
constexpr int kDescriptionColumn = 34, kDescriptionCells = 30;
constexpr int kListLeftColumn = 4, kListRightColumn = 63;  // where a click picks a row
constexpr uint8_t kEntryAttribute = 0x0B;
constexpr uint8_t kHighlightAttribute = 0x1F;
constexpr uint8_t kTagMarkAttribute = 0x0F;
constexpr uint8_t kTagMark = 0x10;

// The function bar: one label a row inside its frame.
constexpr int kBarLeftColumn = 65, kBarRightColumn = 77;
constexpr int kBarTopRow = 1, kBarBottomRow = 13;
constexpr int kBarPlusColumn = 65, kBarMinusColumn = 67;
constexpr uint8_t kLabelAttribute = 0x09;
constexpr uint8_t kKeyCapAttribute = 0x0F;

// The video-mode tag over the bar frame's top-left corner, one per VideoMode value.
constexpr int kVideoTagRow = 0, kVideoTagColumn = 59, kVideoTagCells = 6;
constexpr uint8_t kVideoTagAttribute = 0x0F;
extern const char* const VideoModeTags[7];

// Message boxes: 3 rows of 31 cells drawn at rows 11-13, columns 25-55.
constexpr int kMessageBoxRows = 3, kMessageBoxColumns = 31;
constexpr int kMessageBoxTop = 11, kMessageBoxLeft = 25;
using MessageBoxImage = std::array<uint8_t, kMessageBoxRows * kMessageBoxColumns * 2>;
extern const MessageBoxImage DeleteBoxImage;
// Shown when the description file could not be written (the old one is left as it was).
extern const MessageBoxImage DescriptionsFailedBoxImage;

// The prompt that replaces row 24 while a new file mask is typed.
constexpr int kPromptRow = 24, kPromptFieldColumn = 23, kPromptFieldCells = 15;
using LineImage = std::array<uint8_t, kScreenColumns * 2>;
extern const LineImage MaskPromptImage;
