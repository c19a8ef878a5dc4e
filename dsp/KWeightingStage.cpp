// One second-order section of the BS.1770 K-weighting pre-filter.
#include "dsp/KWeightingStage.h"

#include <cmath>
#include <numbers>

namespace {
// Analogue prototypes whose bilinear transforms at 48 kHz give the coefficients published in BS.1770.
constexpr double kShelfFrequency = 1681.974450955532;
constexpr double kShelfQ = 0.70717523695542;
// The shelf's gain at Nyquist, about +4.0 dB: there b0 - b1 + b2 is 4 * kShelfHighGain / d and 1 -
// a1 + a2 is 4 / d. At DC both coefficient sums are 4 * k * k / d, so low frequencies pass at gain
// 1.
constexpr double kShelfHighGain = 1.58486470113086;
constexpr double kShelfBandGain = 1.25872093023256;
constexpr double kHighPassFrequency = 38.13547087611304;
constexpr double kHighPassQ = 0.50032703732504;
// Offsets d at 48 kHz: k is about 0.002496 and d about 1.004995, so b0 comes out as 1 and b1 as
// -2.
constexpr double kHighPassGain = 1.00499489871469;
constexpr double kGuard = 1e-25;
} // namespace

void KWeightingStage::DesignShelf(double sampleRate)
{
    const double k = std::tan(std::numbers::pi * kShelfFrequency / sampleRate);
    const double kq = k / kShelfQ;
    const double d = 1.0 + kq + k * k;
    b0 = (kShelfHighGain + kShelfBandGain * kq + k * k) / d;
    b1 = 2.0 * (k * k - kShelfHighGain) / d;
    b2 = (kShelfHighGain - kShelfBandGain * kq + k * k) / d;
    a1 = 2.0 * (k * k - 1.0) / d;
    a2 = (1.0 - kq + k * k) / d;
}

void KWeightingStage::DesignHighPass(double sampleRate)
{
    const double k = std::tan(std::numbers::pi * kHighPassFrequency / sampleRate);
    const double kq = k / kHighPassQ;
    const double d = 1.0 + kq + k * k;
    b0 = kHighPassGain / d;
    b1 = -2.0 * kHighPassGain / d;
    b2 = kHighPassGain / d;
    a1 = 2.0 * (k * k - 1.0) / d;
    a2 = (1.0 - kq + k * k) / d;
}

void KWeightingStage::Reset()
{
    x1 = x2 = y1 = y2 = 0.0;
}

double KWeightingStage::ProcessSample(double x)
{
    x += kGuard;
    // The high-pass b coefficients sum to zero and cancel the constant added to x, so a second
    // guard is added here to keep feeding the recursion in silence.
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2 + kGuard;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}
