// High-pass or low-pass filter with a slope of 6 to 48 dB per octave: a first-order band and a
// cascade of identical second-order sections, each switched on by the slope choice.
#pragma once

#include <cstdint>

#include "dsp/FilterBand.h"

// Slope choice of the slope parameters ("6dB" to "48dB"); other values switch the filter off.
enum class FilterSlope : int32_t {
    Slope6dB = 0,
    Slope12dB = 1,
    Slope18dB = 2,
    Slope24dB = 3,
    Slope36dB = 4,
    Slope48dB = 5,
};

// What one slope value switches on: the first-order band, the cascade band and how many
// sections the cascade runs after its first.
struct FilterSlopeLayout {
    bool firstOn;
    bool secondOn;
    int32_t extraStages;
};

// Layout of a slope value; a value outside 0..5 gives both bands off and 0 extra stages, so
// the filter passes the signal unchanged.
FilterSlopeLayout LayoutOfSlope(int32_t slope);

class SlopeFilter {
public:
    enum class Kind {
        HighPass, // equaliser high-pass and side-chain low cut
        LowPass,  // equaliser low-pass and side-chain high cut
    };

    // Writes both flags from the slope and designs both bands at the frequency (gain 0 dB, Q 0.7,
    // which is the sections' own Q rather than a Butterworth set). Histories are kept.
    void Setup(Kind kind, int32_t slope, double frequency, double sampleRate, bool oversampled);

    // One sample through the switched-on bands, the first-order band first; allocates nothing.
    double ProcessSample(double x)
    {
        if (firstOn) {
            x = firstOrder.ProcessSample(x);
        }
        if (secondOn) {
            x = cascade.ProcessSample(x);
        }
        return x;
    }

    // The most sections ProcessSample runs.
    static constexpr int kMaxRunSections = 2 * FilterBand::kMaxRunSections;
    // The sections ProcessSample runs, in its order, into out (room for kMaxRunSections); answers
    // how many.
    int RunSections(BiquadSection** out)
    {
        int count = 0;
        if (firstOn) {
            count += firstOrder.RunSections(out);
        }
        if (secondOn) {
            count += cascade.RunSections(out + count);
        }
        return count;
    }

    // Clears the history of both bands; designs and flags stay.
    void Reset()
    {
        firstOrder.Reset();
        cascade.Reset();
    }

    FilterBand firstOrder;
    FilterBand cascade;
    bool firstOn = false;
    bool secondOn = false;
};
