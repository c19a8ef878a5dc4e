// Bit pattern of a double, so that tests can demand results identical to the last bit, NaN included.
#pragma once

#include <cstdint>
#include <cstring>

namespace ostrel::test {

inline std::uint64_t BitPattern(double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

} // namespace ostrel::test
