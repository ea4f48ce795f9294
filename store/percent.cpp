/*
 * Paints the progress box and gauges straight into colour text memory, where each cell is a
 * character byte followed by an attribute byte. Both gauges share one routine and differ only in
 * their offset. Drawing the box again wipes its gauge, so PCT_SetGauge has to come after
 * PCT_DrawBox.
 */
#include "store/percent.h"

#include <algorithm>
#include <array>

#include "data/percent_box.h"
#include "runtime/far.h"
#include "store/reader.h"

namespace {

constexpr uint16_t kTextSegment = 0xB800;
constexpr int kScreenColumns = 80;
constexpr uint16_t kBoxGaugeOffset =
    ((kPercentBoxTop + kPercentGaugeRow) * kScreenColumns + kPercentBoxLeft + kPercentGaugeColumn) *
    2;
constexpr uint16_t kViewerGaugeOffset = 188;

}  // namespace

// One cell is always filled, so 0 % shows that reading has begun; 95 % fills them all.
static void DrawGauge(uint16_t offset, int16_t percent) {
    const int p = std::clamp<int>(percent, 0, 100);
    // Integer division adds a cell every four percent: 50 gives 51 / 4 + 1 = 13, and 100 gives 26,
    // which is held to 25.
    const int filled = std::min((p + 1) / 4 + 1, kPercentGaugeCells);
    std::array<uint8_t, kPercentGaugeCells * 2> cells;
    for (int i = 0; i < kPercentGaugeCells; ++i) {
        cells[size_t(2 * i)] = i < filled ? 0xB2 : 0xB0;
        cells[size_t(2 * i + 1)] = i < filled ? 0x0B : 0x03;
    }
    rt::far_from_native(rt::MK_FP(kTextSegment, offset), cells.data(), cells.size());
}

void PCT_DrawBox() {
    if (RD_Quiet) return;
    for (int row = 0; row < kPercentBoxRows; ++row) {
        // The box is narrower than the screen, so its rows are not contiguous and each needs its
        // own offset.
        const uint16_t offset =
            uint16_t(((kPercentBoxTop + row) * kScreenColumns + kPercentBoxLeft) * 2);
        rt::far_from_native(rt::MK_FP(kTextSegment, offset), PercentBoxImage[size_t(row)].data(),
                            PercentBoxImage[size_t(row)].size());
    }
}

void PCT_SetGauge(int16_t percent) {
    if (RD_Quiet) return;
    DrawGauge(kBoxGaugeOffset, percent);
}

void PCT_SetViewerGauge(int16_t percent) {
    if (RD_Quiet) return;
    DrawGauge(kViewerGaugeOffset, percent);
}
