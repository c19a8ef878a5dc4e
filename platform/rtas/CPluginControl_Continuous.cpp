// Continuous host control: the 31-bit linear encoding of a real range.
#include "platform/rtas/CPluginControl_Continuous.h"

#include <algorithm>
#include <cmath>

namespace {
// Maps a real range onto the integers from 0 to kFullScale and back. The constructor replaces
// non-finite bounds by 0 and puts them in order before it clamps the default, then stores the
// encoded default through InitValue. Both conversions rely on mMin <= mMax, which std::clamp
// requires.
double Finite(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}
} // namespace

CPluginControl_Continuous::CPluginControl_Continuous(FourCC code, std::string name, double min, double max,
                                                     double defaultValue, bool automatable)
    : CPluginControl(code, std::move(name), automatable), mMin(std::min(Finite(min, 0.0), Finite(max, 0.0))),
      mMax(std::max(Finite(min, 0.0), Finite(max, 0.0))),
      mDefault(std::clamp(Finite(defaultValue, mMin), mMin, mMax))
{
    InitValue(ConvertContinuousToControl(mDefault));
}

std::int32_t CPluginControl_Continuous::Limit(std::int32_t value) const
{
    return std::clamp<std::int32_t>(value, 0, kFullScale);
}

std::int32_t CPluginControl_Continuous::ConvertContinuousToControl(double value) const
{
    // NaN would pass through std::clamp into the rounding, and equal bounds would divide by zero
    // below.
    if (std::isnan(value) || !(mMax > mMin)) {
        return 0;
    }
    // For a range of -10 to 10, the value 0 gives position 0.5, and 0.5 * 2147483647 =
    // 1073741823.5 rounds to 1073741824.
    const double position = (std::clamp(value, mMin, mMax) - mMin) / (mMax - mMin);
    return std::int32_t(std::llround(position * double(kFullScale)));
}

double CPluginControl_Continuous::ConvertControlToContinuous(std::int32_t value) const
{
    const std::int32_t limited = Limit(value);
    // The top of the scale is answered directly, since min + (max - min) can miss max by a
    // rounding error.
    if (limited == kFullScale) {
        return mMax;
    }
    return std::clamp(mMin + double(limited) / double(kFullScale) * (mMax - mMin), mMin, mMax);
}
