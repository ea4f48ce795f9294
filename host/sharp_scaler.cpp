#include "host/sharp_scaler.h"

#include <algorithm>
#include <cstring>

namespace host {

// Along one axis: enlarge by k = ceil(dst / src) to k * src pixels, then sample that at
// dst evenly spaced centres with linear interpolation.
std::vector<SharpScaler::Tap> SharpScaler::Taps(int src, int dst) {
    std::vector<Tap> taps(size_t(std::max(dst, 0)));
    if (src <= 0 || dst <= 0) return taps;
    const int64_t k = std::max<int64_t>(1, (int64_t(dst) + src - 1) / src);
    const int64_t big = k * src;
    for (int j = 0; j < dst; ++j) {
        // Centre of output pixel j in enlarged pixels, in 1/256ths: (j + 0.5) * big / dst - 0.5.
        int64_t u = ((2 * int64_t(j) + 1) * big * 256) / (2 * int64_t(dst)) - 128;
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
    upper_.assign(size_t(std::max(dst_w, 0)), 0);
    lower_.assign(size_t(std::max(dst_w, 0)), 0);
}

void SharpScaler::ScaleRow(const uint32_t* src_row, uint32_t* out) const {
    const int last = src_w_ - 1;
    for (int x = 0; x < dst_w_; ++x) {
        const Tap& t = columns_[size_t(x)];
        out[x] = t.weight == 0
                     ? src_row[t.index]
                     : Blend(src_row[t.index], src_row[std::min(t.index + 1, last)], t.weight);
    }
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
        for (int x = 0; x < dst_w_; ++x)
            out[x] = Blend(upper_[size_t(x)], lower_[size_t(x)], t.weight);
    }
}

}  // namespace host
