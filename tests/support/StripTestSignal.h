// A fixed three-channel signal for whole-strip tests: tones from bass to treble that alternate between a
// loud and a quiet stretch, different on each channel, so that every kind of module finds work in it.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

class StripTestSignal {
public:
    static constexpr double kRate = 44100.0;
    // One loud stretch, then one quiet stretch of the same length.
    static constexpr long kPeriod = 1024;
    static constexpr double kQuiet = 0.03; // about -30 dB below the loud stretch

    // Sample n of channel 0 (left), 1 (right) or 2 (side-chain input).
    static double At(int channel, long n)
    {
        // The side chain is loud where the main inputs are quiet.
        const bool loud = (n % kPeriod < kPeriod / 2) != (channel == 2);
        double sum = 0.0;
        for (const Tone& t : kTones[channel]) {
            sum += t.amplitude * std::sin(2.0 * std::numbers::pi * t.frequency * double(n) / kRate + t.phase);
        }
        return loud ? sum : kQuiet * sum;
    }

    // count samples of channel from sample first on.
    static std::vector<double> Channel(int channel, long first, long count)
    {
        std::vector<double> s(static_cast<size_t>(count));
        for (long k = 0; k < count; ++k) {
            s[static_cast<size_t>(k)] = At(channel, first + k);
        }
        return s;
    }

private:
    struct Tone {
        double frequency;
        double amplitude;
        double phase;
    };
    // Bass, low mid, mid, sibilance and air; peaks stay below 0.8.
    static constexpr Tone kTones[3][5] = {
        {{80, 0.25, 0.0}, {400, 0.15, 0.3}, {1500, 0.15, 0.9}, {7000, 0.12, 1.7}, {15000, 0.08, 2.1}},
        {{110, 0.2, 0.5}, {250, 0.15, 1.1}, {2500, 0.15, 0.2}, {8000, 0.14, 2.9}, {12000, 0.1, 0.4}},
        {{60, 0.3, 1.3}, {700, 0.2, 0.7}, {3000, 0.1, 2.2}, {6000, 0.1, 0.1}, {10000, 0.1, 1.9}},
    };
};
