// Oracles for the filter tests: magnitude from a section's coefficients and gain measured by running a sine.
#pragma once

#include <cmath>
#include <complex>
#include <numbers>

#include "dsp/BiquadSection.h"
#include "dsp/FilterBand.h"

namespace filtertest {

// H(e^jw) of one section from its normalised coefficients, in long double so that the oracle
// itself adds no visible rounding at low normalised frequencies.
inline std::complex<long double> Response(const BiquadSection& s, double frequency, double sampleRate)
{
    const long double w = 2.0L * std::numbers::pi_v<long double> * frequency / sampleRate;
    const std::complex<long double> z1 = std::polar(1.0L, -w);
    const std::complex<long double> z2 = std::polar(1.0L, -2.0L * w);
    const long double b0 = s.b0, b1 = s.b1, b2 = s.b2, a1 = s.a1, a2 = s.a2;
    if (s.type == BiquadType::FirstOrderLowPass2x) {
        // Two first-order steps with the input held: y' = b0 x + b1 x[n-1] - a1 y[n-1], then
        // y = (b0 + b1) x - a1 y', which is one first-order filter at the base rate.
        return ((b0 + b1 - a1 * b0) - a1 * b1 * z1) / (1.0L - a1 * a1 * z1);
    }
    return (b0 + b1 * z1 + b2 * z2) / (1.0L + a1 * z1 + a2 * z2);
}

inline double MagnitudeDb(const BiquadSection& s, double frequency, double sampleRate)
{
    return static_cast<double>(20.0L * std::log10(std::abs(Response(s, frequency, sampleRate))));
}

// Level of a whole band: its running sections in series (correction shelf included when on).
inline double BandMagnitudeDb(const FilterBand& band, double frequency, double sampleRate)
{
    std::complex<long double> h = Response(band.cascade[0], frequency, sampleRate);
    if (band.correctionOn) {
        h *= Response(band.correction, frequency, sampleRate);
    }
    for (int i = 1; i <= band.activeExtraStages; ++i) {
        h *= Response(band.cascade[i], frequency, sampleRate);
    }
    return static_cast<double>(20.0L * std::log10(std::abs(h)));
}

// Gain in dB of any per-sample process at one frequency, measured by feeding a sine and
// correlating the settled output with sine and cosine over whole periods. The frequency must
// divide the rate into a whole number of samples per period for the correlation to be exact.
template <class Process>
double MeasuredGainDb(Process&& process, double frequency, double sampleRate, int settle, int periods)
{
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    const int period = static_cast<int>(std::lround(sampleRate / frequency));
    for (int n = 0; n < settle; ++n) {
        process(std::sin(w * n));
    }
    double re = 0.0;
    double im = 0.0;
    const int count = period * periods;
    for (int n = settle; n < settle + count; ++n) {
        const double y = process(std::sin(w * n));
        re += y * std::sin(w * n);
        im += y * std::cos(w * n);
    }
    return 20.0 * std::log10(2.0 / count * std::hypot(re, im));
}

} // namespace filtertest
