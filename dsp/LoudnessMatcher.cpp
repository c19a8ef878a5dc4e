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

// One smoothing step; rising and falling powers share the coefficient.
double Track(double power, double smoothed, double coeff)
{
    return power + (smoothed - power) * coeff;
}

} // namespace

bool LoudnessMatcher::Setup(int newMode, int delay, double rate)
{
    if (!dspmath::IsUsableRate(rate)) {
        return false;
    }
    mMode = newMode;
    mCoeff = dspmath::DecadeFactor(SmoothingSeconds(mMode), rate);
    mInPower = mOutPower = 0.0;
    // A negative delay would size the ring below what the index walks through: it means no delay.
    mLength = std::max(delay, 0);
    mRing.assign(static_cast<std::size_t>(std::max(mLength, 1)), 0.0);
    mRing.shrink_to_fit();
    mWriteIndex = 0;
    return true;
}

void LoudnessMatcher::Reset()
{
    mInPower = mOutPower = 0.0;
    std::fill(mRing.begin(), mRing.end(), 0.0);
    mWriteIndex = 0;
}

double LoudnessMatcher::ComputeGain(double inLeft, double inRight, double outLeft, double outRight)
{
    if (mMode == static_cast<int32_t>(LoudnessMatchMode::Off)) {
        return 1.0;
    }
    double p = inRight * inRight + inLeft * inLeft;
    if (mLength != 0) {
        const double delayed = mRing[static_cast<std::size_t>(mWriteIndex)];
        mRing[static_cast<std::size_t>(mWriteIndex)] = p;
        if (++mWriteIndex >= mLength) {
            mWriteIndex = 0;
        }
        p = delayed;
    }
    mInPower = Track(p, mInPower, mCoeff);
    const double q = outLeft * outLeft + outRight * outRight;
    mOutPower = Track(q, mOutPower, mCoeff);

    // Nothing heard on either side: no level difference exists, and the output is silent anyway.
    if (mInPower == 0.0 && mOutPower == 0.0) {
        return 0.0;
    }
    const double w = kScale * std::log(std::sqrt(mInPower)) - kScale * std::log(std::sqrt(mOutPower));
    if (std::isnan(w)) {
        return 0.0; // a non-finite sample reached the trackers
    }
    return std::exp(dspmath::kDbToLn * std::clamp(w, -kLimitDb, kLimitDb));
}
