// The text viewer's status bar as it lies in text memory: three rows of the viewer's
// 82-cell (164-byte) rows, the last one 80 cells long, 488 bytes in all. The split screen
// shows it below the picture, which starts right after it at byte 488.
#pragma once
#include <array>
#include <cstdint>

constexpr int kStatusRowCells = 82;
constexpr int kStatusRowBytes = 2 * kStatusRowCells;
constexpr int kStatusBarBytes = 2 * kStatusRowBytes + 2 * 80;  // 488

using StatusBarBytes = std::array<uint8_t, kStatusBarBytes>;
extern const StatusBarBytes StatusBarImage;

// The live fields, as row and column of the bar.
constexpr int kStatusFieldRow = 1;
constexpr int kStatusGaugeColumn = 12;      // 25 cells, drawn by the viewer gauge
constexpr int kStatusIndicatorColumn = 37;  // 12 cells: "  Black Gray"
constexpr int kStatusIndicatorCells = 12;
constexpr int kStatusBlackColumn = 39;
constexpr int kStatusGrayColumn = 45;
constexpr int kStatusLastLineColumn = 66;  // 5 digits
constexpr int kStatusLengthColumn = 72;    // 5 digits
constexpr int kStatusNumberDigits = 5;
constexpr int kStatusPanRow = 0;
constexpr int kStatusPanColumn = 1;
constexpr uint8_t kStatusTextAttribute = 0x70;

// Byte offset of a cell of the bar in text memory.
constexpr uint16_t StatusCellOffset(int row, int column) {
    return uint16_t(row * kStatusRowBytes + 2 * column);
}
