// Rise, hold and fall of a meter reading.
#include "dsp/MeterBallistics.h"

#include "dsp/DspMath.h"

void MeterBallistics::SetTimes(double attack, double hold, double release, double sampleRate)
{
    attackFactor = dspmath::DecadeFactor(attack, sampleRate);
    releaseFactor = dspmath::DecadeFactor(release, sampleRate);
    holdSamples = static_cast<int32_t>(hold * sampleRate);
}

void MeterBallistics::Clear(Phase startPhase)
{
    value = 0.0;
    holdCounter = 0;
    phase = startPhase;
}

void MeterBallistics::Step(double target)
{
    if (target > value) {
        value = target + (value - target) * attackFactor;
        phase = Phase::Rising;
        return;
    }
    switch (phase) {
    case Phase::Rising:
        holdCounter = 0;
        phase = Phase::Holding;
        [[fallthrough]];
    case Phase::Holding:
        if (holdCounter < holdSamples) {
            ++holdCounter;
            return;
        }
        // The hold ends with a falling step in this same sample.
        phase = Phase::Falling;
        [[fallthrough]];
    case Phase::Falling:
        value = target + (value - target) * releaseFactor;
        return;
    case Phase::Idle:
        return;
    }
}
