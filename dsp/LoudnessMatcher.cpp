// Loudness matching of the output to the input.
#include "dsp/LoudnessMatcher.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/DspMath.h"

namespace {

// Level differences count 6 dB per doubling of the amplitude, like the VCA core's gain scale.
constexpr double kScale = 6.0 / std::numbers::ln2;
constexpr double kLimitDb = 12.0;

double SmoothingSeconds(int mode)
{
    switch (static_cast<LoudnessMatchMode>(mode)) {
    case LoudnessMatchMode::Fast:
        return 0.6;
    case LoudnessMatchMode::Slow:
        return 3.0;
    case LoudnessMatchMode::Off:
        break;
    }
    return 0.3;
}

double Track(double power, double smoothed, double attack, double release)
{
    const double c = power > smoothed ? attack : release;
    return power + (smoothed - power) * c;
}

} // namespace

void LoudnessMatcher::Setup(int newMode, int delay, double rate)
{
    mode = newMode;
    const double c = dspmath::DecadeFactor(SmoothingSeconds(mode), rate);
    inAttack = inRelease = outAttack = outRelease = c;
    inPower = outPower = 0.0;
    // A negative delay would size the ring below what the index walks through: it means no delay.
    length = std::max(delay, 0);
    ring.assign(static_cast<std::size_t>(std::max(length, 1)), 0.0);
    ring.shrink_to_fit();
    writeIndex = 0;
}

double LoudnessMatcher::ComputeGain(double inLeft, double inRight, double outLeft, double outRight)
{
    if (mode == static_cast<int32_t>(LoudnessMatchMode::Off)) {
        return 1.0;
    }
    double p = inRight * inRight + inLeft * inLeft;
    if (length != 0) {
        const double delayed = ring[static_cast<std::size_t>(writeIndex)];
        ring[static_cast<std::size_t>(writeIndex)] = p;
        if (++writeIndex >= length) {
            writeIndex = 0;
        }
        p = delayed;
    }
    inPower = Track(p, inPower, inAttack, inRelease);
    const double q = outLeft * outLeft + outRight * outRight;
    outPower = Track(q, outPower, outAttack, outRelease);

    // Nothing heard on either side: no level difference exists, and the output is silent anyway.
    if (inPower == 0.0 && outPower == 0.0) {
        return 0.0;
    }
    const double w = kScale * std::log(std::sqrt(inPower)) - kScale * std::log(std::sqrt(outPower));
    if (std::isnan(w)) {
        return 0.0; // a non-finite sample reached the trackers
    }
    return std::exp(dspmath::kDbToLn * std::clamp(w, -kLimitDb, kLimitDb));
}
