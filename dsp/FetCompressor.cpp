// FET compressor core: the envelope runs on the level above threshold, scaled for over-compression.
#include "dsp/FetCompressor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dsp/DspMath.h"

namespace {

// Turns the settings into the linear gains and one-pole factors that ProcessSample reads for each
// sample. Setup replaces these but leaves the running envelope and averages alone, while Reset
// clears the signal state and leaves the settings.
constexpr double kMinRatio = 1.0;
constexpr double kMaxRatio = 50.0;
constexpr double kFastSeconds = 0.00001;
constexpr double kSlowSeconds = 0.5;

} // namespace

FetCompressor::FetCompressor()
    : mDecibelFactor(dspmath::kLnToDb), mInverseDecibelFactor(dspmath::kDbToLn), mRatio(0.0),
      mEffectiveRatio(0.0), mEnvelope(0.0), mFastCoeff(0.0), mSlowCoeff(0.0), mAttackCoeff(0.0),
      mReleaseCoeff(0.0), mLimit(0), mThresholdDb(0.0), mThreshold(1.0), mMakeupDb(0.0), mMakeup(1.0),
      mRatioBoost(0.0), mGain(1.0), mAverageReduction(0.0), mAutoRelease(0), mRate(0.0), mOutLeft(0.0),
      mOutRight(0.0), mOverFactor(kOverScale * mDecibelFactor), mReleasePending(false),
      mGainReductionDb(std::numeric_limits<double>::quiet_NaN())
{
}

void FetCompressor::Reset()
{
    mEnvelope = 0.0;
    mRatioBoost = 0.0;
    mGain = 1.0;
    mAverageReduction = 0.0;
    mOutLeft = mOutRight = 0.0;
    // With the envelope at 0 the next sample either attacks or stays at 0, so the release
    // coefficient left over has no effect.
    mReleasePending = false;
    // NaN equals nothing, so the next sample is sure to compute its gain.
    mGainReductionDb = std::numeric_limits<double>::quiet_NaN();
}

bool FetCompressor::Setup(double thresholdDb, double ratio, double makeupDb, double attackMs,
                          double releaseMs, int autoRelease, double rate)
{
    // The tests come before the first assignment, so a refused call leaves the old settings whole.
    // The negated comparison also catches a NaN rate.
    if (!(rate > 0.0) || !std::isfinite(rate) ||
        dspmath::AnyNaN({thresholdDb, ratio, makeupDb, attackMs, releaseMs})) {
        return false;
    }
    mRate = rate;
    mDecibelFactor = dspmath::kLnToDb;
    mInverseDecibelFactor = dspmath::kDbToLn;
    // A level 10 dB over the threshold counts as about 20.8, which at ratio 4 settles at about
    // 15.6 dB of reduction.
    mOverFactor = kOverScale * mDecibelFactor;
    mFastCoeff = dspmath::OnePoleFactor(kFastSeconds, rate);
    mSlowCoeff = dspmath::OnePoleFactor(kSlowSeconds, rate);

    mThresholdDb = thresholdDb;
    mThreshold = std::exp(mInverseDecibelFactor * thresholdDb);
    mMakeupDb = makeupDb;
    mMakeup = std::exp(mInverseDecibelFactor * makeupDb);
    // The wet factor holds the makeup: made again at the next sample.
    mMix.Forget();

    mRatio = ratio < kMinRatio ? kMinRatio : std::min(ratio, kMaxRatio);
    // The exact comparison holds because the clamp returns kMaxRatio itself: a ratio of 80 becomes
    // 50 and selects limit mode.
    mLimit = mRatio == kMaxRatio ? 1 : 0;

    mAttackCoeff = dspmath::OnePoleFactor(attackMs / 1000.0, rate);
    mReleaseCoeff = dspmath::OnePoleFactor(releaseMs / 1000.0, rate);
    // A pending automatic coefficient would otherwise replace the release just set at the next
    // releasing sample.
    mReleasePending = false;
    mAutoRelease = autoRelease;
    return true;
}

bool FetCompressor::Setup(double thresholdDb, double ratio, double makeupDb, double attackMs,
                          double releaseMs, int /*thresholdOffset*/, int autoRelease, double rate)
{
    return Setup(thresholdDb, ratio, makeupDb, attackMs, releaseMs, autoRelease, rate);
}
