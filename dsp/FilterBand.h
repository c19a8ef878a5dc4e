// The multi-mode filter of the channel strip: a cascade of identical biquad sections plus an
// optional shelf that corrects a bell's cramping towards Nyquist.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/BiquadSection.h"

// Band type as the audio engine passes it; the values are fixed by the engine's tables.
enum class FilterBandType : int32_t {
    Bell = 0,
    HighPass = 1,
    LowPass = 2,
    HighShelf = 3,
    LowShelf = 4,
    BandPass = 5,
    FirstOrderHighPass = 20,
    FirstOrderLowPass = 21,
};

class FilterBand {
public:
    static constexpr int kMaxSections = 8;
    static constexpr double kMinFrequency = 10.0;
    // Highest frequency as a fraction of Nyquist; also where the bell correction is measured.
    static constexpr double kNyquistFraction = 0.99;

    // Stores the settings, clamps the frequency to [10 Hz, 0.99 x Nyquist] and redesigns the band.
    // A bell at the host's own rate (oversampled false) gets the Nyquist correction: its stored
    // gain moves by -e and the correction shelf gets +2e dB, which keeps the requested gain at the
    // centre. No section's history changes. Types outside FilterBandType are outside the contract:
    // they leave every section undesigned, so the band outputs only the denormal guard.
    void SetParams(FilterBandType bandType, double frequencyHz, double gainDb, double bandQ, int extra,
                   double rate, bool isOversampled);

    // Redesigns section 0 and copies its coefficients into the other cascade sections; keeps
    // every history. Extra stages apply to the pass types only and are limited to 0..7.
    void Design(FilterBandType bandType, double frequencyHz, double gainDb, double bandQ, int extra,
                double rate);

    // One sample through the band; allocates nothing and never designs.
    double ProcessSample(double x)
    {
        double y = cascade[0].Tick(x);
        if (correctionOn) {
            y = correction.Tick(y);
        }
        for (int i = 1; i <= activeExtraStages; ++i) {
            y = cascade[i].Tick(y);
        }
        return y;
    }

    // The most sections ProcessSample runs: the cascade and the correction.
    static constexpr int kMaxRunSections = kMaxSections + 1;
    // The sections ProcessSample runs, in its order, into out (room for kMaxRunSections); answers
    // how many.
    int RunSections(BiquadSection** out);

    // Clears the history of all nine sections; coefficients and settings stay.
    void Reset();

    FilterBandType type = FilterBandType::Bell;
    double frequency = 0.0;
    double gain = 0.0;
    double q = 0.0;
    int32_t extraStages = 0;
    double sampleRate = 0.0;
    bool oversampled = false;
    bool correctionOn = false;
    BiquadType cascadeType = BiquadType::None;
    int32_t activeExtraStages = 0;
    std::array<BiquadSection, kMaxSections> cascade{};
    BiquadSection correction{};
};
