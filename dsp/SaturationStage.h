// The per-channel waveshaper of the saturation module: even and odd harmonics from one to five
// cascaded shaping stages, or a plain sine curve, with a slowly gliding random fluctuation.
#pragma once

#include <cstdint>

// The "Saturation Mode" parameter.
enum class SaturationMode : int32_t { Clean = 0, Warm = 1, Crisp = 2, Classic = 3 };

// A plain record: the audio engine writes the settings and constants below directly (its DSP set-up
// writes all of them and zeroes the state; a parameter change rewrites only the settings).
struct SaturationStage {
    // One sample of one channel. Draws from the process-wide std::rand() once per fluctuation
    // interval; allocates nothing.
    double ProcessSample(double x);
    // The cascaded shaper with its post filter; even and odd are fractions (1 = full). With both 0
    // the input passes unchanged and unlimited; otherwise the result lies in [-1, 1].
    double Shape(double x, double even, double odd, int mode, int stages);
    // Zeroes the filter and smoother state; settings, targets and the fluctuation clock stay.
    void ClearState()
    {
        dcTracker1 = dcTracker2 = 0.0;
        averagePrevious1 = averagePrevious2 = averagePrevious3 = 0.0;
        oddSmootherValue = evenSmootherValue = 0.0;
    }

    double p0 = 0.0;                // post-filter coefficient, 0.999
    double p1 = 0.0;                // 1 - p0
    double dcTracker1 = 0.0;        // state
    double dcTracker2 = 0.0;        // state
    double averagePrevious1 = 0.0;  // state
    double averagePrevious2 = 0.0;  // state
    double averagePrevious3 = 0.0;  // state
    double classicDivisor = 0.0;    // 200
    double classicDrive = 0.0;      // odd-harmonics setting in %
    double classicAngle = 0.0;      // π × classicDrive / classicDivisor
    double classicNormaliser = 0.0; // sin(classicAngle)
    double oddSmootherA = 0.0;      // exp(-2π / (0.4 × rate))
    double oddSmootherB = 0.0;      // 1 - oddSmootherA
    double oddSmootherValue = 0.0;  // state
    double evenSmootherA = 0.0;
    double evenSmootherB = 0.0;
    double evenSmootherValue = 0.0;
    int32_t fluctuationInterval = 0; // int(0.2 × rate) samples
    int32_t fluctuationCounter = 0;  // state
    double rate = 0.0;               // the host sample rate
    double evenTarget = 0.0;         // random in [0, 1]
    double oddTarget = 0.0;          // random in [0, 1]
    double fluctuation = 0.0;        // fluctuation setting in %
    double evenAmount = 0.0;         // 100 × (even setting / 100)^3
    double oddAmount = 0.0;          // 100 × (odd setting / 100)^3
    int32_t mode = 0;                // SaturationMode
    int32_t stages = 1;              // 1 to 5
};
