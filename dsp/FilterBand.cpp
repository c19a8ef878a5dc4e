// Design of the filter band and the Nyquist correction of a bell at the host rate.
#include "dsp/FilterBand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The bell's reference for the correction: the same design at four times the rate hardly cramps.
constexpr double kReferenceRateFactor = 4.0;
constexpr double kCorrectionShelfQ = 0.3;
// Floor of the squared magnitudes, so that a zero on the unit circle gives a finite level.
constexpr double kMagnitudeFloor = 1e-24;

// Which section design each band type cascades, and whether extra stages apply to it.
struct BandDesign {
    FilterBandType band;
    BiquadType section;
    bool cascades;
};

constexpr BandDesign kBandDesigns[] = {
    {FilterBandType::Bell, BiquadType::MatchedPeak, false},
    {FilterBandType::HighPass, BiquadType::MatchedHighPass, true},
    {FilterBandType::LowPass, BiquadType::MatchedLowPass, true},
    {FilterBandType::HighShelf, BiquadType::HighShelf, false},
    {FilterBandType::LowShelf, BiquadType::LowShelf, false},
    {FilterBandType::BandPass, BiquadType::MatchedBandPass, true},
    {FilterBandType::FirstOrderHighPass, BiquadType::FirstOrderHighPass, true},
    {FilterBandType::FirstOrderLowPass, BiquadType::FirstOrderLowPass2x, true},
};

BandDesign DesignOf(FilterBandType type)
{
    for (const BandDesign& d : kBandDesigns) {
        if (d.band == type) {
            return d;
        }
    }
    return {type, BiquadType::None, false};
}

// Squared magnitude of one polynomial c0 + c1 z^-1 + c2 z^-2 on the unit circle, with
// phi = 4 sin^2(w / 2), written so that it needs no complex arithmetic.
double SquaredMagnitude(double c0, double c1, double c2, double phi)
{
    const double sum = c0 + c1 + c2;
    const double value = sum * sum + (c0 * c2 * phi - (c1 * (c0 + c2) + 4.0 * c0 * c2)) * phi;
    return std::max(value, kMagnitudeFloor);
}

// Level in dB of a designed section at one frequency, from its raw coefficients.
double LevelDb(const BiquadSection& s, double frequency, double rate)
{
    const double sine = std::sin(std::numbers::pi * frequency / rate);
    const double phi = 4.0 * sine * sine;
    const double n = SquaredMagnitude(s.rawB0, s.rawB1, s.rawB2, phi);
    const double d = SquaredMagnitude(s.rawA0, s.rawA1, s.rawA2, phi);
    return 10.0 * std::log10(n) - 10.0 * std::log10(d);
}

void CopyCoefficients(const BiquadSection& from, BiquadSection& to)
{
    to.rawA0 = from.rawA0;
    to.rawA1 = from.rawA1;
    to.rawA2 = from.rawA2;
    to.rawB0 = from.rawB0;
    to.rawB1 = from.rawB1;
    to.rawB2 = from.rawB2;
    to.a0 = from.a0;
    to.a1 = from.a1;
    to.a2 = from.a2;
    to.b0 = from.b0;
    to.b1 = from.b1;
    to.b2 = from.b2;
    to.type = from.type;
}

} // namespace

void FilterBand::SetParams(FilterBandType bandType, double frequencyHz, double gainDb, double bandQ,
                           int extra, double rate, bool isOversampled)
{
    type = bandType;
    gain = gainDb;
    q = bandQ;
    extraStages = extra;
    sampleRate = rate;
    oversampled = isOversampled;
    // Upper limit first, then the lower: a NaN frequency ends at the lower limit.
    frequency = std::max(kMinFrequency, std::min(frequencyHz, kNyquistFraction * (rate * 0.5)));
    correctionOn = false;

    if (type == FilterBandType::Bell && !oversampled) {
        correctionOn = true;
        BiquadSection atRate;
        BiquadSection reference;
        atRate.Design(BiquadType::MatchedPeak, frequency, gain, q, rate);
        reference.Design(BiquadType::MatchedPeak, frequency, gain, q, kReferenceRateFactor * rate);
        const double evaluation = kNyquistFraction * rate / 2.0;
        const double e = (LevelDb(reference, evaluation, kReferenceRateFactor * rate) -
                          LevelDb(atRate, evaluation, rate)) *
                         0.5;
        // A cookbook shelf has half its gain at its own frequency, so the bell keeps the requested
        // gain at the centre while its top end moves towards the reference.
        gain -= e;
        correction.Design(BiquadType::HighShelf, frequency, 2.0 * e, kCorrectionShelfQ, rate);
    }

    Design(type, frequency, gain, q, extraStages, sampleRate);
}

void FilterBand::Design(FilterBandType bandType, double frequencyHz, double gainDb, double bandQ, int extra,
                        double rate)
{
    const BandDesign design = DesignOf(bandType);
    cascadeType = design.section;
    activeExtraStages = design.cascades ? std::clamp(extra, 0, kMaxSections - 1) : 0;
    cascade[0].Design(cascadeType, frequencyHz, gainDb, bandQ, rate);
    for (int i = 1; i < kMaxSections; ++i) {
        CopyCoefficients(cascade[0], cascade[i]);
    }
}

int FilterBand::RunSections(BiquadSection** out)
{
    int count = 0;
    out[count++] = &cascade[0];
    if (correctionOn) {
        out[count++] = &correction;
    }
    for (int i = 1; i <= activeExtraStages; ++i) {
        out[count++] = &cascade[i];
    }
    return count;
}

void FilterBand::Reset()
{
    for (BiquadSection& s : cascade) {
        s.Reset();
    }
    correction.Reset();
}
