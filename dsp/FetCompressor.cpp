// FET compressor core: the envelope runs on the level above threshold, scaled for over-compression.
#include "dsp/FetCompressor.h"

#include <algorithm>
#include <cmath>

#include "dsp/DspMath.h"

namespace {

// Scale of the level above threshold: the curve reduces this many times (1 - 1/ratio) dB per dB,
// so it compresses past the threshold on purpose.
constexpr double kOverScale = 2.08136898;
constexpr double kMinRatio = 1.0;
constexpr double kMaxRatio = 50.0;
// In limit mode the ratio starts here and is raised by the boost after a sudden jump.
constexpr double kLimitBaseRatio = 12.0;
constexpr double kBoostTarget = 4.0;
// Jump above the envelope (scaled dB) that raises the boost.
constexpr double kBoostJump = 5.0;
constexpr double kFastSeconds = 0.00001;
constexpr double kSlowSeconds = 0.5;
// Automatic release: seconds of release per dB of averaged reduction.
constexpr double kAutoReleaseDbPerSecond = 100.0;

} // namespace

FetCompressor::FetCompressor()
    : mDecibelFactor(dspmath::kLnToDb), mInverseDecibelFactor(dspmath::kDbToLn), mRatio(0.0),
      mEffectiveRatio(0.0), mEnvelope(0.0), mFastCoeff(0.0), mSlowCoeff(0.0), mAttackCoeff(0.0),
      mReleaseCoeff(0.0), mLimit(0), mThresholdDb(0.0), mThreshold(1.0), mMakeupDb(0.0), mMakeup(1.0),
      mRatioBoost(0.0), mGain(1.0), mAverageReduction(0.0), mAutoRelease(0), mRate(0.0), mOutLeft(0.0),
      mOutRight(0.0)
{
}

bool FetCompressor::Setup(double thresholdDb, double ratio, double makeupDb, double attackMs,
                          double releaseMs, int autoRelease, double rate)
{
    if (!(rate > 0.0) || !std::isfinite(rate) ||
        dspmath::AnyNaN({thresholdDb, ratio, makeupDb, attackMs, releaseMs})) {
        return false;
    }
    mRate = rate;
    mDecibelFactor = dspmath::kLnToDb;
    mInverseDecibelFactor = dspmath::kDbToLn;
    mFastCoeff = dspmath::OnePoleFactor(kFastSeconds, rate);
    mSlowCoeff = dspmath::OnePoleFactor(kSlowSeconds, rate);

    mThresholdDb = thresholdDb;
    mThreshold = std::exp(mInverseDecibelFactor * thresholdDb);
    mMakeupDb = makeupDb;
    mMakeup = std::exp(mInverseDecibelFactor * makeupDb);

    mRatio = ratio < kMinRatio ? kMinRatio : std::min(ratio, kMaxRatio);
    mLimit = mRatio == kMaxRatio ? 1 : 0;

    mAttackCoeff = dspmath::OnePoleFactor(attackMs / 1000.0, rate);
    mReleaseCoeff = dspmath::OnePoleFactor(releaseMs / 1000.0, rate);
    mAutoRelease = autoRelease;
    return true;
}

bool FetCompressor::Setup(double thresholdDb, double ratio, double makeupDb, double attackMs,
                          double releaseMs, int /*thresholdOffset*/, int autoRelease, double rate)
{
    return Setup(thresholdDb, ratio, makeupDb, attackMs, releaseMs, autoRelease, rate);
}

void FetCompressor::ProcessSample(double inLeft, double inRight, double sideLeft, double sideRight,
                                  double mixPercent)
{
    const double x = std::max(std::fabs(sideLeft), std::fabs(sideRight));
    // A silent side-chain gives ln 0 = -inf, which the clamp turns into 0.
    const double over = std::max(0.0, kOverScale * mDecibelFactor * std::log(x / mThreshold));

    // The boost only ever rises: once a limit-mode compressor has seen a jump it stays harder.
    if (over - mEnvelope > kBoostJump) {
        mRatioBoost = kBoostTarget + (mRatioBoost - kBoostTarget) * mFastCoeff;
    }
    const double coeff = over > mEnvelope ? mAttackCoeff : mReleaseCoeff;
    mEnvelope = over + (mEnvelope - over) * coeff;

    mEffectiveRatio = mLimit == 1 ? kLimitBaseRatio + mRatioBoost : mRatio;
    const double reductionDb = -mEnvelope * (mEffectiveRatio - 1.0) / mEffectiveRatio;
    mGain = std::exp(mInverseDecibelFactor * reductionDb);

    if (mAutoRelease == 1) {
        const double reduction = std::fabs(reductionDb);
        mAverageReduction = reduction + (mAverageReduction - reduction) * mSlowCoeff;
        mReleaseCoeff = dspmath::OnePoleFactor(mAverageReduction / kAutoReleaseDbPerSecond, mRate);
    }

    const double wet = mixPercent / 100.0;
    const double wetGain = wet * mMakeup * mGain;
    mOutLeft = (1.0 - wet) * inLeft + wetGain * inLeft;
    mOutRight = (1.0 - wet) * inRight + wetGain * inRight;
}
