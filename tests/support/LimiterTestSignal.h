// Limiter test signals: loud passages that end in silence or quiet, so that the reduction releases
// while the last samples of a passage are still in the look-ahead.
#pragma once

#include <vector>

namespace ostrel::test {

// Small deterministic generator of full-scale white noise in [-1, 1).
class WhiteNoise {
public:
    double Next()
    {
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(mState >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
    }

private:
    unsigned long long mState = 0x2545F4914F6CDD1Dull;
};

enum class LimiterSignal { kImpulses, kNoiseBursts, kSquare, kNoise, kClicksOnQuietNoise };

inline const char* NameOf(LimiterSignal s)
{
    switch (s) {
    case LimiterSignal::kImpulses:
        return "one-sample impulses";
    case LimiterSignal::kNoiseBursts:
        return "noise bursts";
    case LimiterSignal::kSquare:
        return "+-1000 square";
    case LimiterSignal::kNoise:
        return "full-scale noise";
    default:
        return "clicks on quiet noise";
    }
}

// `length` samples of the signal: impulses of +-1 every 997 samples; 10 ms bursts of full-scale
// noise every 100 ms (at 44.1 kHz); passages of a +-1000 square of period 100 samples, each longer
// than the last so that they end at every phase, with silence between; continuous full-scale noise;
// full-scale clicks every 700 samples on noise at -60 dB.
inline std::vector<double> MakeLimiterSignal(LimiterSignal s, int length)
{
    WhiteNoise noise;
    std::vector<double> x(static_cast<size_t>(length), 0.0);
    for (int i = 0; i < length; ++i) {
        double& v = x[static_cast<size_t>(i)];
        switch (s) {
        case LimiterSignal::kImpulses:
            v = i % 997 == 0 ? (i % 2 ? -1.0 : 1.0) : 0.0;
            break;
        case LimiterSignal::kNoiseBursts:
            v = i % 4410 < 441 ? noise.Next() : 0.0;
            break;
        case LimiterSignal::kSquare:
            v = i % 3001 < 1000 + i / 3001 * 37 ? ((i / 50) % 2 ? -1000.0 : 1000.0) : 0.0;
            break;
        case LimiterSignal::kNoise:
            v = noise.Next();
            break;
        default:
            v = i % 700 == 0 ? 1.0 : 0.001 * noise.Next();
            break;
        }
    }
    return x;
}

} // namespace ostrel::test
