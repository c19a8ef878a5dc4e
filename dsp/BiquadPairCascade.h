// Runs a series of biquad sections for two channels at once: each section pair shares one vector,
// the left section in the first lane and the right one in the second.
#pragma once

#include "dsp/BiquadSection.h"

class BiquadPairCascade {
public:
    static constexpr int kMaxSections = 48;

    // Starts an empty series.
    void Clear() { mCount = 0; }
    bool Empty() const { return mCount == 0; }

    // Appends count sections per channel, run in order after those appended before. False, with
    // nothing appended, when they do not fit or a left section steps twice per sample where its
    // right one does not (or the other way round).
    bool Append(BiquadSection* const* left, BiquadSection* const* right, int count);

    // Filters frames samples of left through the left sections and of right through the right
    // ones, then hands the histories back to the sections. Each lane computes exactly what the
    // section's own Tick computes, operation by operation. Allocates nothing.
    void Run(double* left, double* right, int frames);

private:
    BiquadSection* mLeft[kMaxSections] = {};
    BiquadSection* mRight[kMaxSections] = {};
    int mCount = 0;
};
