// Discrete host control: integer range, its identity encoding and its values' texts.
#include "platform/rtas/CPluginControl_Discrete.h"

#include <algorithm>
#include <cmath>

// Keeps an integer range whose encoding is the integer itself, so Limit is the step the
// conversions share. The constructor orders the bounds before it clamps the default to them. Texts
// are found at value - mMin, an index that stays valid because SetEntries accepts only a full set.
CPluginControl_Discrete::CPluginControl_Discrete(FourCC code, std::string name, int min, int max,
                                                 int defaultValue, bool automatable)
    : CPluginControl(code, std::move(name), automatable), mMin(std::min(min, max)), mMax(std::max(min, max)),
      mDefault(std::clamp(defaultValue, mMin, mMax))
{
    InitValue(mDefault);
}

std::int32_t CPluginControl_Discrete::Limit(std::int32_t value) const
{
    return std::clamp<std::int32_t>(value, mMin, mMax);
}

std::int32_t CPluginControl_Discrete::FromPlain(double plain) const
{
    if (std::isnan(plain)) {
        return mMin;
    }
    // Clamped while still a double, because converting an out-of-range double to an integer is
    // undefined. In a range of 0 to 3, 2.5 rounds to 3 and 1e12 is limited to 3.
    return Limit(std::int32_t(std::clamp(std::round(plain), double(mMin), double(mMax))));
}

std::string CPluginControl_Discrete::ValueText(std::int32_t value) const
{
    const int integer = ConvertControlToInt(value);
    return mEntries.empty() ? std::to_string(integer) : mEntries[std::size_t(integer - mMin)];
}

bool CPluginControl_Discrete::SetEntries(std::vector<std::string> entries)
{
    // Taken in 64 bits because max - min can overflow an int. A range of -2 to 2 needs 5 texts.
    if (entries.size() != std::size_t(std::int64_t(mMax) - mMin + 1)) {
        return false;
    }
    mEntries = std::move(entries);
    return true;
}
