// Linear-phase low-pass FIR kernel of the oversampling stages, designed once and stored as a spectrum.
#pragma once

#include <vector>

class FilterKernel {
public:
    // The key: two kernels are the same when all four are exactly equal.
    double cutoff = 0.0;         // fraction of the Nyquist frequency of the rate the kernel runs at
    double transitionBand = 0.0; // percent
    double attenuation = 0.0;    // stop-band attenuation, dB
    int phaseKind = 0;           // 0 = linear phase, the only kind

    FilterKernel* next = nullptr; // the following kernel in the cache's list
    int useCount = 0;             // filter stages holding the kernel
    int halfLength = 0;           // taps on each side of the centre; also the kernel's delay
    int length = 0;               // 2 * halfLength + 1
    int blockExponent = 0;        // B = 2^blockExponent > length - 1; the FFT has 2B points
    // Forward real FFT of the taps scaled to sum to 1/B, zero-padded to 2B; read-only once built.
    std::vector<double> spectrum;

    int BlockLength() const { return 1 << blockExponent; }

    // The intermediate quantities of a design, in the order they are derived.
    struct DesignFigures {
        double coefficient = 0.0;    // c
        int correctionIndex = 0;     // i, the attenuation's position in the correction table
        double correction = 0.0;     // e
        double x = 0.0;              // c - A - e
        double windowPower = 0.0;    // p = |l|
        double lengthFactor = 0.0;   // u
        double cutoffShift = 0.0;    // m
        double halfLengthReal = 0.0; // o, the unfloored half-length and the window's divisor
        int halfLength = 0;
        double omega = 0.0; // sinc cutoff, radians per sample
    };

    // The design's figures for a key; the same assertions as Build.
    static DesignFigures Figures(double cutoff, double transitionBand, double attenuation);

    // Designs the kernel for its key (a Kaiser-windowed sinc whose length, cutoff shift and window
    // power follow fitted formulas of the transition band and attenuation) and fills halfLength,
    // length, blockExponent and spectrum. Supported are the two designs the oversampling uses:
    // cutoff in (0, 1], attenuation near 63.5 dB, and a transition band below 10 % or from 25 % up,
    // phase kind 0. Anything else is refused by an assertion (and, with assertions off, designed
    // with the nearest stored correction). Takes an FFT workspace from the pool for the transform.
    static void Build(FilterKernel& kernel);
};
