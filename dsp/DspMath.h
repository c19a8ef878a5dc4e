// Level and time conversions shared by every DSP record, each constant named once.
#pragma once

#include <cmath>
#include <initializer_list>

namespace dspmath {

// ln(10) / 20: decibels to the natural-log domain of an amplitude.
inline constexpr double kDbToLn = 0.11512925464970228;
// 20 / ln(10): natural log of an amplitude to decibels.
inline constexpr double kLnToDb = 8.685889638065037;
// Decibel values at or below this mean silence (a gain of exactly 0).
inline constexpr double kSilenceDb = -144.0;

// Gain of a decibel value; -144 dB or less is a gain of 0.
inline double DbToGain(double db)
{
    return db <= kSilenceDb ? 0.0 : std::exp(kDbToLn * db);
}

// Decibels of a gain (minus infinity for 0).
inline double GainToDb(double gain)
{
    return kLnToDb * std::log(gain);
}

// Per-sample one-pole factor exp(-1 / (seconds * rate)). A time of 0 (or less) gives 0 by an
// explicit test, so an instant response never depends on an infinite exponent.
inline double OnePoleFactor(double seconds, double rate)
{
    const double samples = seconds * rate;
    return samples > 0.0 ? std::exp(-1.0 / samples) : 0.0;
}

// A sample rate the records can be set up for: positive and finite.
inline bool IsUsableRate(double rate)
{
    return rate > 0.0 && std::isfinite(rate);
}

// Per-sample factor 10^(-1 / (seconds * rate)): a distance shrinks to a tenth in `seconds`. A time
// of 0 (or less) gives 0 by the same explicit test as OnePoleFactor.
inline double DecadeFactor(double seconds, double rate)
{
    const double samples = seconds * rate;
    return samples > 0.0 ? std::pow(10.0, -1.0 / samples) : 0.0;
}

// Ring position i modulo n, never negative (C++ % keeps the sign of i). n must be positive.
// Rings mostly ask within one turn either side, which needs no division.
inline int WrapIndex(int i, int n)
{
    if (i >= 0 && i < n) {
        return i;
    }
    if (i < 0 && i >= -n) {
        return i + n;
    }
    const int r = i % n;
    return r < 0 ? r + n : r;
}

// True when any of the values is NaN: set-ups refuse such settings and keep the ones they have.
inline bool AnyNaN(std::initializer_list<double> values)
{
    for (double v : values) {
        if (std::isnan(v)) {
            return true;
        }
    }
    return false;
}

} // namespace dspmath
