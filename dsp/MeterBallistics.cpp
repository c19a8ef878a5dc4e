// Rise, hold and fall of a meter reading.
#include "dsp/MeterBallistics.h"

#include <algorithm>

#include "dsp/DspMath.h"

namespace {
constexpr double kMaxHoldSamples = 2147483647.0;
} // namespace

void MeterBallistics::SetTimes(double attack, double hold, double release, double sampleRate)
{
    mAttackFactor = dspmath::DecadeFactor(attack, sampleRate);
    mReleaseFactor = dspmath::DecadeFactor(release, sampleRate);
    // Compared before the cast: no hold time (NaN included) reaches an undefined conversion.
    const double samples = hold * sampleRate;
    mHoldSamples = samples >= 1.0 ? static_cast<int32_t>(std::min(samples, kMaxHoldSamples)) : 0;
}

void MeterBallistics::Clear(Phase startPhase)
{
    mValue = 0.0;
    mHoldCounter = 0;
    mPhase = startPhase;
}
