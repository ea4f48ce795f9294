#include "host/sharp_scaler.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// out = a and b mixed, b's weight in 0..256, channel by channel: eight channels (two
// pixels) at a time in 16-bit lanes, which compilers turn into vector instructions.
void BlendRows(const uint32_t* a, const uint32_t* b, uint32_t* out, int n, int weight) {
    const uint16_t w = uint16_t(weight), v = uint16_t(256 - weight);
    int x = 0;
    for (; x + 2 <= n; x += 2) {
        Narrow na, nb;
        std::memcpy(&na, a + x, sizeof na);
        std::memcpy(&nb, b + x, sizeof nb);
        Wide mixed = (Widen(na) * v + Widen(nb) * w + 128) >> 8;
        Narrow result = __builtin_convertvector(mixed, Narrow);
        std::memcpy(out + x, &result, sizeof result);
    }
    for (; x < n; ++x) out[x] = Blend(a[x], b[x], weight);
}

}  // namespace

// Along one axis: enlarge by k = ceil(dst / src) to k * src pixels, then sample that at
// dst evenly spaced centres with linear interpolation.
std::vector<SharpScaler::Tap> SharpScaler::Taps(int src, int dst) {
    std::vector<Tap> taps(size_t(std::max(dst, 0)));
    if (src <= 0 || dst <= 0) return taps;
    const int64_t k = std::max<int64_t>(1, (int64_t(dst) + src - 1) / src);
    const int64_t big = k * src;
    for (int j = 0; j < dst; ++j) {
        // Centre of output pixel j in enlarged pixels, in 1/256ths, rounded:
        // (j + 0.5) * big / dst - 0.5.
        int64_t u = ((2 * int64_t(j) + 1) * big * 256 + dst) / (2 * int64_t(dst)) - 128;
        if (u < 0) u = 0;
        int64_t i = u >> 8;
        int weight = int(u & 0xFF);
        int64_t s0 = i / k;
        int64_t s1 = (i + 1) / k;
        if (s1 >= src) s1 = src - 1;
        if (s1 == s0) weight = 0;  // both neighbours are the same source pixel
        taps[size_t(j)] = {int(s0), weight};
    }
    return taps;
}

void SharpScaler::Configure(int src_w, int src_h, int dst_w, int dst_h) {
    if (src_w == src_w_ && src_h == src_h_ && dst_w == dst_w_ && dst_h == dst_h_) return;
    src_w_ = src_w;
    src_h_ = src_h;
    dst_w_ = dst_w;
    dst_h_ = dst_h;
    columns_ = Taps(src_w, dst_w);
    rows_ = Taps(src_h, dst_h);
    size_t width = size_t(std::max(dst_w, 0));
    upper_.assign(width, 0);
    lower_.assign(width, 0);
    left_.assign(width, 0);
    right_.assign(width, 0);
    blended_columns_ = 0;
    column_weights_.assign(width / 2, Wide{});
    for (size_t x = 0; x < width; ++x) {
        uint16_t weight = uint16_t(columns_[x].weight);
        if (weight != 0) ++blended_columns_;
        if (x / 2 < column_weights_.size()) {
            for (size_t lane = 0; lane < 4; ++lane)
                column_weights_[x / 2][(x % 2) * 4 + lane] = weight;
        }
    }
}

void SharpScaler::ScaleRow(const uint32_t* src_row, uint32_t* out) const {
    const int last = src_w_ - 1;
    if (blended_columns_ == 0) {
        for (int x = 0; x < dst_w_; ++x) out[x] = src_row[columns_[size_t(x)].index];
        return;
    }
    if (blended_columns_ * 2 < dst_w_) {  // enlarging: mostly copies
        for (int x = 0; x < dst_w_; ++x) {
            const Tap& t = columns_[size_t(x)];
            out[x] = t.weight == 0
                         ? src_row[t.index]
                         : Blend(src_row[t.index], src_row[std::min(t.index + 1, last)], t.weight);
        }
        return;
    }
    // Mostly mixes: gather both neighbours of every column, then mix them in vectors.
    for (int x = 0; x < dst_w_; ++x) {
        int index = columns_[size_t(x)].index;
        left_[size_t(x)] = src_row[index];
        right_[size_t(x)] = src_row[std::min(index + 1, last)];
    }
    int x = 0;
    for (; x + 2 <= dst_w_; x += 2) {
        Narrow a, b;
        std::memcpy(&a, &left_[size_t(x)], sizeof a);
        std::memcpy(&b, &right_[size_t(x)], sizeof b);
        const Wide& w = column_weights_[size_t(x / 2)];
        Wide mixed = (Widen(a) * (Wide{} + 256 - w) + Widen(b) * w + 128) >> 8;
        Narrow result = __builtin_convertvector(mixed, Narrow);
        std::memcpy(out + x, &result, sizeof result);
    }
    for (; x < dst_w_; ++x)
        out[x] = Blend(left_[size_t(x)], right_[size_t(x)], columns_[size_t(x)].weight);
}

void SharpScaler::Scale(const uint32_t* src, uint32_t* dst, int dst_pitch) const {
    if (src_w_ <= 0 || src_h_ <= 0 || dst_w_ <= 0 || dst_h_ <= 0) return;
    // Scaled source rows are kept while consecutive output rows reuse them.
    int upper_row = -1, lower_row = -1;
    for (int y = 0; y < dst_h_; ++y) {
        const Tap& t = rows_[size_t(y)];
        uint32_t* out = dst + size_t(y) * size_t(dst_pitch);
        if (upper_row != t.index) {
            if (lower_row == t.index) {
                upper_.swap(lower_);
                std::swap(upper_row, lower_row);
            } else {
                ScaleRow(src + size_t(t.index) * size_t(src_w_), upper_.data());
                upper_row = t.index;
            }
        }
        if (t.weight == 0) {
            std::memcpy(out, upper_.data(), size_t(dst_w_) * sizeof(uint32_t));
            continue;
        }
        int next = std::min(t.index + 1, src_h_ - 1);
        if (lower_row != next) {
            ScaleRow(src + size_t(next) * size_t(src_w_), lower_.data());
            lower_row = next;
        }
        BlendRows(upper_.data(), lower_.data(), out, dst_w_, t.weight);
    }
}

}  // namespace host
