// The peak-hold value the editor shows beside a level meter.
#include "dsp/MeterDisplayFollower.h"

#include "dsp/DspMath.h"

namespace {
constexpr double kHoldSeconds = 2.0;
constexpr double kReleaseSeconds = 0.1;
constexpr double kDefaultRate = 44100.0;
} // namespace

MeterDisplayFollower::MeterDisplayFollower() : mDbFactor(dspmath::kLnToDb)
{
    SetRate(kDefaultRate);
    Clear();
}

void MeterDisplayFollower::SetRate(double sampleRate)
{
    mBallistics.SetTimes(0.0, kHoldSeconds, kReleaseSeconds, sampleRate);
}

void MeterDisplayFollower::Clear()
{
    mBallistics.Clear(MeterBallistics::Phase::Idle);
}
