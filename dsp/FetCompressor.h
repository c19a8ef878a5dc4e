// Stereo-linked gain computer of the FET compressor: log-domain envelope with over-compression.
#pragma once

class FetCompressor {
public:
    FetCompressor();

    // Sets the compressor up at `rate` (the processing rate). Envelope, limit-mode boost, gain and
    // the automatic-release average carry over. A ratio below 1 acts as 1, above 50 as 50; 50 is
    // limit mode. Returns false, changing nothing, when `rate` is not a positive finite number or
    // any setting is NaN.
    bool Setup(double thresholdDb, double ratio, double makeupDb, double attackMs, double releaseMs,
               int autoRelease, double rate);

    // The engine's form. It always passes 0 for the threshold-offset switch, which is ignored.
    bool Setup(double thresholdDb, double ratio, double makeupDb, double attackMs, double releaseMs,
               int thresholdOffset, int autoRelease, double rate);

    // One sample pair; the gain follows the larger side-chain magnitude. Results: OutputLeft(),
    // OutputRight(), CurrentGain(). Must follow at least one successful Setup.
    void ProcessSample(double inLeft, double inRight, double sideLeft, double sideRight, double mixPercent);

    double OutputLeft() const { return mOutLeft; }
    double OutputRight() const { return mOutRight; }
    // Linear gain without makeup; 1 means no reduction.
    double CurrentGain() const { return mGain; }
    // Ratio in force: the set ratio, or 12 plus the boost in limit mode.
    double EffectiveRatio() const { return mEffectiveRatio; }

private:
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
};
