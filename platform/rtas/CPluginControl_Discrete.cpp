// Discrete host control: integer range and its identity encoding.
#include "platform/rtas/CPluginControl_Discrete.h"

#include <algorithm>
#include <cmath>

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
    return Limit(std::int32_t(std::clamp(std::round(plain), double(mMin), double(mMax))));
}
