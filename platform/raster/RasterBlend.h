// Per-pixel blending shared by blits, fills and text (internal to the raster kit).
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/raster/RasterPixel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster_detail {

// Coverage is held exactly as a fraction of kDen: the weight in 1/65536 steps times an 8-bit alpha.
constexpr std::uint64_t kWeightOne = 65536;
constexpr std::uint64_t kDen = 255 * kWeightOne;
// The same with one more 8-bit coverage factor (circle edges, glyph edges).
constexpr std::uint64_t kDenCov = kDen * 255;

struct Blend {
    int op = kRasterBlendCopy;
    bool useAlpha = false;
    std::uint64_t weight = 0; // 1..kWeightOne
};

// False when the weight draws nothing (0 or less, NaN).
inline bool MakeBlend(float weight, int mode, Blend* out)
{
    if (!(weight > 0.0f)) {
        return false;
    }
    const double w = weight >= 1.0f ? 1.0 : double(weight);
    out->weight = static_cast<std::uint64_t>(std::llround(w * double(kWeightOne)));
    if (out->weight == 0) {
        return false;
    }
    const int op = mode & kRasterBlendOperationMask;
    out->op = (op == kRasterBlendAdd || op == kRasterBlendColorDodge) ? op : kRasterBlendCopy;
    out->useAlpha = (mode & kRasterBlendUseSourceAlpha) != 0;
    return true;
}

// x / 255 rounded to nearest for 0 <= x <= 255 * 255.
inline std::uint32_t Div255(std::uint32_t x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline int Channel(RasterPixel p, int shift)
{
    return int((p >> shift) & 0xff);
}

// (d (Den - c) + s c) / Den rounded, c a fraction of Den.
template <std::uint64_t Den> inline std::uint32_t Mix(std::uint32_t d, std::uint32_t s, std::uint64_t c)
{
    if constexpr (Den == kDen) {
        // Below 2^32 all the way, and dividing by 255 * 65536 is a shift and a division by 255
        // (y * 32897 >> 23 is y / 255 for every y below 65536): cheap enough to vectorise.
        const std::uint32_t c32 = std::uint32_t(c);
        const std::uint32_t x = d * (std::uint32_t(kDen) - c32) + s * c32 + std::uint32_t(kDen / 2);
        return ((x >> 16) * 32897u) >> 23;
    } else {
        return std::uint32_t((d * (Den - c) + s * c + Den / 2) / Den);
    }
}

template <std::uint64_t Den> inline std::uint32_t AddScaled(std::uint32_t d, std::uint32_t s, std::uint64_t c)
{
    std::uint32_t v = 0;
    if constexpr (Den == kDen) {
        v = d + (((s * std::uint32_t(c) + std::uint32_t(kDen / 2)) >> 16) * 32897u >> 23);
    } else {
        v = d + std::uint32_t((s * c + Den / 2) / Den);
    }
    return v > 255 ? 255 : v;
}

inline std::uint32_t RoundToByte(double v)
{
    const double r = std::floor(v + 0.5);
    return r <= 0.0 ? 0 : r >= 255.0 ? 255 : std::uint32_t(r);
}

inline double Dodge(int d, int s)
{
    if (d == 0) {
        return 0.0;
    }
    if (s == 255) {
        return 255.0;
    }
    const double v = d * 255.0 / (255 - s);
    return v > 255.0 ? 255.0 : v;
}

// c: coverage as a fraction of Den (0 < c <= Den).
template <std::uint64_t Den>
inline RasterPixel BlendWithCoverage(RasterPixel d, RasterPixel s, std::uint64_t c, const Blend& b)
{
    const std::uint32_t da = d & 0xff;
    std::uint32_t out[4];
    if (b.op == kRasterBlendCopy) {
        if (!b.useAlpha || da == 255) {
            for (int i = 0; i < 4; ++i) {
                out[i] = Mix<Den>(Channel(d, 8 * i), Channel(s, 8 * i), c);
            }
            if (b.useAlpha) {
                out[0] = 255;
            }
        } else {
            // Source over a translucent destination, in straight alpha.
            const double cf = double(c) / double(Den);
            const double a = 255.0 * cf + da * (1.0 - cf);
            if (a <= 0.0) {
                return 0;
            }
            out[0] = RoundToByte(a);
            for (int i = 1; i < 4; ++i) {
                out[i] =
                    RoundToByte((Channel(s, 8 * i) * 255.0 * cf + Channel(d, 8 * i) * da * (1.0 - cf)) / a);
            }
        }
    } else {
        out[0] = Mix<Den>(da, 255, c);
        if (b.op == kRasterBlendAdd) {
            for (int i = 1; i < 4; ++i) {
                out[i] = AddScaled<Den>(Channel(d, 8 * i), Channel(s, 8 * i), c);
            }
        } else {
            const double cf = double(c) / double(Den);
            for (int i = 1; i < 4; ++i) {
                const int dc = Channel(d, 8 * i);
                out[i] = RoundToByte(dc + (Dodge(dc, Channel(s, 8 * i)) - dc) * cf);
            }
        }
    }
    return out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24;
}

// Blends one source pixel over one destination pixel at full extra coverage.
inline RasterPixel BlendPixel(RasterPixel d, RasterPixel s, const Blend& b)
{
    std::uint64_t c = b.weight * 255;
    if (b.useAlpha) {
        const std::uint32_t sa = s & 0xff;
        if (sa == 0) {
            return d;
        }
        if (b.op == kRasterBlendCopy && b.weight == kWeightOne) {
            // The common case of images over an opaque back buffer, in 8-bit arithmetic.
            if (sa == 255) {
                return s | 0xff;
            }
            if ((d & 0xff) == 255) {
                const std::uint32_t inv = 255 - sa;
                return 0xff | Div255(Channel(d, 8) * inv + Channel(s, 8) * sa) << 8 |
                       Div255(Channel(d, 16) * inv + Channel(s, 16) * sa) << 16 |
                       Div255(Channel(d, 24) * inv + Channel(s, 24) * sa) << 24;
            }
        }
        c = b.weight * sa;
    } else if (b.op == kRasterBlendCopy && b.weight == kWeightOne) {
        return s;
    }
    return BlendWithCoverage<kDen>(d, s, c, b);
}

// The same with an extra 8-bit coverage (0 leaves d, 255 is BlendPixel).
inline RasterPixel BlendPixelCovered(RasterPixel d, RasterPixel s, std::uint32_t coverage, const Blend& b)
{
    if (coverage >= 255) {
        return BlendPixel(d, s, b);
    }
    if (coverage == 0) {
        return d;
    }
    const std::uint64_t alpha = b.useAlpha ? (s & 0xff) : 255;
    if (alpha == 0) {
        return d;
    }
    return BlendWithCoverage<kDenCov>(d, s, b.weight * alpha * coverage, b);
}

// True when every pixel of the run has alpha 255.
inline bool AllOpaque(const RasterPixel* p, int n)
{
    // In blocks the compiler vectorises, stopping at the first block with a translucent pixel.
    constexpr int kBlock = 16;
    int i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        RasterPixel all = 0xff;
        for (int k = 0; k < kBlock; ++k) {
            all &= p[i + k];
        }
        if ((all & 0xff) != 0xff) {
            return false;
        }
    }
    RasterPixel all = 0xff;
    for (; i < n; ++i) {
        all &= p[i];
    }
    return (all & 0xff) == 0xff;
}

// Source over a run of opaque destination pixels, by each source pixel's alpha times the weight;
// the same results as BlendPixel, without a branch per pixel.
inline void OverOpaqueRun(RasterPixel* d, const RasterPixel* s, int n, std::uint64_t weight)
{
    if (weight == kWeightOne) {
        int i = 0;
#if defined(__SSE2__)
        // Four pixels at a time in 16-bit lanes: d * (255 - a) + s * a, divided by 255 with rounding
        // as Div255 does; the alpha lanes are then set to 255.
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi16(255);
        const __m128i half = _mm_set1_epi16(128);
        const __m128i opaque = _mm_set1_epi32(0xff);
        for (; i + 4 <= n; i += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            // Four transparent source pixels leave the destination as it is, four opaque ones
            // replace it: the arithmetic below would give the same, at a cost (needles and glass
            // are mostly one or the other).
            const __m128i alpha = _mm_and_si128(sv, opaque);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff) {
                continue;
            }
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaque)) == 0xffff) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
                continue;
            }
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            __m128i out[2];
            for (int h = 0; h < 2; ++h) {
                const __m128i s16 = h ? _mm_unpackhi_epi8(sv, zero) : _mm_unpacklo_epi8(sv, zero);
                const __m128i d16 = h ? _mm_unpackhi_epi8(dv, zero) : _mm_unpacklo_epi8(dv, zero);
                const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0), 0);
                __m128i x = _mm_add_epi16(
                    _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a)), _mm_mullo_epi16(s16, a)),
                    half);
                x = _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
                out[h] = x;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                             _mm_or_si128(_mm_packus_epi16(out[0], out[1]), opaque));
        }
#endif
        // Two channels at a time in 16-bit lanes (alpha with green, red with blue); a lane never
        // exceeds 255 * 255 + 128 + 255, so the rounding division by 255 cannot carry across.
        for (; i < n; ++i) {
            const std::uint32_t a = s[i] & 0xff;
            const std::uint32_t inv = 255 - a;
            std::uint32_t ag = (d[i] & 0x00ff00ffu) * inv + (s[i] & 0x00ff00ffu) * a + 0x00800080u;
            std::uint32_t rb =
                ((d[i] >> 8) & 0x00ff00ffu) * inv + ((s[i] >> 8) & 0x00ff00ffu) * a + 0x00800080u;
            ag = ((ag + ((ag >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
            rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
            d[i] = ag | rb << 8 | 0xff;
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const std::uint64_t c = weight * (s[i] & 0xff);
        const RasterPixel p = d[i], q = s[i];
        d[i] = 0xff | Mix<kDen>((p >> 8) & 0xff, (q >> 8) & 0xff, c) << 8 |
               Mix<kDen>((p >> 16) & 0xff, (q >> 16) & 0xff, c) << 16 | Mix<kDen>(p >> 24, q >> 24, c) << 24;
    }
}

} // namespace raster_detail
