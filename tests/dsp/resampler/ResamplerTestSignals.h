// Test signals shared by the resampler tests: seeded noise and pure tones.
#pragma once

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace resamplertest {

// Uniform noise in [-1, 1), the same for the same seed.
inline std::vector<double> Noise(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x)
        v = dist(rng);
    return x;
}

// A unit sine at a frequency in cycles per sample.
inline std::vector<double> Sine(int n, double cyclesPerSample)
{
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(2.0 * std::numbers::pi * cyclesPerSample * i);
    return x;
}

} // namespace resamplertest
