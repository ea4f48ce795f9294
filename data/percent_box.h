// The "Percent Read" box as it lies in text memory: 4 rows of 31 cells (character, then
// attribute), drawn at rows 10-13, columns 25-55 of the 80-column text screen.
#pragma once
#include <array>
#include <cstdint>

constexpr int kPercentBoxRows = 4;
constexpr int kPercentBoxColumns = 31;
constexpr int kPercentBoxTop = 10;
constexpr int kPercentBoxLeft = 25;
// The empty gauge the box shows: row 1, columns 3-27 of the box. The gauge that the reader
// moves is drawn one cell further left, at columns 2-26, so the box's last empty cell stays
// beside it even at 100 %.
constexpr int kPercentGaugeRow = 1;
constexpr int kPercentEmptyGaugeColumn = 3;
constexpr int kPercentGaugeColumn = 2;
constexpr int kPercentGaugeCells = 25;

using PercentBoxRows = std::array<std::array<uint8_t, kPercentBoxColumns * 2>, kPercentBoxRows>;
extern const PercentBoxRows PercentBoxImage;
