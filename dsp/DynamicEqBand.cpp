// The de-esser's dynamic band.
#include "dsp/DynamicEqBand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/BiquadSection.h"
#include "dsp/FilterBand.h"

namespace {
constexpr double kMinFrequency = 1.0;
constexpr double kMaxFrequency = 20000.0;
constexpr double kMinQ = 0.1;
} // namespace

void DynamicEqBand::Design(int bandKind, double frequency, double q)
{
    // Below Nyquist at every processing rate, as the filter band keeps its designs.
    const double nyquistLimit = FilterBand::kNyquistFraction * sampleRate / 2.0;
    const double f = std::min(std::clamp(frequency, kMinFrequency, kMaxFrequency), nyquistLimit);
    const double w0 = 2.0 * std::numbers::pi * f / sampleRate;
    alpha = std::sin(w0) / (2.0 * std::max(q, kMinQ));
    cosW0 = std::cos(w0);
    kind = bandKind;
}

void DynamicEqBand::SetGain(double gain)
{
    const double A = std::sqrt(gain);
    const double c = cosW0;
    if (kind == 1.0) {
        b0 = 1.0 + alpha * A;
        b1 = -2.0 * c;
        b2 = 1.0 - alpha * A;
        a0 = 1.0 + alpha / A;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha / A;
        return;
    }
    const double s = 2.0 * std::sqrt(A) * alpha;
    if (kind == 0.0) {
        b0 = A * ((A + 1.0) - (A - 1.0) * c + s);
        b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
        b2 = A * ((A + 1.0) - (A - 1.0) * c - s);
        a0 = (A + 1.0) + (A - 1.0) * c + s;
        a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
        a2 = (A + 1.0) + (A - 1.0) * c - s;
        return;
    }
    b0 = A * ((A + 1.0) + (A - 1.0) * c + s);
    b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
    b2 = A * ((A + 1.0) + (A - 1.0) * c - s);
    a0 = (A + 1.0) - (A - 1.0) * c + s;
    a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
    a2 = (A + 1.0) - (A - 1.0) * c - s;
}

double DynamicEqBand::Filter(double x, History& h) const
{
    const double xg = x + BiquadSection::kDenormalGuard;
    const double y = (b0 * xg + b1 * h.x1 + b2 * h.x2 - a1 * h.y1 - a2 * h.y2) / a0;
    h.x2 = h.x1;
    h.x1 = xg;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
}
