#include "machine/scanout_simd.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KOLBRIN_WIDE_SCANOUT 1
#endif

namespace pc::scan {

namespace {

struct MaskTables {
    std::array<uint16_t, 256> plain, line_graphics;
};

const MaskTables& Masks() {
    static const MaskTables tables = [] {
        MaskTables t{};
        for (int dots = 0; dots < 256; ++dots) {
            uint16_t mask = 0;
            for (int lane = 0; lane < 8; ++lane) {
                if (dots & (0x80 >> lane)) mask = uint16_t(mask | (1 << lane));
            }
            t.plain[size_t(dots)] = mask;
            t.line_graphics[size_t(dots)] = uint16_t(mask | ((dots & 1) << 8));
        }
        return t;
    }();
    return tables;
}

void LookupColoursPlain(const uint8_t* bytes, uint32_t* out, size_t n, const uint32_t* colours) {
    for (size_t i = 0; i < n; ++i) out[i] = colours[bytes[i]];
}

void TextLinePlain(const TextCellLine* cells, int count, int scan, int width, uint32_t* out) {
    for (int c = 0; c < count; ++c) {
        const TextCellLine& cell = cells[c];
        const unsigned mask = cell.masks[cell.glyph[scan]];
        for (int lane = 0; lane < width; ++lane) out[lane] = (mask >> lane) & 1 ? cell.fg : cell.bg;
        out += width;
    }
}

#ifdef KOLBRIN_WIDE_SCANOUT

bool HasWideBytes() {
    static const bool has = __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
}

#define KOLBRIN_WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// The colour table split into its blue, green and red bytes, 256 each in four registers:
// a byte permute over two registers looks up 128 entries, bit 7 picks the pair.
struct WideTable {
    __m512i channel[3][4];
    __m512i order;  // the bytes of a block reordered so the unpacks below come out in order
};

KOLBRIN_WIDE WideTable MakeWideTable(const ColourTable& colours) {
    WideTable t;
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 4; ++k) {
            t.channel[c][k] = _mm512_load_si512(colours.channels() + 256 * c + 64 * k);
        }
    }
    // Unpacking works within 128-bit lanes: output register g (pixels 16g .. 16g + 15) takes
    // lane j's bytes 4g .. 4g + 3, so those must hold pixels 16g + 4j .. 16g + 4j + 3.
    static const auto kOrder = [] {
        std::array<uint8_t, 64> order{};
        for (int j = 0; j < 4; ++j) {
            for (int q = 0; q < 16; ++q)
                order[size_t(16 * j + q)] = uint8_t(16 * (q / 4) + 4 * j + q % 4);
        }
        return order;
    }();
    t.order = _mm512_loadu_si512(kOrder.data());
    return t;
}

KOLBRIN_WIDE inline __m512i Channel(const __m512i* table, __m512i index, __mmask64 high) {
    return _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(table[0], index, table[1]),
                                  _mm512_permutex2var_epi8(table[2], index, table[3]));
}

// 64 colour indexes to 64 pixels at out.
KOLBRIN_WIDE inline void LookupBlock(const WideTable& t, __m512i bytes, uint32_t* out) {
    const __m512i index = _mm512_maskz_permutexvar_epi8(~__mmask64(0), t.order, bytes);
    const __mmask64 high = _mm512_movepi8_mask(index);
    const __m512i blue = Channel(t.channel[0], index, high);
    const __m512i green = Channel(t.channel[1], index, high);
    const __m512i red = Channel(t.channel[2], index, high);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i bg_low = _mm512_unpacklo_epi8(blue, green);
    const __m512i bg_high = _mm512_unpackhi_epi8(blue, green);
    const __m512i r_low = _mm512_unpacklo_epi8(red, zero);
    const __m512i r_high = _mm512_unpackhi_epi8(red, zero);
    _mm512_storeu_si512(out, _mm512_unpacklo_epi16(bg_low, r_low));
    _mm512_storeu_si512(out + 16, _mm512_unpackhi_epi16(bg_low, r_low));
    _mm512_storeu_si512(out + 32, _mm512_unpacklo_epi16(bg_high, r_high));
    _mm512_storeu_si512(out + 48, _mm512_unpackhi_epi16(bg_high, r_high));
}

KOLBRIN_WIDE void LookupColoursWide(const uint8_t* bytes, uint32_t* out, size_t n,
                                    const ColourTable& colours) {
    const WideTable t = MakeWideTable(colours);
    size_t i = 0;
    for (; i + 64 <= n; i += 64) LookupBlock(t, _mm512_loadu_si512(bytes + i), out + i);
    LookupColoursPlain(bytes + i, out + i, n - i, colours.colours());
}

// Plane p's bytes at offsets 4c of a 64-byte load moved to byte 4c + p, the four planes
// merged: 16 cells of pixels in order.
KOLBRIN_WIDE inline __m512i Interleave(const uint8_t* const planes[4], uint32_t offset,
                                       __mmask64 load) {
    const __m512i p0 = _mm512_maskz_loadu_epi8(load, planes[0] + offset);
    const __m512i p1 = _mm512_bslli_epi128(_mm512_maskz_loadu_epi8(load, planes[1] + offset), 1);
    const __m512i p2 = _mm512_bslli_epi128(_mm512_maskz_loadu_epi8(load, planes[2] + offset), 2);
    const __m512i p3 = _mm512_bslli_epi128(_mm512_maskz_loadu_epi8(load, planes[3] + offset), 3);
    __m512i v = _mm512_mask_blend_epi8(0x2222222222222222ull, p0, p1);
    v = _mm512_mask_blend_epi8(0x4444444444444444ull, v, p2);
    return _mm512_mask_blend_epi8(0x8888888888888888ull, v, p3);
}

KOLBRIN_WIDE void PackedDoublewordWide(const uint8_t* const planes[4], uint32_t address, int cells,
                                       const ColourTable& table, uint32_t* out) {
    const WideTable t = MakeWideTable(table);
    const uint32_t* const colours = table.colours();
    int c = 0;
    // Blocks of 16 cells whose offsets do not wrap; loads stop at the end of the planes.
    for (; c + 16 <= cells; c += 16) {
        const uint32_t offset = ((address + uint32_t(c)) << 2) & 0xFFFF;
        if (offset + 64 > 0x10000) break;
        LookupBlock(t, Interleave(planes, offset, ~0ull), out + 4 * c);
    }
    for (; c < cells; ++c) {
        const uint32_t offset = ((address + uint32_t(c)) << 2) & 0xFFFF;
        for (int p = 0; p < 4; ++p) out[4 * c + p] = colours[planes[p][offset]];
    }
}

KOLBRIN_WIDE void TextLineWide(const TextCellLine* cells, int count, int scan, int width,
                               uint32_t* out) {
    // Each cell is stored 16 pixels wide and the next one writes over the spare ones; only
    // the last stops at its own width.
    const auto dots = [&](const TextCellLine& cell) KOLBRIN_WIDE {
        const __mmask16 fg = __mmask16(cell.masks[cell.glyph[scan]]);
        return _mm512_mask_blend_epi32(fg, _mm512_set1_epi32(int(cell.bg)),
                                       _mm512_set1_epi32(int(cell.fg)));
    };
    if (count <= 0) return;
    for (int c = 0; c + 1 < count; ++c) {
        _mm512_storeu_si512(out, dots(cells[c]));
        out += width;
    }
    _mm512_mask_storeu_epi32(out, __mmask16((1u << width) - 1), dots(cells[count - 1]));
}

#define KOLBRIN_AVX2 __attribute__((target("avx2")))

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Without AVX-512 the colours are looked up one by one, eight indexes read at once and the
// eight colours put together in registers and stored as one: faster than the loop, and
// here faster than AVX2's gathers too.
KOLBRIN_AVX2 inline void Lookup8(const uint32_t* colours, uint64_t x, uint32_t* out) {
    const auto four = [&](uint64_t y) KOLBRIN_AVX2 {
        __m128i v = _mm_cvtsi32_si128(int(colours[y & 0xFF]));
        v = _mm_insert_epi32(v, int(colours[(y >> 8) & 0xFF]), 1);
        v = _mm_insert_epi32(v, int(colours[(y >> 16) & 0xFF]), 2);
        return _mm_insert_epi32(v, int(colours[(y >> 24) & 0xFF]), 3);
    };
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_set_m128i(four(x >> 32), four(x)));
}

KOLBRIN_AVX2 void LookupColoursAvx2(const uint8_t* bytes, uint32_t* out, size_t n,
                                    const uint32_t* colours) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        std::memcpy(&x, bytes + i, sizeof x);
        Lookup8(colours, x, out + i);
    }
    LookupColoursPlain(bytes + i, out + i, n - i, colours);
}

// Eight cells of a 256-colour line: each plane's bytes at offsets 4c, moved to byte p of
// doubleword c, merged into the 32 colour indexes in order.
KOLBRIN_AVX2 void PackedDoublewordAvx2(const uint8_t* const planes[4], uint32_t address, int cells,
                                       const uint32_t* colours, uint32_t* out) {
    const __m256i low_byte = _mm256_set1_epi32(0xFF);
    int c = 0;
    for (; c + 8 <= cells; c += 8) {
        const uint32_t offset = ((address + uint32_t(c)) << 2) & 0xFFFF;
        if (offset + 32 > 0x10000) break;
        const auto plane = [&](int p) KOLBRIN_AVX2 {
            return _mm256_and_si256(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(planes[p] + offset)), low_byte);
        };
        const __m256i merged = _mm256_or_si256(
            _mm256_or_si256(plane(0), _mm256_slli_epi32(plane(1), 8)),
            _mm256_or_si256(_mm256_slli_epi32(plane(2), 16), _mm256_slli_epi32(plane(3), 24)));
        uint32_t* at = out + 4 * c;
        Lookup8(colours, uint64_t(_mm256_extract_epi64(merged, 0)), at);
        Lookup8(colours, uint64_t(_mm256_extract_epi64(merged, 1)), at + 8);
        Lookup8(colours, uint64_t(_mm256_extract_epi64(merged, 2)), at + 16);
        Lookup8(colours, uint64_t(_mm256_extract_epi64(merged, 3)), at + 24);
    }
    for (; c < cells; ++c) {
        const uint32_t offset = ((address + uint32_t(c)) << 2) & 0xFFFF;
        for (int p = 0; p < 4; ++p) out[4 * c + p] = colours[planes[p][offset]];
    }
}

// The first eight dots of every glyph line as lane masks for a blend (all ones where the
// dot is set): one load instead of spreading the bits.
struct alignas(32) LaneMask {
    int32_t lane[8];
};
const LaneMask* LaneMasks() {
    static const auto table = [] {
        std::array<LaneMask, 256> t{};
        for (int dots = 0; dots < 256; ++dots) {
            for (int lane = 0; lane < 8; ++lane) {
                t[size_t(dots)].lane[lane] = (dots & (0x80 >> lane)) ? -1 : 0;
            }
        }
        return t;
    }();
    return table.data();
}

// A cell's eight dots as a blend of its two colours, a ninth on its own.
template <int kWidth>
KOLBRIN_AVX2 void TextCellsAvx2(const TextCellLine* cells, int count, int scan, uint32_t* out) {
    const LaneMask* const lanes = LaneMasks();
    for (int c = 0; c < count; ++c, out += kWidth) {
        const TextCellLine& cell = cells[c];
        const uint8_t dots = cell.glyph[scan];
        const __m256i set = _mm256_load_si256(reinterpret_cast<const __m256i*>(&lanes[dots]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_blendv_epi8(_mm256_set1_epi32(int(cell.bg)),
                                               _mm256_set1_epi32(int(cell.fg)), set));
        if constexpr (kWidth > 8) out[8] = (cell.masks[dots] & 0x100) ? cell.fg : cell.bg;
    }
}

KOLBRIN_AVX2 void TextLineAvx2(const TextCellLine* cells, int count, int scan, int width,
                               uint32_t* out) {
    if (width == 9) return TextCellsAvx2<9>(cells, count, scan, out);
    if (width == 8) return TextCellsAvx2<8>(cells, count, scan, out);
    TextLinePlain(cells, count, scan, width, out);
}

#else

bool HasWideBytes() {
    return false;
}

#endif

}  // namespace

ColourTable::ColourTable(const uint32_t* colours) : colours_(colours) {
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) channels_[c][i] = uint8_t(colours[i] >> (8 * c));
    }
}

void LookupColours(const uint8_t* bytes, uint32_t* out, size_t n, const ColourTable& colours) {
#ifdef KOLBRIN_WIDE_SCANOUT
    if (HasWideBytes()) return LookupColoursWide(bytes, out, n, colours);
    if (HasAvx2()) return LookupColoursAvx2(bytes, out, n, colours.colours());
#endif
    LookupColoursPlain(bytes, out, n, colours.colours());
}

void PackedDoublewordLine(const uint8_t* const planes[4], uint32_t address, int cells,
                          const ColourTable& table, uint32_t* out) {
#ifdef KOLBRIN_WIDE_SCANOUT
    if (HasWideBytes()) return PackedDoublewordWide(planes, address, cells, table, out);
    if (HasAvx2()) return PackedDoublewordAvx2(planes, address, cells, table.colours(), out);
#endif
    const uint32_t* const colours = table.colours();
    for (int c = 0; c < cells; ++c) {
        const uint32_t offset = ((address + uint32_t(c)) << 2) & 0xFFFF;
        for (int p = 0; p < 4; ++p) out[4 * c + p] = colours[planes[p][offset]];
    }
}

void TextLine(const TextCellLine* cells, int count, int scan, int width, uint32_t* out) {
#ifdef KOLBRIN_WIDE_SCANOUT
    if (HasWideBytes()) return TextLineWide(cells, count, scan, width, out);
    if (HasAvx2()) return TextLineAvx2(cells, count, scan, width, out);
#endif
    TextLinePlain(cells, count, scan, width, out);
}

const uint16_t* PlainMasks() {
    return Masks().plain.data();
}

const uint16_t* LineGraphicsMasks() {
    return Masks().line_graphics.data();
}

}  // namespace pc::scan
