// Display follower of one gain-reduction value (0 no reduction, 1 full): rise, hold and release,
// with the peak since the last clear.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/DspMath.h"

class GainReductionMeter {
public:
    enum State : int { kIdle = 0, kHolding = 1, kReleasing = 4 };
    // A distance from unity at or below this (about -144 dB) is full reduction.
    static constexpr double kFullReductionEpsilon = 6.309e-8;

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
            u = ReductionOf(u);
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

    // frames updates with the same reduction u. Stops once an update leaves every field as it was,
    // bit for bit: the rest would change nothing either.
    void UpdateRepeated(double u, int frames)
    {
        for (int n = 0; n < frames; ++n) {
            if (!UpdateChanges(u)) {
                return;
            }
        }
    }

    // Update(u); answers whether any field changed, bit for bit. When none did, further updates with
    // the same u change nothing either.
    bool UpdateChanges(double u)
    {
        const double before[2] = {value, peak};
        const int counterBefore = counter;
        const int stateBefore = state;
        Update(u);
        const double after[2] = {value, peak};
        return std::memcmp(before, after, sizeof before) != 0 || counter != counterBefore ||
               state != stateBefore;
    }

    // The value as the displays read it: 1 - value for an inverted meter.
    double Reading() const { return ReadingOf(value); }
    // Any of the meter's values (value, peak) as the displays read it.
    double ReadingOf(double x) const { return invert != 0 ? 1.0 - x : x; }

    // The reduction a gain stands for; unity, a boost and NaN are none, so the meter stays a number.
    static double ReductionOf(double gain) { return gain < 1.0 ? 1.0 - gain : 0.0; }

    // Decibels of the gain a reading r stands for (|1 - r|). Full reduction and NaN read as silence,
    // rather than a huge negative number or a text the display cannot show.
    static double ReadingDb(double r)
    {
        const double distance = std::fabs(1.0 - r);
        return distance > kFullReductionEpsilon ? dspmath::GainToDb(distance) : dspmath::kSilenceDb;
    }

    double attackFactor = 0.0;
    double releaseFactor = 0.0;
    int hold = 0;
    int counter = 0;
    double value = 0.0;
    double peak = 0.0;
    int state = kIdle;
    int invert = 0; // 1: the input is a gain and 1 - gain is shown
};
