// Slope table and design of the slope filter.
#include "dsp/SlopeFilter.h"

#include <iterator>

namespace {

constexpr double kSectionQ = 0.7;

// Indexed by the slope value.
constexpr FilterSlopeLayout kSlopeLayouts[] = {
    {true, false, 0}, // 6 dB: first-order band alone
    {false, true, 0}, // 12 dB: one second-order section
    {true, true, 0},  // 18 dB: first-order band, then one section
    {false, true, 1}, // 24 dB
    {false, true, 2}, // 36 dB
    {false, true, 3}, // 48 dB
};

} // namespace

FilterSlopeLayout LayoutOfSlope(int32_t slope)
{
    if (slope < 0 || slope >= static_cast<int32_t>(std::size(kSlopeLayouts))) {
        return {false, false, 0};
    }
    return kSlopeLayouts[slope];
}

void SlopeFilter::Setup(Kind kind, int32_t slope, double frequency, double sampleRate, bool oversampled)
{
    const FilterSlopeLayout layout = LayoutOfSlope(slope);
    firstOn = layout.firstOn;
    secondOn = layout.secondOn;
    const bool highPass = kind == Kind::HighPass;
    firstOrder.SetParams(highPass ? FilterBandType::FirstOrderHighPass : FilterBandType::FirstOrderLowPass,
                         frequency, 0.0, kSectionQ, 0, sampleRate, oversampled);
    cascade.SetParams(highPass ? FilterBandType::HighPass : FilterBandType::LowPass, frequency, 0.0,
                      kSectionQ, layout.extraStages, sampleRate, oversampled);
}
