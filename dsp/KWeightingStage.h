// One second-order section of the BS.1770 K-weighting pre-filter, derived for the running rate.
#pragma once

struct KWeightingStage {
    // The head-effect shelf (+4 dB above about 1.7 kHz) by the bilinear transform at sampleRate.
    void DesignShelf(double sampleRate);
    // The RLB high-pass (about 38 Hz) by the bilinear transform at sampleRate.
    void DesignHighPass(double sampleRate);
    // Clears the history; coefficients stay.
    void Reset();
    // Direct form I; a tiny offset on input and output keeps silence out of denormal numbers.
    double ProcessSample(double x);

    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};
