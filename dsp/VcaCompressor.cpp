// VCA/OPTO compressor core: every level in this record is on a 6 dB-per-doubling scale.
#include "dsp/VcaCompressor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "dsp/DspMath.h"

namespace {

// Divisor that turns this core's decibels into natural-log amplitudes: 6 / ln 2 to eight decimals,
// so 6 dB doubles a gain. The curve and all ballistics are tuned to it.
constexpr double kLevelDivisor = 8.65617025;
// The threshold never reaches 0 dB; at this value the gain state is reset.
constexpr double kHighestThresholdDb = -0.1;
constexpr double kMinRatio = 0.0001;
// Time constant of the reduction average that drives the automatic release.
constexpr double kAverageSeconds = 0.5;
// Smallest reduction (dB) the automatic release averages, and dB per second of release time.
constexpr double kMinAutoReductionDb = 0.1;
constexpr double kAutoReleaseDbPerSecond = 100.0;
// Fastest automatic release step per sample.
constexpr double kMaxAutoReleaseFactor = std::numbers::e;

// Per-sample step that moves the gain by `spanDb` in `ms`; a time of 0 moves at once.
double BallisticFactor(double spanDb, double ms, double rate)
{
    const double samples = std::max(ms * rate / 1000.0, 0.0);
    if (samples <= 0.0) {
        return std::numeric_limits<double>::infinity();
    }
    return std::exp(spanDb / (kLevelDivisor * samples));
}

} // namespace

VcaCompressor::VcaCompressor()
    : mDecibelFactor(dspmath::kLnToDb), mGain(1.0), mTargetGain(1.0), mLevelDivisor(kLevelDivisor),
      mRatio(1.0), mInverseRatio(1.0), mThreshold(1.0), mThresholdDb(0.0), mAttackFactor(1.0),
      mInverseAttackFactor(1.0), mReleaseFactor(1.0), mOutputGain(1.0), mCapacity(0), mSquareSum(0.0),
      mWriteIndex(0), mWindowLength(0), mInverseWindowLength(1.0), mAutoRelease(0), mRate(0.0),
      mAverageReductionDb(0.0), mAverageCoeff(0.0), mOutLeft(0.0), mOutRight(0.0)
{
}

bool VcaCompressor::Setup(double thresholdDb, double ratio, double attackMs, double releaseMs,
                          int autoRelease, double windowMs, double makeupDb, double rate)
{
    if (!(rate > 0.0) || !std::isfinite(rate) ||
        dspmath::AnyNaN({thresholdDb, ratio, attackMs, releaseMs, windowMs, makeupDb})) {
        return false;
    }
    mRate = rate;
    mThresholdDb = std::min(thresholdDb, kHighestThresholdDb);
    mThreshold = std::exp(mThresholdDb / mLevelDivisor);
    mRatio = std::max(ratio, kMinRatio);
    mInverseRatio = 1.0 / mRatio;
    if (mThresholdDb == kHighestThresholdDb) {
        mGain = 1.0;
        mTargetGain = 1.0;
    }

    // Constant-rate movement: the full threshold depth per attack (or release) time.
    const double span = std::fabs(mThresholdDb);
    mAttackFactor = BallisticFactor(span, attackMs, rate);
    mInverseAttackFactor = 1.0 / mAttackFactor;
    mReleaseFactor = BallisticFactor(span, releaseMs, rate);

    if (mSquares.empty()) {
        mCapacity = std::max(static_cast<int>(rate), 1);
        mSquares.assign(static_cast<size_t>(mCapacity), 0.0);
    }
    int length = static_cast<int>(windowMs / 1000.0 * rate);
    length = std::min(std::max(length, 1), mCapacity);
    if (length != mWindowLength) {
        mWindowLength = length;
        mInverseWindowLength = 1.0 / length;
        mSquareSum = 0.0;
        mWriteIndex = 0;
        std::fill_n(mSquares.begin(), length, 0.0);
    }

    mOutputGain = std::exp(makeupDb / mLevelDivisor);
    mTargetGain = 1.0;
    mAutoRelease = autoRelease;
    mAverageCoeff = dspmath::OnePoleFactor(kAverageSeconds, rate);
    return true;
}

bool VcaCompressor::Setup(double thresholdDb, double ratio, double attackMs, double /*holdMs*/,
                          double releaseMs, int autoRelease, double windowMs, int /*detector*/,
                          int /*autoMakeup*/, double makeupDb, double rate)
{
    return Setup(thresholdDb, ratio, attackMs, releaseMs, autoRelease, windowMs, makeupDb, rate);
}

void VcaCompressor::ProcessSample(double inLeft, double inRight, double sideLeft, double sideRight,
                                  double mixPercent)
{
    const double x = std::max(std::fabs(sideLeft), std::fabs(sideRight));
    // A NaN or infinite side-chain sample counts as silence: once in the running sum it would
    // keep the detector NaN for good.
    double square = x * x;
    if (!std::isfinite(square)) {
        square = 0.0;
    }
    // Clamped at 0 so that rounding in the running sum never yields a negative mean square.
    mSquareSum = std::max(mSquareSum - mSquares[mWriteIndex], 0.0) + square;
    mSquares[mWriteIndex] = square;
    if (++mWriteIndex >= mWindowLength) {
        mWriteIndex = 0;
    }
    const double level = std::sqrt(mSquareSum * mInverseWindowLength);

    if (level > mThreshold) {
        mTargetGain = (mThreshold + (level - mThreshold) * mInverseRatio) / level;
    } else {
        mTargetGain = 1.0;
    }

    if (mGain > mTargetGain) {
        // An instant attack has an inverse factor of 0: the gain lands on the target.
        mGain = std::max(mGain * mInverseAttackFactor, mTargetGain);
    } else {
        mGain = std::min(mGain * mReleaseFactor, mTargetGain);
    }

    if (mAutoRelease == 1) {
        // Release time in seconds = averaged reduction in dB / 100; serves from the next sample.
        const double reduction = std::max(std::fabs(mDecibelFactor * std::log(mGain)), kMinAutoReductionDb);
        mAverageReductionDb = reduction + (mAverageReductionDb - reduction) * mAverageCoeff;
        const double samples = mAverageReductionDb / kAutoReleaseDbPerSecond * mRate;
        mReleaseFactor = samples > 1.0 ? std::exp(1.0 / samples) : kMaxAutoReleaseFactor;
    }

    const double wet = mixPercent / 100.0;
    const double wetGain = wet * mOutputGain * mGain;
    mOutLeft = (1.0 - wet) * inLeft + wetGain * inLeft;
    mOutRight = (1.0 - wet) * inRight + wetGain * inRight;
}
