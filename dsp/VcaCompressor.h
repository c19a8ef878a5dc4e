// Stereo-linked gain computer of the VCA and OPTO compressors: linear-ratio curve, constant-rate ballistics.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/DryWetMix.h"

class VcaCompressor {
public:
    VcaCompressor();

    // Sets the compressor up at `rate` (the processing rate). Keeps the current gain and the
    // detector window contents unless stated: a threshold of -0.1 dB or higher restores the gain to
    // 1, and a new window length clears the window. The detector buffer (one second at the rate of
    // the first set-up) is allocated here on the first call only; later windows are capped to it.
    // Returns false, changing nothing, when `rate` is not a positive finite number or any setting
    // is NaN.
    // Forgets the signal: gain, detector window, averages and outputs as after construction; the
    // settings stay. Allocates nothing.
    void Reset();
    bool Setup(double thresholdDb, double ratio, double attackMs, double releaseMs, int autoRelease,
               double windowMs, double makeupDb, double rate);

    // The engine's form. It always passes a hold of 0 ms, detector 0 (the side-chain pair) and
    // automatic makeup 0; those arguments select nothing else and are ignored.
    bool Setup(double thresholdDb, double ratio, double attackMs, double holdMs, double releaseMs,
               int autoRelease, double windowMs, int detector, int autoMakeup, double makeupDb, double rate);

    // One sample pair; the gain follows the larger side-chain magnitude. Results: OutputLeft(),
    // OutputRight(), CurrentGain(). Must follow at least one successful Setup.
    inline void ProcessSample(double inLeft, double inRight, double sideLeft, double sideRight,
                              double mixPercent);

    double OutputLeft() const { return mOutLeft; }
    double OutputRight() const { return mOutRight; }
    // Linear gain without makeup; 1 means no reduction.
    double CurrentGain() const { return mGain; }
    // Mean-square window in samples.
    int WindowLength() const { return mWindowLength; }

private:
    // Smallest reduction (dB) the automatic release averages, and dB per second of release time.
    static constexpr double kMinAutoReductionDb = 0.1;
    static constexpr double kAutoReleaseDbPerSecond = 100.0;
    // Fastest automatic release step per sample.
    static constexpr double kMaxAutoReleaseFactor = std::numbers::e;
    static constexpr double kOntoTargetMargin = 1.0 + 1e-9;

    // Whether the automatic release's step, not yet computed, surely takes the gain onto (or past) the
    // target, so that the step is the target whatever its last bits. Its factor exp(1 / s) is at
    // least 1 + 1 / s; g (s + 1) >= t s with a margin far above the rounding of exp, of this test
    // and of g times the factor means g exp(1 / s) rounds to at least t.
    bool ReleasesOntoTarget() const
    {
        return mReleasePending && mReleaseSamples > 1.0 &&
               mGain * (mReleaseSamples + 1.0) >= mTargetGain * mReleaseSamples * kOntoTargetMargin;
    }

    // The release factor in force: the automatic release's is only computed when a sample releases.
    double ReleaseFactor()
    {
        if (mReleasePending) {
            mReleasePending = false;
            mReleaseFactor = mReleaseSamples > 1.0 ? std::exp(1.0 / mReleaseSamples) : kMaxAutoReleaseFactor;
        }
        return mReleaseFactor;
    }

    double mDecibelFactor;
    double mGain;
    double mTargetGain;
    double mLevelDivisor;
    double mRatio;
    double mInverseRatio;
    double mThreshold;
    double mThresholdDb;
    double mAttackFactor;
    double mInverseAttackFactor;
    double mReleaseFactor;
    double mOutputGain;
    std::vector<double> mSquares;
    int mCapacity;
    double mSquareSum;
    int mWriteIndex;
    int mWindowLength;
    double mInverseWindowLength;
    int mAutoRelease;
    double mRate;
    double mAverageReductionDb;
    double mAverageCoeff;
    double mOutLeft;
    double mOutRight;
    // Derived per sample state that saves work without changing a result: the automatic release's
    // samples per e, not yet turned into a factor; the gain whose reduction in dB was last taken,
    // and that reduction; the mix factors.
    double mReleaseSamples;
    bool mReleasePending;
    double mReductionGain;
    double mReductionDb;
    DryWetMix mMix;
};

inline void VcaCompressor::ProcessSample(double inLeft, double inRight, double sideLeft, double sideRight,
                                         double mixPercent)
{
    const double x = std::max(std::fabs(sideLeft), std::fabs(sideRight));
    // A NaN or infinite side-chain sample counts as silence: once in the running sum it would
    // keep the detector NaN for good.
    double square = x * x;
    if (!std::isfinite(square)) {
        square = 0.0;
    }
    double level = 0.0;
    if (mWindowLength == 1) {
        // One slot always holds the sum itself: max(sum - slot, 0) + square is the square, and the
        // slot is never read while the length stays 1 (a new length clears it).
        mSquareSum = square;
        level = std::sqrt(square);
    } else {
        // Clamped at 0 so that rounding in the running sum never yields a negative mean square.
        mSquareSum = std::max(mSquareSum - mSquares[static_cast<size_t>(mWriteIndex)], 0.0) + square;
        mSquares[static_cast<size_t>(mWriteIndex)] = square;
        if (++mWriteIndex >= mWindowLength) {
            mWriteIndex = 0;
        }
        level = std::sqrt(mSquareSum * mInverseWindowLength);
    }

    if (level > mThreshold) {
        mTargetGain = (mThreshold + (level - mThreshold) * mInverseRatio) / level;
    } else {
        mTargetGain = 1.0;
    }

    if (mGain > mTargetGain) {
        // An instant attack has an inverse factor of 0: the gain lands on the target.
        mGain = std::max(mGain * mInverseAttackFactor, mTargetGain);
    } else if (mGain != mTargetGain) {
        mGain = ReleasesOntoTarget() ? mTargetGain : std::min(mGain * ReleaseFactor(), mTargetGain);
    }
    // A gain on its target stays there: every release factor is at least 1.

    if (mAutoRelease == 1) {
        // Release time in seconds = averaged reduction in dB / 100; serves from the next sample.
        if (mGain != mReductionGain) {
            mReductionGain = mGain;
            mReductionDb = std::max(std::fabs(mDecibelFactor * std::log(mGain)), kMinAutoReductionDb);
        }
        mAverageReductionDb = mReductionDb + (mAverageReductionDb - mReductionDb) * mAverageCoeff;
        mReleaseSamples = mAverageReductionDb / kAutoReleaseDbPerSecond * mRate;
        mReleasePending = true;
    }

    mMix.Apply(mixPercent, mOutputGain, mGain, inLeft, inRight, mOutLeft, mOutRight);
}
