// Display follower of one gain-reduction value (0 no reduction, 1 full): rise, hold and release,
// with the peak since the last clear.
#pragma once

#include <algorithm>

#include "dsp/DspMath.h"

class GainReductionMeter {
public:
    enum State : int { kIdle = 0, kHolding = 1, kReleasing = 4 };

    // Times in seconds (0 = immediate) at the processing rate; the running values are cleared and
    // the invert flag is set as given.
    void Configure(double attackSeconds, double releaseSeconds, double holdSeconds, int invertInput,
                   double rate)
    {
        attackFactor = dspmath::DecadeFactor(attackSeconds, rate);
        releaseFactor = dspmath::DecadeFactor(releaseSeconds, rate);
        hold = int(holdSeconds * rate);
        invert = invertInput;
        Clear();
    }

    // Value, peak, counter and state back to idle; the times and the invert flag stay.
    void Clear()
    {
        counter = 0;
        value = 0.0;
        peak = 0.0;
        state = kIdle;
    }

    // One sample of the reduction u (>= 0): instant or smoothed rise, hold, then release.
    void Update(double u)
    {
        if (invert == 1) {
            u = u < 1.0 ? 1.0 - u : 0.0;
        }
        peak = std::max(peak, u);
        if (u > value) {
            value = u + (value - u) * attackFactor;
            counter = 0;
            state = kHolding;
            return;
        }
        if (state == kHolding) {
            if (counter++ < hold) {
                return;
            }
            state = kReleasing;
        }
        if (state == kReleasing) {
            value = u + (value - u) * releaseFactor;
        }
    }

    // The value as the displays read it: 1 - value for an inverted meter.
    double Reading() const { return invert != 0 ? 1.0 - value : value; }

    double attackFactor = 0.0;
    double releaseFactor = 0.0;
    int hold = 0;
    int counter = 0;
    double value = 0.0;
    double peak = 0.0;
    int state = kIdle;
    int invert = 0; // 1: the input is a gain and 1 - gain is shown
};
