// Scales a frame to any window size so that it stays crisp: as if each pixel were first
// enlarged by whole numbers (nearest) and the result then smoothed to the final size
// (bilinear). Output pixels inside one source pixel copy it; only those that straddle a
// boundary blend the two neighbours. Used where the renderer scales on the CPU.
#pragma once
#include <cstdint>
#include <vector>

namespace host {

// Two pixels as bytes, and as 16-bit lanes to compute in.
typedef uint8_t Narrow __attribute__((vector_size(8)));
typedef uint16_t Wide __attribute__((vector_size(16)));
inline Wide Widen(Narrow n) {
    return __builtin_convertvector(n, Wide);
}

class SharpScaler {
  public:
    // Prepares the tables for this pair of sizes; cheap when they have not changed.
    void Configure(int src_w, int src_h, int dst_w, int dst_h);
    // src: src_w * src_h pixels, 0x00RRGGBB. dst: dst_h rows of dst_pitch pixels each.
    void Scale(const uint32_t* src, uint32_t* dst, int dst_pitch) const;

    int src_w() const { return src_w_; }
    int src_h() const { return src_h_; }
    int dst_w() const { return dst_w_; }
    int dst_h() const { return dst_h_; }

  private:
    // For one output column or row: the first source pixel and the weight (0..256) of the
    // next one.
    struct Tap {
        int index;
        int weight;
    };
    static std::vector<Tap> Taps(int src, int dst);
    void ConfigurePeriod();
    void ConfigureChunks();
    void ConfigureChunks8();
    void ScaleRow(const uint32_t* src_row, uint32_t* out) const;

    int src_w_ = 0, src_h_ = 0, dst_w_ = 0, dst_h_ = 0;
    std::vector<Tap> columns_, rows_;
    int blended_columns_ = 0;  // columns that mix two source pixels
    // The columns repeat every `period_` output columns (an even number), `period_step_`
    // source pixels further on: for src and dst with greatest common divisor g, dst / g
    // columns from src / g pixels. Each period is scaled by one small table; the columns
    // after the last whole period inside the row are done one by one.
    int period_ = 0, period_step_ = 0;
    int periodic_columns_ = 0;
    std::vector<int> period_left_;  // each column's left source pixel, from the period's start
    std::vector<Wide> period_weights_, period_inverse_;  // per pair of columns, per channel
    // For wide vector instructions: the row in chunks of 16 output columns, each reading a
    // window of at most 32 source pixels from its first column's left one.
    struct Chunk {
        int base;
        uint32_t left[16], right[16];  // the two source pixels, from base
        uint16_t weight[64];           // the right one's weight, per channel
    };
    std::vector<Chunk> chunks_;
    // The same in chunks of 8 columns reading a window of at most 16, for AVX2.
    struct Chunk8 {
        int base;
        bool copies;                 // no column mixes two pixels
        bool one_window;             // all of them within the window's first 8 pixels
        uint32_t left[8], right[8];  // the two source pixels, from base
        uint16_t weight[32];         // the right one's weight x 128, per channel, as Mix8 wants
    };
    std::vector<Chunk8> chunks8_;
    mutable std::vector<uint32_t> upper_, lower_;  // source rows scaled across
};

// a and b mixed, weight of b in 0..256.
inline uint32_t Blend(uint32_t a, uint32_t b, int weight) {
    uint32_t w = uint32_t(weight), v = 256 - w;
    uint32_t red_blue = ((a & 0xFF00FF) * v + (b & 0xFF00FF) * w + 0x800080) >> 8;
    uint32_t green = ((a & 0x00FF00) * v + (b & 0x00FF00) * w + 0x008000) >> 8;
    return (red_blue & 0xFF00FF) | (green & 0x00FF00);
}

}  // namespace host
