// Soft clipper of one output channel: linear below the knee, a tanh curve above it that approaches
// the ceiling.
#pragma once

#include <cmath>

class ClipperState {
public:
    // 6 dB per doubling: the clipper's decibel scale.
    static constexpr double kDbPerLn = 8.656170245333781;
    // The knee sits this far below the ceiling, so the curve is continuous at 0 dB as well.
    static constexpr double kKneeBelowCeilingDb = 0.01;

    // Knee, range and pre-gain from the "Clip Ceiling" value in dB (-60 to 0).
    void SetCeiling(double ceilingDb)
    {
        const double top = std::exp(ceilingDb / kDbPerLn);
        const double kneeDb = ceilingDb < 0.0 ? ceilingDb - kKneeBelowCeilingDb : -kKneeBelowCeilingDb;
        knee = std::exp(kneeDb / kDbPerLn);
        range = top - knee;
        inverseRange = 1.0 / range;
        preGain = 1.0;
    }

    // The clipped value of one sample; *clipGain = y / x (1 for silence).
    double Process(double value, double* clipGain) const
    {
        const double x = preGain * value;
        const double magnitude = std::fabs(x);
        if (magnitude < knee) {
            // y is x itself, and x / x is exactly 1 (silence reads 1 as well): no division.
            *clipGain = 1.0;
            return x;
        }
        const double curve = knee + range * std::tanh((magnitude - knee) * inverseRange);
        const double y = x < 0.0 ? -curve : curve;
        *clipGain = x != 0.0 ? y / x : 1.0;
        return y;
    }

    double preGain = 1.0;
    double knee = 0.0;
    double range = 0.0;
    double inverseRange = 0.0;
};
