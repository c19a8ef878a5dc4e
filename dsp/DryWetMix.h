// Dry and wet factors of a compressor's mix in percent, made again only when the mix or the makeup changes.
#pragma once

#include <bit>
#include <cstdint>

class DryWetMix {
public:
    // The makeup changed (or is set for the first time): the next Apply makes the factors again.
    void Forget() { mKnown = false; }

    // (1 - m) * in + m * makeup * gain * in for each channel, m = mixPercent / 100, rounded step by
    // step in that order. The factors are kept for the mix's bit pattern, so that any mix, even -0
    // or NaN, gives what computing them afresh gives.
    void Apply(double mixPercent, double makeup, double gain, double inLeft, double inRight, double& outLeft,
               double& outRight)
    {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(mixPercent);
        if (!mKnown || bits != mBits) {
            mKnown = true;
            mBits = bits;
            const double wet = mixPercent / 100.0;
            mDry = 1.0 - wet;
            mWetMakeup = wet * makeup;
        }
        const double wetGain = mWetMakeup * gain;
        outLeft = mDry * inLeft + wetGain * inLeft;
        outRight = mDry * inRight + wetGain * inRight;
    }

private:
    bool mKnown = false;
    std::uint64_t mBits = 0;
    double mDry = 1.0;
    double mWetMakeup = 0.0;
};
