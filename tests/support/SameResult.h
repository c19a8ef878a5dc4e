// Results identical to the last bit: same bit pattern (so -0 differs from +0), any NaN equal to any NaN.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ostrel::test {

inline std::uint64_t BitPattern(double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The sign and payload of a NaN result follow the compiler's order of operands, not the arithmetic.
inline bool SameResult(double a, double b)
{
    return BitPattern(a) == BitPattern(b) || (std::isnan(a) && std::isnan(b));
}

} // namespace ostrel::test
