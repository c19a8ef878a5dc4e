// Stereo-linked gain computer of the VCA and OPTO compressors: linear-ratio curve, constant-rate ballistics.
#pragma once

#include <vector>

class VcaCompressor {
public:
    VcaCompressor();

    // Sets the compressor up at `rate` (the processing rate). Keeps the current gain and the
    // detector window contents unless stated: a threshold of -0.1 dB or higher restores the gain to
    // 1, and a new window length clears the window. The detector buffer (one second at the rate of
    // the first set-up) is allocated here on the first call only; later windows are capped to it.
    // Returns false, changing nothing, when `rate` is not a positive finite number or any setting
    // is NaN.
    bool Setup(double thresholdDb, double ratio, double attackMs, double releaseMs, int autoRelease,
               double windowMs, double makeupDb, double rate);

    // The engine's form. It always passes a hold of 0 ms, detector 0 (the side-chain pair) and
    // automatic makeup 0; those arguments select nothing else and are ignored.
    bool Setup(double thresholdDb, double ratio, double attackMs, double holdMs, double releaseMs,
               int autoRelease, double windowMs, int detector, int autoMakeup, double makeupDb, double rate);

    // One sample pair; the gain follows the larger side-chain magnitude. Results: OutputLeft(),
    // OutputRight(), CurrentGain(). Must follow at least one successful Setup.
    void ProcessSample(double inLeft, double inRight, double sideLeft, double sideRight, double mixPercent);

    double OutputLeft() const { return mOutLeft; }
    double OutputRight() const { return mOutRight; }
    // Linear gain without makeup; 1 means no reduction.
    double CurrentGain() const { return mGain; }
    // Mean-square window in samples.
    int WindowLength() const { return mWindowLength; }

private:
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
};
