// The de-esser's dynamic band.
#include "dsp/DynamicEqBand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/BiquadSection.h"
#include "dsp/FilterBand.h"

namespace {
// Designs and runs a second-order filter whose gain may change with each sample. Design does the
// trigonometry once per setting, SetGain builds the coefficients from those stored values, and
// Filter applies them to the history it is given. Design must precede SetGain, which reads the
// kind, the cosine and alpha.
constexpr double kMinFrequency = 1.0;
constexpr double kMaxFrequency = 20000.0;
constexpr double kMinQ = 0.1;
} // namespace

void DynamicEqBand::Design(int bandKind, double frequency, double q)
{
    // Below Nyquist at every processing rate, as the filter band keeps its designs.
    const double nyquistLimit = FilterBand::kNyquistFraction * mSampleRate / 2.0;
    // The Nyquist limit is applied last so that it wins over the fixed range; it keeps sin(w0),
    // and so alpha, above 0.
    const double f = std::min(std::clamp(frequency, kMinFrequency, kMaxFrequency), nyquistLimit);
    const double w0 = 2.0 * std::numbers::pi * f / mSampleRate;
    mAlpha = std::sin(w0) / (2.0 * std::max(q, kMinQ));
    mCosW0 = std::cos(w0);
    mKind = bandKind;
    // The same gain now needs other coefficients, so the match on gain bits must not skip SetGain.
    mCoefficientsCurrent = false;
}

void DynamicEqBand::SetGain(double gain)
{
    mCoefficientsCurrent = false;
    // The numerator and denominator each contribute a factor A: a gain of 4 gives A = 2, and the
    // bell reaches 2 * 2 = 4 at its centre.
    const double A = std::sqrt(gain);
    const double c = mCosW0;
    if (mKind == 1) {
        mB0 = 1.0 + mAlpha * A;
        mB1 = -2.0 * c;
        mB2 = 1.0 - mAlpha * A;
        mA0 = 1.0 + mAlpha / A;
        mA1 = -2.0 * c;
        mA2 = 1.0 - mAlpha / A;
        return;
    }
    const double s = 2.0 * std::sqrt(A) * mAlpha;
    if (mKind == 0) {
        mB0 = A * ((A + 1.0) - (A - 1.0) * c + s);
        mB1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
        mB2 = A * ((A + 1.0) - (A - 1.0) * c - s);
        mA0 = (A + 1.0) + (A - 1.0) * c + s;
        mA1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
        mA2 = (A + 1.0) + (A - 1.0) * c - s;
        return;
    }
    mB0 = A * ((A + 1.0) + (A - 1.0) * c + s);
    mB1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
    mB2 = A * ((A + 1.0) + (A - 1.0) * c - s);
    mA0 = (A + 1.0) - (A - 1.0) * c + s;
    mA1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
    mA2 = (A + 1.0) - (A - 1.0) * c - s;
}

double DynamicEqBand::Filter(double x, History& h) const
{
    const double xg = x + BiquadSection::kDenormalGuard;
    // The coefficients are stored unnormalised, so the division by mA0 happens here.
    const double y = (mB0 * xg + mB1 * h.x1 + mB2 * h.x2 - mA1 * h.y1 - mA2 * h.y2) / mA0;
    h.x2 = h.x1;
    h.x1 = xg;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
}
