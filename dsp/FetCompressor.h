// Stereo-linked gain computer of the FET compressor: log-domain envelope with over-compression.
#pragma once

#include <algorithm>
#include <cmath>

#include "dsp/DryWetMix.h"
#include "dsp/DspMath.h"

class FetCompressor {
public:
    FetCompressor();

    // Sets the compressor up at `rate` (the processing rate). Envelope, limit-mode boost, gain and
    // the automatic-release average carry over. A ratio below 1 acts as 1, above 50 as 50; 50 is
    // limit mode. Returns false, changing nothing, when `rate` is not a positive finite number or
    // any setting is NaN.
    // Forgets the signal: envelope, gain, averages and outputs as after construction; the settings
    // stay. Allocates nothing.
    void Reset();
    bool Setup(double thresholdDb, double ratio, double makeupDb, double attackMs, double releaseMs,
               int autoRelease, double rate);

    // The engine's form. It always passes 0 for the threshold-offset switch, which is ignored.
    bool Setup(double thresholdDb, double ratio, double makeupDb, double attackMs, double releaseMs,
               int thresholdOffset, int autoRelease, double rate);

    // One sample pair; the gain follows the larger side-chain magnitude. Results: OutputLeft(),
    // OutputRight(), CurrentGain(). Must follow at least one successful Setup.
    inline void ProcessSample(double inLeft, double inRight, double sideLeft, double sideRight,
                              double mixPercent);

    double OutputLeft() const { return mOutLeft; }
    double OutputRight() const { return mOutRight; }
    // Linear gain without makeup; 1 means no reduction.
    double CurrentGain() const { return mGain; }
    // Ratio in force: the set ratio, or 12 plus the boost in limit mode.
    double EffectiveRatio() const { return mEffectiveRatio; }

private:
    // Scale of the level above threshold: the curve reduces this many times (1 - 1/ratio) dB per dB,
    // so it compresses past the threshold on purpose.
    static constexpr double kOverScale = 2.08136898;
    // In limit mode the ratio starts here and is raised by the boost after a sudden jump.
    static constexpr double kLimitBaseRatio = 12.0;
    static constexpr double kBoostTarget = 4.0;
    // Jump above the envelope (scaled dB) that raises the boost.
    static constexpr double kBoostJump = 5.0;
    // Automatic release: seconds of release per dB of averaged reduction.
    static constexpr double kAutoReleaseDbPerSecond = 100.0;

    // The release coefficient in force: the automatic release's is only computed when a sample
    // releases, from the average of the sample before.
    double ReleaseCoeff()
    {
        if (mReleasePending) {
            mReleasePending = false;
            mReleaseCoeff = dspmath::OnePoleFactor(mAverageReduction / kAutoReleaseDbPerSecond, mRate);
        }
        return mReleaseCoeff;
    }

    double mDecibelFactor;
    double mInverseDecibelFactor;
    double mRatio;
    double mEffectiveRatio;
    double mEnvelope;
    double mFastCoeff;
    double mSlowCoeff;
    double mAttackCoeff;
    double mReleaseCoeff;
    int mLimit;
    double mThresholdDb;
    double mThreshold;
    double mMakeupDb;
    double mMakeup;
    double mRatioBoost;
    double mGain;
    double mAverageReduction;
    int mAutoRelease;
    double mRate;
    double mOutLeft;
    double mOutRight;
    // Derived state that saves work without changing a result: scale times K; the automatic
    // release's coefficient not yet computed; the reduction the gain was last made for; the mix factors.
    double mOverFactor;
    bool mReleasePending;
    double mGainReductionDb;
    DryWetMix mMix;
};

inline void FetCompressor::ProcessSample(double inLeft, double inRight, double sideLeft, double sideRight,
                                         double mixPercent)
{
    const double x = std::max(std::fabs(sideLeft), std::fabs(sideRight));
    // At or below the threshold (or NaN) the logarithm is not above 0, so the clamp gives 0; a
    // silent side-chain would give ln 0 = -inf.
    const double over = x > mThreshold ? std::max(0.0, mOverFactor * std::log(x / mThreshold)) : 0.0;

    // The boost only ever rises: once a limit-mode compressor has seen a jump it stays harder.
    if (over - mEnvelope > kBoostJump) {
        mRatioBoost = kBoostTarget + (mRatioBoost - kBoostTarget) * mFastCoeff;
    }
    const double coeff = over > mEnvelope ? mAttackCoeff : ReleaseCoeff();
    mEnvelope = over + (mEnvelope - over) * coeff;

    mEffectiveRatio = mLimit == 1 ? kLimitBaseRatio + mRatioBoost : mRatio;
    const double reductionDb = -mEnvelope * (mEffectiveRatio - 1.0) / mEffectiveRatio;
    // An unchanged reduction (a settled or silent envelope) keeps its gain.
    if (!(reductionDb == mGainReductionDb)) {
        mGainReductionDb = reductionDb;
        mGain = std::exp(mInverseDecibelFactor * reductionDb);
    }

    if (mAutoRelease == 1) {
        const double reduction = std::fabs(reductionDb);
        mAverageReduction = reduction + (mAverageReduction - reduction) * mSlowCoeff;
        mReleasePending = true;
    }

    mMix.Apply(mixPercent, mMakeup, mGain, inLeft, inRight, mOutLeft, mOutRight);
}
