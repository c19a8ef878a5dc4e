// The de-esser's dynamic band: one cookbook shelf or bell whose coefficients follow a gain every sample.
#pragma once

#include <bit>
#include <cstdint>

class DynamicEqBand {
public:
    // Filter history of one channel; the band keeps the left channel's, the de-esser the right's.
    struct History {
        double x1 = 0.0; // inputs carry the denormal guard
        double x2 = 0.0;
        double y1 = 0.0;
        double y2 = 0.0;
    };

    // Sets the processing rate; coefficients need a new Design.
    void SetRate(double rate) { mSampleRate = rate; }
    // Kind 0 low shelf, 1 bell, 2 high shelf. The frequency is limited to [1, 20,000] Hz and below
    // 0.99 × half the rate, Q raised to at least 0.1, so every later gain gives a stable filter.
    void Design(int kind, double frequency, double q);
    // Recomputes the coefficients for the amplitude gain `gain` (> 0): the band's gain at its centre
    // or on its shelf. Allocates nothing and calls no trigonometric function.
    void SetGain(double gain);
    // One step of a channel's history with the current coefficients.
    double Filter(double x, History& h) const;
    // SetGain, then one step of the band's own (left) history. The coefficients of the same gain,
    // bit for bit, as the last sample's are still in place and are not computed again.
    double ProcessSample(double x, double gain)
    {
        const auto bits = std::bit_cast<std::uint64_t>(gain);
        if (!mCoefficientsCurrent || bits != mCoefficientGainBits) {
            SetGain(gain);
            mCoefficientGainBits = bits;
            mCoefficientsCurrent = true;
        }
        return Filter(x, mHistory);
    }
    // Clears the band's own history.
    void Reset() { mHistory = History{}; }

private:
    double mSampleRate = 44100.0;
    double mAlpha = 0.0;
    double mCosW0 = 1.0;
    int mKind = 2;
    double mB0 = 1.0, mB1 = 0.0, mB2 = 0.0, mA0 = 1.0, mA1 = 0.0, mA2 = 0.0;
    // Whether the coefficients stand for the gain whose bits ProcessSample last saw.
    bool mCoefficientsCurrent = false;
    std::uint64_t mCoefficientGainBits = 0;
    History mHistory;
};
