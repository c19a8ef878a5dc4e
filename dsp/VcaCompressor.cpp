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
      mAverageReductionDb(0.0), mAverageCoeff(0.0), mOutLeft(0.0), mOutRight(0.0), mReleaseSamples(0.0),
      mReleasePending(false), mReductionGain(std::numeric_limits<double>::quiet_NaN()), mReductionDb(0.0)
{
}

void VcaCompressor::Reset()
{
    mGain = mTargetGain = 1.0;
    std::fill(mSquares.begin(), mSquares.end(), 0.0);
    mSquareSum = 0.0;
    mWriteIndex = 0;
    mAverageReductionDb = 0.0;
    mOutLeft = mOutRight = 0.0;
    mReleaseSamples = 0.0;
    mReleasePending = false;
    mReductionGain = std::numeric_limits<double>::quiet_NaN();
    mReductionDb = 0.0;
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
    mReleasePending = false;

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
    // The wet factor holds the makeup: made again at the next sample.
    mMix.Forget();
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
