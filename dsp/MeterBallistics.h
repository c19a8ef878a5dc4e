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

    double Value() const { return value; }
    Phase CurrentPhase() const { return phase; }
    double AttackFactor() const { return attackFactor; }
    double ReleaseFactor() const { return releaseFactor; }
    int32_t HoldSamples() const { return holdSamples; }

private:
    double attackFactor = 0.0;
    double releaseFactor = 0.0;
    int32_t holdSamples = 0;
    int32_t holdCounter = 0;
    Phase phase = Phase::Idle;
    double value = 0.0;
};
