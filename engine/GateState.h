// State and coefficients of one gate or expander of the channel strip.
#pragma once

#include <algorithm>
#include <cmath>

#include "dsp/DspMath.h"

class GateState {
public:
    // "Mode Gate/Exp." value of an expander.
    static constexpr int kExpanderMode = 1;
    // A gate range below this mutes fully; an expander keeps its range gain.
    static constexpr double kMuteRangeDb = -71.9;

    // Coefficients from the gate's parameters at the processing rate; gain, envelope and state
    // keep running, so a parameter change does not click.
    void Setup(double thresholdDb, double attackMs, double holdMs, double releaseMs, int mode, double rangeDb,
               double processingRate)
    {
        rate = processingRate;
        threshold = std::pow(10.0, thresholdDb / 20.0);
        attackFactor = dspmath::OnePoleFactor(attackMs / 1000.0, rate);
        holdFactor = dspmath::OnePoleFactor(holdMs / 1000.0, rate);
        releaseFactor = dspmath::OnePoleFactor(releaseMs / 1000.0, rate);
        expander = mode == kExpanderMode;
        range = (!expander && rangeDb < kMuteRangeDb) ? 0.0 : std::pow(10.0, rangeDb / 20.0);
    }

    // Open, unity gain, silent detector.
    void Reset()
    {
        gain = 1.0;
        envelope = 0.0;
        state = 0;
    }

    // One detector level: envelope with hold, open or closed target, smoothed gain. Returns the
    // gain for this sample.
    double Step(double level)
    {
        if (envelope > level) {
            level = level + (envelope - level) * holdFactor;
        }
        envelope = level;
        double target;
        if (envelope > threshold) {
            state = 0;
            target = 1.0;
        } else {
            state = 1;
            target = expander ? std::max(envelope / threshold, range) : range;
        }
        const double f = gain > target ? releaseFactor : attackFactor;
        gain = target + (gain - target) * f;
        return gain;
    }

    double rate = 0.0;
    double gain = 1.0;
    double envelope = 0.0;
    int state = 0; // 0 open, 1 closed
    double threshold = 0.0;
    double attackFactor = 0.0;
    double holdFactor = 0.0;
    double releaseFactor = 0.0;
    double range = 0.0;
    bool expander = false;
};
