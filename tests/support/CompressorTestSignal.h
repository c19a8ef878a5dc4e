// A varied compressor input for comparisons sample by sample: noise, loud and quiet stretches, silence, a
// sine, NaN.
#pragma once

#include <cmath>

namespace ostrel::test {

struct CompressorTestSample {
    double main; // full-scale noise for the main pair
    double side; // the side-chain sample
    double mixPercent;
};

// Sample `i` of a fixed sequence (call with i = 0, 1, 2, ...): stretches of 2500 samples of full
// noise, noise at -40 dB, silence and a slow sine; a NaN side-chain sample now and then; the mix
// switching between 100, 80 and 0 percent.
class CompressorTestSignal {
public:
    explicit CompressorTestSignal(unsigned seed) : mState(seed) {}

    CompressorTestSample Next(int i)
    {
        mState = mState * 1664525u + 1013904223u;
        const double noise = static_cast<double>(mState >> 8) / (1u << 24) * 2.0 - 1.0;
        const int stretch = (i / 2500) % 4;
        double side = noise;
        if (stretch == 1) {
            side = 0.01 * noise;
        } else if (stretch == 2) {
            side = 0.0;
        } else if (stretch == 3) {
            side = std::sin(0.003 * i);
        }
        if (i % 4099 == 17) {
            side = std::nan("");
        }
        const int mixStretch = (i / 3000) % 3;
        const double mix = mixStretch == 0 ? 100.0 : (mixStretch == 1 ? 80.0 : 0.0);
        return {noise, side, mix};
    }

private:
    unsigned mState;
};

} // namespace ostrel::test
