// Linear host control: step and prefixed value text.
#include "platform/rtas/CPluginControl_Linear.h"

#include <algorithm>
#include <cmath>

#include "platform/rtas/LocaleFreeNumber.h"

namespace {
// Symbols of the prefixes from Nano to Exa.
constexpr const char* kPrefixSymbols[] = {"n", "u", "m", "", "k", "M", "G", "T", "P", "E"};
// Subtracted from a prefix to get its index in the table: Nano is -3, so None (0) finds entry 3,
// the empty symbol.
constexpr int kFirstPrefix = int(MetricPrefix::Nano);
} // namespace

// The two prefixes are put in order because ValueText climbs from the first to the last.
CPluginControl_Linear::CPluginControl_Linear(FourCC code, std::string name, double min, double max,
                                             double step, double defaultValue, bool automatable,
                                             MetricPrefix firstPrefix, MetricPrefix lastPrefix)
    : CPluginControl_Continuous(code, std::move(name), min, max, defaultValue, automatable), mStep(step),
      mFirstPrefix(std::min(firstPrefix, lastPrefix)), mLastPrefix(std::max(firstPrefix, lastPrefix))
{
}

std::string CPluginControl_Linear::ValueText(std::int32_t value) const
{
    const double plain = ToPlain(value);
    int prefix = int(mFirstPrefix);
    // Climbs while the magnitude reaches the next power of 1000. With None to Mega allowed, 12000
    // reaches 1000 but not 1000000, so it stops at Kilo. Zero and values too small for the first
    // prefix stay in the first prefix.
    while (prefix < int(mLastPrefix) && std::fabs(plain) >= std::pow(1000.0, prefix + 1)) {
        ++prefix;
    }
    return LocaleFreeNumber(plain / std::pow(1000.0, prefix), 3) + kPrefixSymbols[prefix - kFirstPrefix];
}
