// Two double lanes side by side (SSE2 where the target has it), for left/right pairs that run the
// same operations. Each lane computes exactly what the scalar expression computes, bit for bit.
#pragma once

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)
struct LanePair {
    __m128d v;
};
// Lane-wise comparison results.
struct LaneMask {
    __m128d v;
};

inline LanePair MakeLanePair(double low, double high)
{
    return {_mm_set_pd(high, low)};
}
inline LanePair Splat(double x)
{
    return {_mm_set1_pd(x)};
}
inline LanePair operator+(LanePair a, LanePair b)
{
    return {_mm_add_pd(a.v, b.v)};
}
inline LanePair operator-(LanePair a, LanePair b)
{
    return {_mm_sub_pd(a.v, b.v)};
}
inline LanePair operator*(LanePair a, LanePair b)
{
    return {_mm_mul_pd(a.v, b.v)};
}
inline LanePair operator/(LanePair a, LanePair b)
{
    return {_mm_div_pd(a.v, b.v)};
}
inline LanePair Abs(LanePair x)
{
    return {_mm_andnot_pd(_mm_set1_pd(-0.0), x.v)};
}
// std::max(x, 0.0) answers x unless x < 0, so NaN and -0 stay; maxpd(0, x) answers its second
// operand unless the first is greater, which is the same rule.
inline LanePair MaxWithZero(LanePair x)
{
    return {_mm_max_pd(_mm_setzero_pd(), x.v)};
}
inline double Low(LanePair x)
{
    return _mm_cvtsd_f64(x.v);
}
inline double High(LanePair x)
{
    return _mm_cvtsd_f64(_mm_unpackhi_pd(x.v, x.v));
}
// a < b per lane: false where either is NaN, as the scalar comparison.
inline LaneMask operator<(LanePair a, LanePair b)
{
    return {_mm_cmplt_pd(a.v, b.v)};
}
inline LaneMask operator&(LaneMask a, LaneMask b)
{
    return {_mm_and_pd(a.v, b.v)};
}
inline LaneMask AllLanesSet()
{
    return {_mm_castsi128_pd(_mm_set1_epi32(-1))};
}
inline bool BothSet(LaneMask m)
{
    return _mm_movemask_pd(m.v) == 3;
}
#else
struct LanePair {
    double low, high;
};
struct LaneMask {
    bool low, high;
};

inline LanePair MakeLanePair(double low, double high)
{
    return {low, high};
}
inline LanePair Splat(double x)
{
    return {x, x};
}
inline LanePair operator+(LanePair a, LanePair b)
{
    return {a.low + b.low, a.high + b.high};
}
inline LanePair operator-(LanePair a, LanePair b)
{
    return {a.low - b.low, a.high - b.high};
}
inline LanePair operator*(LanePair a, LanePair b)
{
    return {a.low * b.low, a.high * b.high};
}
inline LanePair operator/(LanePair a, LanePair b)
{
    return {a.low / b.low, a.high / b.high};
}
inline LanePair Abs(LanePair x)
{
    return {std::fabs(x.low), std::fabs(x.high)};
}
inline LanePair MaxWithZero(LanePair x)
{
    return {std::max(x.low, 0.0), std::max(x.high, 0.0)};
}
inline double Low(LanePair x)
{
    return x.low;
}
inline double High(LanePair x)
{
    return x.high;
}
inline LaneMask operator<(LanePair a, LanePair b)
{
    return {a.low < b.low, a.high < b.high};
}
inline LaneMask operator&(LaneMask a, LaneMask b)
{
    return {a.low && b.low, a.high && b.high};
}
inline LaneMask AllLanesSet()
{
    return {true, true};
}
inline bool BothSet(LaneMask m)
{
    return m.low && m.high;
}
#endif
