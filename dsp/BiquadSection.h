// One second-order recursive section in direct form I, with the designer of its coefficients.
#pragma once

#include <cstdint>

// Design selector of a section. The values are part of the interface (the filter band and the
// de-esser pass them through), so they are fixed here rather than numbered densely.
enum class BiquadType : int32_t {
    None = 0,                 // never designed: the section outputs only the guard value
    HighShelf = 3,            // cookbook high shelf with its Q form
    LowShelf = 4,             // cookbook low shelf with its Q form
    FirstOrderHighPass = 13,  // bilinear first-order high-pass
    FirstOrderLowPass2x = 15, // first-order low-pass designed at twice the rate, stepped twice a sample
    MatchedPeak = 17,         // matched peaking (bell): exactly the requested gain at the centre
    MatchedHighPass = 18,     // matched high-pass: |H(f0)| = Q
    MatchedLowPass = 19,      // matched low-pass: gain 1 at 0 Hz, |H(f0)| = Q
    MatchedBandPass = 20,     // matched band-pass: 0 dB at the centre
};

class BiquadSection {
public:
    // Added to the input once per call and to every output, so that a recursion fed silence
    // never decays into denormal numbers.
    static constexpr double kDenormalGuard = 1e-24;

    // Computes and stores both coefficient sets and the type; the history is kept, so a section
    // may be redesigned while audio runs. Callers keep 0 < frequency < sampleRate / 2 and q > 0.
    // When a design yields a raw a0 of 0 the normalised set stays (1, 0, 0, 0, 0, 0).
    void Design(BiquadType designType, double frequency, double gainDb, double q, double sampleRate);

    // Filters one sample; allocates nothing.
    double Tick(double x);

    // Clears the history; coefficients and type stay.
    void Reset() { x1 = x2 = y1 = y2 = 0.0; }

    // History: inputs already carry the guard value.
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
    // Coefficients as designed, before normalisation (denominator a, numerator b); kept because
    // the filter band evaluates the magnitude of fresh designs from them.
    double rawA0 = 0.0;
    double rawA1 = 0.0;
    double rawA2 = 0.0;
    double rawB0 = 0.0;
    double rawB1 = 0.0;
    double rawB2 = 0.0;
    // Coefficients used by Tick: the raw ones divided by raw a0.
    double a0 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    BiquadType type = BiquadType::None;

private:
    double Step(double x)
    {
        // The add order is fixed so that results are reproducible to the last bit.
        double y = b0 * x + b1 * x1;
        y = y + b2 * x2;
        y = y - a1 * y1;
        y = y - a2 * y2;
        y = y + kDenormalGuard;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

inline double BiquadSection::Tick(double x)
{
    x += kDenormalGuard;
    double y = Step(x);
    if (type == BiquadType::FirstOrderLowPass2x) {
        // The input is held for the second step: a low-pass running at twice the rate.
        y = Step(x);
    }
    return y;
}
