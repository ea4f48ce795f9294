#include "host/sharp_scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numeric>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// GCC 12 warns of the "undefined" first operands its own AVX-512 intrinsics pass.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define KOLBRIN_WIDE_SCALER 1
#define KOLBRIN_WIDE __attribute__((target("avx512f,avx512bw")))
#define KOLBRIN_AVX2 __attribute__((target("avx2")))
#endif

namespace host {

namespace {

#ifdef KOLBRIN_WIDE_SCALER

bool HasWide() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Eight pixels of a and b mixed by per-channel weights of b (0..255) in 16-bit lanes, the
// same sum as Blend: a x (256 - w) + b x w + 128 over 256 is a + ((b - a) x w + 128) / 256
// rounded down, which a rounding high multiply by w x 128 gives exactly. The weights are
// in the order the in-lane unpacks leave the channels: pixels 0, 1, 4, 5 in `weight_low`,
// 2, 3, 6, 7 in `weight_high`. For processors with AVX2 but not AVX-512.
KOLBRIN_AVX2 inline __m256i MixHalf(__m256i x, __m256i y, __m256i w) {
    return _mm256_add_epi16(x, _mm256_mulhrs_epi16(_mm256_sub_epi16(y, x), w));
}

KOLBRIN_AVX2 inline __m256i Mix8(__m256i a, __m256i b, __m256i weight_low, __m256i weight_high) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low =
        MixHalf(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), weight_low);
    const __m256i high =
        MixHalf(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), weight_high);
    return _mm256_packus_epi16(low, high);
}

KOLBRIN_AVX2 int BlendRowsAvx2(const uint32_t* a, const uint32_t* b, uint32_t* out, int n,
                               int weight) {
    const __m256i w = _mm256_set1_epi16(int16_t(weight * 128));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x));
        const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), Mix8(pa, pb, w, w));
    }
    return x;
}

// 16 pixels of a and b mixed by per-channel weights of b (0..256) in 16-bit lanes: the same
// sum as Blend, channel by channel.
KOLBRIN_WIDE inline __m512i Mix16(__m512i a, __m512i b, __m512i weight_low, __m512i weight_high) {
    const __m512i full = _mm512_set1_epi16(256), round = _mm512_set1_epi16(128);
    const auto half = [&](__m256i x, __m256i y, __m512i w) KOLBRIN_WIDE {
        const __m512i wa = _mm512_cvtepu8_epi16(x), wb = _mm512_cvtepu8_epi16(y);
        const __m512i sum =
            _mm512_add_epi16(_mm512_add_epi16(_mm512_mullo_epi16(wa, _mm512_sub_epi16(full, w)),
                                              _mm512_mullo_epi16(wb, w)),
                             round);
        return _mm512_cvtepi16_epi8(_mm512_srli_epi16(sum, 8));
    };
    const __m256i low = half(_mm512_castsi512_si256(a), _mm512_castsi512_si256(b), weight_low);
    const __m256i high =
        half(_mm512_extracti64x4_epi64(a, 1), _mm512_extracti64x4_epi64(b, 1), weight_high);
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

KOLBRIN_WIDE int BlendRowsWide(const uint32_t* a, const uint32_t* b, uint32_t* out, int n,
                               int weight) {
    const __m512i w = _mm512_set1_epi16(int16_t(weight));
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        _mm512_storeu_si512(out + x,
                            Mix16(_mm512_loadu_si512(a + x), _mm512_loadu_si512(b + x), w, w));
    }
    return x;
}

#endif

// out = a and b mixed, b's weight in 0..256, channel by channel: eight channels (two
// pixels) at a time in 16-bit lanes, which compilers turn into vector instructions.
void BlendRows(const uint32_t* a, const uint32_t* b, uint32_t* out, int n, int weight) {
    const uint16_t w = uint16_t(weight), v = uint16_t(256 - weight);
    int x = 0;
#ifdef KOLBRIN_WIDE_SCALER
    if (HasWide()) {
        x = BlendRowsWide(a, b, out, n, weight);
    } else if (HasAvx2()) {
        x = BlendRowsAvx2(a, b, out, n, weight);
    }
#endif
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
    blended_columns_ = 0;
    for (const Tap& t : columns_) {
        if (t.weight != 0) ++blended_columns_;
    }
    ConfigurePeriod();
    ConfigureChunks();
    ConfigureChunks8();
}

void SharpScaler::ConfigureChunks8() {
    chunks8_.clear();
    const int last = src_w_ - 1;
    for (int start = 0; start + 8 <= dst_w_; start += 8) {
        Chunk8 chunk{};
        chunk.base = columns_[size_t(start)].index;
        chunk.copies = true;
        chunk.one_window = true;
        for (int j = 0; j < 8; ++j) {
            const Tap& t = columns_[size_t(start + j)];
            const int right = t.weight == 0 ? t.index : std::min(t.index + 1, last);
            if (t.index < chunk.base || right - chunk.base >= 16) {
                chunks8_.clear();  // a window too wide (scaling far down): columns one by one
                return;
            }
            chunk.left[j] = uint32_t(t.index - chunk.base);
            chunk.right[j] = uint32_t(right - chunk.base);
            if (t.weight != 0) chunk.copies = false;
            if (right - chunk.base >= 8) chunk.one_window = false;
            // Pixels 0, 1, 4, 5 in the first half, 2, 3, 6, 7 in the second (see Mix8).
            const int slot = (j & 2 ? 16 : 0) + (j & 4 ? 8 : 0) + 4 * (j & 1);
            for (int c = 0; c < 4; ++c) chunk.weight[slot + c] = uint16_t(t.weight * 128);
        }
        chunks8_.push_back(chunk);
    }
}

void SharpScaler::ConfigureChunks() {
    chunks_.clear();
    const int last = src_w_ - 1;
    for (int start = 0; start + 16 <= dst_w_; start += 16) {
        Chunk chunk{};
        chunk.base = columns_[size_t(start)].index;
        for (int j = 0; j < 16; ++j) {
            const Tap& t = columns_[size_t(start + j)];
            const int right = t.weight == 0 ? t.index : std::min(t.index + 1, last);
            if (t.index < chunk.base || right - chunk.base >= 32) {
                chunks_.clear();  // a window too wide (scaling far down): columns one by one
                return;
            }
            chunk.left[j] = uint32_t(t.index - chunk.base);
            chunk.right[j] = uint32_t(right - chunk.base);
            for (int c = 0; c < 4; ++c) chunk.weight[4 * j + c] = uint16_t(t.weight);
        }
        chunks_.push_back(chunk);
    }
}

void SharpScaler::ConfigurePeriod() {
    period_ = period_step_ = periodic_columns_ = 0;
    period_left_.clear();
    period_weights_.clear();
    period_inverse_.clear();
    if (src_w_ <= 0 || dst_w_ <= 0) return;
    const int g = std::gcd(src_w_, dst_w_);
    int period = dst_w_ / g, step = src_w_ / g;
    if (period % 2 != 0) {  // pairs of columns go through the vectors together
        period *= 2;
        step *= 2;
    }
    if (period > dst_w_) return;
    // Whole periods from the start that repeat the first exactly and read no further than
    // the row's last pixel (the right neighbour included).
    const int last = src_w_ - 1;
    int periods = 0;
    for (int start = 0; start + period <= dst_w_; start += period, ++periods) {
        bool same = true;
        for (int j = 0; j < period && same; ++j) {
            const Tap& first = columns_[size_t(j)];
            const Tap& here = columns_[size_t(start + j)];
            same = here.index == first.index + periods * step && here.weight == first.weight &&
                   here.index + 1 <= last;
        }
        if (!same) break;
    }
    if (periods == 0) return;
    period_ = period;
    period_step_ = step;
    periodic_columns_ = periods * period;
    for (int j = 0; j < period; ++j) period_left_.push_back(columns_[size_t(j)].index);
    for (int j = 0; j < period; j += 2) {
        Wide w{}, v{};
        for (int lane = 0; lane < 8; ++lane) {
            w[lane] = uint16_t(columns_[size_t(j + lane / 4)].weight);
            v[lane] = uint16_t(256 - w[lane]);
        }
        period_weights_.push_back(w);
        period_inverse_.push_back(v);
    }
}

#ifdef KOLBRIN_WIDE_SCALER

namespace {

// 16 columns a chunk: the window of source pixels in two registers, each column's two
// pixels picked from it, mixed. Loads stop at the row's end.
KOLBRIN_WIDE int ScaleChunksWide(const void* chunks, int count, size_t chunk_size,
                                 const uint32_t* src_row, int src_w, uint32_t* out) {
    const auto* at = static_cast<const uint8_t*>(chunks);
    for (int i = 0; i < count; ++i, at += chunk_size, out += 16) {
        int base;
        std::memcpy(&base, at, sizeof base);
        const uint32_t* left = reinterpret_cast<const uint32_t*>(at + sizeof(int));
        const uint32_t* right = left + 16;
        const uint16_t* weight = reinterpret_cast<const uint16_t*>(right + 16);
        const int available = src_w - base;
        const __mmask16 first =
            available >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << available) - 1);
        const __mmask16 second = available >= 32   ? __mmask16(0xFFFF)
                                 : available <= 16 ? __mmask16(0)
                                                   : __mmask16((1u << (available - 16)) - 1);
        const __m512i w0 = _mm512_maskz_loadu_epi32(first, src_row + base);
        const __m512i w1 = _mm512_maskz_loadu_epi32(second, src_row + base + 16);
        const __m512i a = _mm512_permutex2var_epi32(w0, _mm512_loadu_si512(left), w1);
        const __m512i b = _mm512_permutex2var_epi32(w0, _mm512_loadu_si512(right), w1);
        _mm512_storeu_si512(
            out, Mix16(a, b, _mm512_loadu_si512(weight), _mm512_loadu_si512(weight + 32)));
    }
    return count * 16;
}

// 8 columns a chunk: the window of source pixels in two registers, each column's two pixels
// picked from it, mixed. Loads stop at the row's end.
KOLBRIN_AVX2 inline __m256i Pick(__m256i w0, __m256i w1, __m256i index) {
    const __m256i second = _mm256_cmpgt_epi32(index, _mm256_set1_epi32(7));
    return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(w0, index),
                              _mm256_permutevar8x32_epi32(w1, index), second);
}

template <class Chunk8>
KOLBRIN_AVX2 int ScaleChunksAvx2(const Chunk8* chunks, int count, const uint32_t* src_row,
                                 int src_w, uint32_t* out) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int i = 0; i < count; ++i, out += 8) {
        const Chunk8& chunk = chunks[i];
        const int available = src_w - chunk.base;
        const int* at = reinterpret_cast<const int*>(src_row + chunk.base);
        const __m256i w0 = available >= 8
                               ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))
                               : _mm256_maskload_epi32(
                                     at, _mm256_cmpgt_epi32(_mm256_set1_epi32(available), lanes));
        const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk.left));
        const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk.right));
        __m256i a, b;
        if (chunk.one_window) {
            a = _mm256_permutevar8x32_epi32(w0, left);
            b = _mm256_permutevar8x32_epi32(w0, right);
        } else {
            const __m256i w1 =
                available >= 16
                    ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 8))
                    : _mm256_maskload_epi32(
                          at + 8, _mm256_cmpgt_epi32(_mm256_set1_epi32(available - 8), lanes));
            a = Pick(w0, w1, left);
            b = Pick(w0, w1, right);
        }
        if (chunk.copies) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), a);
            continue;
        }
        const __m256i* weight = reinterpret_cast<const __m256i*>(chunk.weight);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            Mix8(a, b, _mm256_loadu_si256(weight), _mm256_loadu_si256(weight + 1)));
    }
    return count * 8;
}

}  // namespace

#endif

void SharpScaler::ScaleRow(const uint32_t* src_row, uint32_t* out) const {
#ifdef KOLBRIN_WIDE_SCALER
    if (HasWide() && !chunks_.empty()) {
        static_assert(offsetof(Chunk, left) == sizeof(int) &&
                      offsetof(Chunk, right) == sizeof(int) + 64 &&
                      offsetof(Chunk, weight) == sizeof(int) + 128);
        int x = ScaleChunksWide(chunks_.data(), int(chunks_.size()), sizeof(Chunk), src_row, src_w_,
                                out);
        const int last = src_w_ - 1;
        for (; x < dst_w_; ++x) {
            const Tap& t = columns_[size_t(x)];
            out[x] = t.weight == 0
                         ? src_row[t.index]
                         : Blend(src_row[t.index], src_row[std::min(t.index + 1, last)], t.weight);
        }
        return;
    }
    if (!HasWide() && HasAvx2() && !chunks8_.empty()) {
        int x = ScaleChunksAvx2(chunks8_.data(), int(chunks8_.size()), src_row, src_w_, out);
        const int last = src_w_ - 1;
        for (; x < dst_w_; ++x) {
            const Tap& t = columns_[size_t(x)];
            out[x] = t.weight == 0
                         ? src_row[t.index]
                         : Blend(src_row[t.index], src_row[std::min(t.index + 1, last)], t.weight);
        }
        return;
    }
#endif
    if (blended_columns_ == 0) {
        for (int x = 0; x < dst_w_; ++x) out[x] = src_row[columns_[size_t(x)].index];
        return;
    }
    // Whole periods: two columns at a time, each the mix of its two source pixels.
    int x = 0;
    const int* left = period_left_.data();
    const Wide* weights = period_weights_.data();
    const Wide* inverse = period_inverse_.data();
    const int period = period_, step = period_step_, periodic = periodic_columns_;
    for (const uint32_t* base = src_row; x < periodic; x += period, base += step) {
        for (int j = 0; j < period; j += 2) {
            const uint32_t* a0 = base + left[j];
            const uint32_t* a1 = base + left[j + 1];
            const uint32_t lefts[2] = {a0[0], a1[0]}, rights[2] = {a0[1], a1[1]};
            Narrow a, b;
            std::memcpy(&a, lefts, sizeof a);
            std::memcpy(&b, rights, sizeof b);
            Wide mixed = (Widen(a) * inverse[j / 2] + Widen(b) * weights[j / 2] + 128) >> 8;
            Narrow result = __builtin_convertvector(mixed, Narrow);
            std::memcpy(out + x + j, &result, sizeof result);
        }
    }
    // The rest of the row, up to its last pixel.
    const int last = src_w_ - 1;
    for (; x < dst_w_; ++x) {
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
        BlendRows(upper_.data(), lower_.data(), out, dst_w_, t.weight);
    }
}

}  // namespace host
