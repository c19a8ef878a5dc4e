// Look-ahead limiter: one gain computer for both channels, the audio delayed so the gain is in place first.
#include "dsp/Limiter.h"

#include <algorithm>
#include <cmath>

#include "dsp/DspMath.h"

namespace {

// The alignment delay lines hold this many slots and delay by kAlignment samples.
constexpr int kAlignmentSlots = 6;
constexpr int kAlignment = 5;
// The automatic release runs this many times faster than its table.
constexpr double kReleaseDivisorBase = 4.0;

} // namespace

Limiter::Limiter() : mAlignmentLength(0), mOutLeft(0.0), mOutRight(0.0), mDisplayGain(1.0) {}

bool Limiter::Prepare(double rate, int block, int factor)
{
    // Checked before anything changes: a refused preparation keeps the previous one whole.
    if (!LimiterGainStage::CanInit(rate, block, factor, kAlignment)) {
        return false;
    }
    // The alignment delays the audio past the look-ahead: the gain computer holds each peak until
    // its audio has been multiplied, since the gain for it averages the reductions up to then.
    mLeft.Init(rate, block, factor, kAlignment);
    mRight.Init(rate, block, factor, kAlignment);
    const int crossfade = LookaheadDelay::BaseLengthFor(rate);
    mAlignLeft.Prepare(kAlignmentSlots, crossfade);
    mAlignRight.Prepare(kAlignmentSlots, crossfade);
    Reset();
    return true;
}

bool Limiter::Prepare(double rate, int block, int factor, int /*detectorFactor*/)
{
    return Prepare(rate, block, factor);
}

bool Limiter::Setup(double gainDb, double ceilingDb, double releaseMs, int autoRelease, int lookaheadBlock,
                    int factor)
{
    return Setup(gainDb, ceilingDb, ceilingDb, 0.0, releaseMs, autoRelease, 0, 4, lookaheadBlock, 0.0, 0,
                 factor);
}

bool Limiter::Setup(double gainDb, double ceilingDb, double outputCeilingDb, double /*detectorSmoothing*/,
                    double releaseMs, int autoRelease, int /*smoothingMode*/, int /*lookaheadMode*/,
                    int lookaheadBlock, double releaseScaleExponent, int /*detectionMode*/, int factor)
{
    if (dspmath::AnyNaN({gainDb, ceilingDb, outputCeilingDb, releaseMs, releaseScaleExponent})) {
        return false;
    }
    // Computed wide: the stages bring it back within 2..N.
    const long long window = 2LL * lookaheadBlock * factor;
    const int windowLength = static_cast<int>(std::clamp<long long>(window, 0, 1LL << 30));
    const double divisor = kReleaseDivisorBase * std::pow(10.0, releaseScaleExponent);
    const double previousCeiling = mLeft.Ceiling();
    for (LimiterGainStage* stage : {&mLeft, &mRight}) {
        const int before = stage->WindowLength();
        stage->SetWindowLength(windowLength);
        if (stage->WindowLength() != before) {
            stage->Clear();
        }
        stage->SetLevels(gainDb, ceilingDb, outputCeilingDb);
        stage->SetRelease(releaseMs, autoRelease, divisor);
        stage->UpdateCoefficients();
    }
    // A lower ceiling holds for the audio already under way as well, not only once the reduction
    // has ramped to it: the left stage's computer serves both channels.
    const double scale = mLeft.PendingScale(previousCeiling);
    if (scale < 1.0) {
        mLeft.DeepenPendingReduction(scale);
        mLeft.ScaleOutputLine(scale);
        mRight.ScaleOutputLine(scale);
    }
    UpdateTiming();
    return true;
}

void Limiter::Reset()
{
    mLeft.Clear();
    mRight.Clear();
}

void Limiter::Restart()
{
    mLeft.Restart();
    mRight.Restart();
    mAlignLeft.RestartAtTarget();
    mAlignRight.RestartAtTarget();
    mOutLeft = mOutRight = 0.0;
    mDisplayGain = 1.0;
}

void Limiter::UpdateTiming()
{
    mAlignmentLength = kAlignment;
    mAlignLeft.SetTargetLength(std::min(kAlignment, kAlignmentSlots));
    mAlignRight.SetTargetLength(std::min(kAlignment, kAlignmentSlots));
}
