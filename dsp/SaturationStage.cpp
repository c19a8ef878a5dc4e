// The per-channel waveshaper of the saturation module.
#include "dsp/SaturationStage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr double kRandMax = 2147483647.0;
constexpr int kMaxStages = 5;
constexpr double kPercent = 0.01;
// Keeps the shaping curves' quotients away from 0/0 at a silent input.
constexpr double kOffset = 1e-8;
// tanh(π/2): normalises the crisp curve to reach ±1 at ±1.
constexpr double kCrispNormaliser = 0.9171523356672742;
constexpr double kHalfPi = std::numbers::pi / 2.0;

double Limit(double x)
{
    return std::clamp(x, -1.0, 1.0);
}

// The distortion term of one stage for the limited stage input u.
double StageTerm(double u, double even, double odd, int mode)
{
    switch (static_cast<SaturationMode>(mode)) {
    case SaturationMode::Clean:
        return even * u * u + odd * u * u * u;
    case SaturationMode::Warm: {
        const double v = u + kOffset;
        // sin v / sin 2v written as 1 / (2 cos v): the same curve, continuous at v = 0 where the
        // quotient would be 0/0.
        return even * (0.5 / std::cos(v) - 0.5) + odd * (std::sin(kHalfPi * v) - v);
    }
    case SaturationMode::Crisp: {
        const double v = u + kOffset;
        // tanh(πv/2) by one exponential; accurate in absolute terms, which is all the sum needs.
        const double t1 = 2.0 / (std::exp(-std::numbers::pi * v) + 1.0) - 1.0;
        // tanh(x) / tanh(2x) = (1 + tanh²x) / 2: the same quotient without its 0/0 at v = 0.
        return even * (0.5 * t1 * t1) + odd * (t1 / kCrispNormaliser - v);
    }
    case SaturationMode::Classic:
        break;
    }
    return 0.0;
}

} // namespace

double SaturationStage::ProcessSample(double x)
{
    if (mode == static_cast<int32_t>(SaturationMode::Classic)) {
        if (!(classicDrive > 0.0)) {
            return x;
        }
        return Limit(std::sin(Limit(x) * classicAngle) / classicNormaliser);
    }
    if (++fluctuationCounter >= fluctuationInterval) {
        fluctuationCounter = 0;
        evenTarget = std::rand() / kRandMax;
        oddTarget = std::rand() / kRandMax;
    }
    evenSmootherValue = evenSmootherA * evenSmootherValue + evenSmootherB * evenTarget;
    oddSmootherValue = oddSmootherA * oddSmootherValue + oddSmootherB * oddTarget;
    const double f = fluctuation * kPercent;
    const double even = std::max(evenAmount * kPercent - evenSmootherValue * f, 0.0);
    const double odd = std::max(oddAmount * kPercent - oddSmootherValue * f, 0.0);
    return Shape(x, even, odd, mode, stages);
}

double SaturationStage::Shape(double x, double even, double odd, int shapeMode, int stageCount)
{
    if (!(even > 0.0) && !(odd > 0.0)) {
        return x;
    }
    const double y = Limit(x);
    const int count = std::clamp(stageCount, 1, kMaxStages);
    double s = StageTerm(y, even, odd, shapeMode);
    for (int stage = 1; stage < count; ++stage) {
        // Every stage sees a limited input, as the first does: an unlimited sum grows without bound
        // over the cascade and leaves seconds of DC in the post filter after the input stops.
        s = StageTerm(Limit(y + s), even, odd, shapeMode);
    }

    dcTracker1 = p0 * dcTracker1 + p1 * s;
    const double r = s - dcTracker1;
    const double m1 = 0.5 * (r + averagePrevious1);
    const double m2 = 0.5 * (m1 + averagePrevious2);
    const double m3 = 0.5 * (m2 + averagePrevious3);
    averagePrevious1 = r;
    averagePrevious2 = m1;
    averagePrevious3 = m2;
    dcTracker2 = p0 * dcTracker2 + p1 * m3;
    const double e = m3 - dcTracker2;
    return Limit(y + e);
}
