// Images: rectangles of the screen copied out and put back with one of five operations.
#include <algorithm>
#include <cstring>

#include "kits/bgi/ega.h"
#include "kits/bgi/state.h"

namespace bgi {

namespace {

// Copies screen rectangles into a caller's buffer and draws them back. The three calls share one
// layout, a four-byte header followed by rows of four bit planes, so a change to it must be made
// in all of them. getimage reads each screen row as one colour per byte and spreads its bits over
// the planes; putimage gathers them again, combines them with the screen and writes the clipped
// row. The caller owns the buffer, which must hold at least what imagesize reports.
constexpr unsigned long kHeaderBytes = 4;

}  // namespace

unsigned long imagesize(int left, int top, int right, int bottom) {
    const long width = std::labs(long(right) - left) + 1,
               height = std::labs(long(bottom) - top) + 1;
    // Each plane row is rounded up to whole bytes: 10 x 5 pixels take 4 + 5 * 4 * 2 = 44 bytes.
    return kHeaderBytes + (unsigned long)(height)*4ul * (unsigned long)((width + 7) / 8);
}

void getimage(int left, int top, int right, int bottom, void* image) {
    if (!State.active || image == nullptr) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const int width = right - left + 1, height = bottom - top + 1;
    uint8_t* out = static_cast<uint8_t*>(image);
    out[0] = uint8_t(width - 1);
    out[1] = uint8_t((width - 1) >> 8);
    out[2] = uint8_t(height - 1);
    out[3] = uint8_t((height - 1) >> 8);
    const int plane_bytes = (width + 7) / 8;
    uint8_t* row_at = out + kHeaderBytes;
    static uint8_t colours[ega::kWidth];
    for (int row = 0; row < height; ++row, row_at += 4 * plane_bytes) {
        // Bits are only ever set below, so the row must start at zero; this also gives off-screen
        // pixels their 0.
        std::memset(row_at, 0, size_t(4 * plane_bytes));
        const int y = top + row + State.top;
        if (y < 0 || y >= ega::kHeight) continue;
        // Pixels off the screen read as 0.
        const int x0 = std::max(left + State.left, 0);
        const int x1 = std::min(right + State.left, ega::kWidth - 1);
        if (x0 > x1) continue;
        ega::ReadRow(y, x0, x1 - x0 + 1, colours);
        for (int x = x0; x <= x1; ++x) {
            // Column within the image, which differs from the index into `colours` when the left
            // edge is off the screen: starting at -3, screen column 0 is image column 3.
            const int i = x - (left + State.left);
            for (int plane = 0; plane < 4; ++plane) {
                if (colours[x - x0] & (1 << plane)) {
                    row_at[plane * plane_bytes + i / 8] |= uint8_t(0x80 >> (i & 7));
                }
            }
        }
    }
}

void putimage(int left, int top, const void* image, int op) {
    if (!State.active || image == nullptr) return;
    const uint8_t* in = static_cast<const uint8_t*>(image);
    // The header stores each dimension less one, low byte first.
    const int width = (in[0] | (in[1] << 8)) + 1, height = (in[2] | (in[3] << 8)) + 1;
    const int plane_bytes = (width + 7) / 8;
    const int sx = left + State.left, sy = top + State.top;
    const int x0 = std::max(sx, ClipLeft()), x1 = std::min(sx + width - 1, ClipRight());
    if (x0 > x1) return;
    static uint8_t screen[ega::kWidth];
    static uint8_t colours[ega::kWidth];
    const uint8_t* row_at = in + kHeaderBytes;
    for (int row = 0; row < height; ++row, row_at += 4 * plane_bytes) {
        const int y = sy + row;
        if (y < ClipTop() || y > ClipBottom()) continue;
        const int n = x1 - x0 + 1;
        // Copy and NOT do not depend on the screen, so the read is skipped and `old` goes unused.
        if (op != COPY_PUT && op != NOT_PUT) ega::ReadRow(y, x0, n, screen);
        for (int x = x0; x <= x1; ++x) {
            const int i = x - sx;
            uint8_t c = 0;
            for (int plane = 0; plane < 4; ++plane) {
                if (row_at[plane * plane_bytes + i / 8] & (0x80 >> (i & 7)))
                    c |= uint8_t(1 << plane);
            }
            const uint8_t old = screen[x - x0];
            switch (op) {
                case XOR_PUT:
                    c ^= old;
                    break;
                case OR_PUT:
                    c |= old;
                    break;
                case AND_PUT:
                    c &= old;
                    break;
                case NOT_PUT:
                    // Complements the four colour bits only: 5 becomes 10.
                    c = uint8_t(~c & 15);
                    break;
                // COPY_PUT and unknown operations leave the image's colour as it is.
                default:
                    break;
            }
            colours[x - x0] = c;
        }
        ega::WriteRow(y, x0, n, colours);
    }
}

}  // namespace bgi
