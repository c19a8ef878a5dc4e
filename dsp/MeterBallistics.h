// Rise, hold and fall of a meter reading; shared by the level meters and their display followers.
#pragma once

#include <cstdint>

class MeterBallistics {
public:
    enum class Phase : int32_t { Rising, Holding, Falling, Idle };

    // Factors are per-sample distance factors (0 = immediate); holdSamples counts samples.
    void SetTimes(double attack, double hold, double release, double sampleRate);
    // Value 0, counter 0 and the given phase; the times stay.
    void Clear(Phase startPhase);
    // A higher target is approached by attackFactor; otherwise the reading holds for holdSamples
    // samples after the last rise, then approaches the target by releaseFactor. Idle waits for a rise.
    void Step(double target);

    double Value() const { return mValue; }

private:
    double mAttackFactor = 0.0;
    double mReleaseFactor = 0.0;
    int32_t mHoldSamples = 0;
    int32_t mHoldCounter = 0;
    Phase mPhase = Phase::Idle;
    double mValue = 0.0;
};

// Inline: the meters step it several times per sample.
inline void MeterBallistics::Step(double target)
{
    if (target > mValue) {
        mValue = target + (mValue - target) * mAttackFactor;
        mPhase = Phase::Rising;
        return;
    }
    switch (mPhase) {
    case Phase::Rising:
        mHoldCounter = 0;
        mPhase = Phase::Holding;
        [[fallthrough]];
    case Phase::Holding:
        if (mHoldCounter < mHoldSamples) {
            ++mHoldCounter;
            return;
        }
        // The hold ends with a falling step in this same sample.
        mPhase = Phase::Falling;
        [[fallthrough]];
    case Phase::Falling:
        mValue = target + (mValue - target) * mReleaseFactor;
        return;
    case Phase::Idle:
        return;
    }
}
