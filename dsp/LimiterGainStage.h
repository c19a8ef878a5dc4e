// Look-ahead gain computer of one limiter channel, with that channel's look-ahead and output delays.
#pragma once

#include <vector>

#include "dsp/AutoReleaseTable.h"
#include "dsp/LookaheadDelay.h"

class LimiterGainStage {
public:
    LimiterGainStage();

    // Allocates the buffers for capacity N = block * factor, prepares both delays (crossfade base
    // int(0.2 * rate)) and clears the computer. The window length starts at N. Returns false,
    // changing nothing, when the rate is not positive and finite or N is below 2.
    bool Init(double rate, int block, int factor);
    // Whether Init accepts these values.
    static bool CanInit(double rate, int block, int factor);

    // Writes the settings that UpdateCoefficients turns into linear values. The window length is
    // kept within 2..N so that no index can pass the buffers of the last Init.
    void SetWindowLength(int windowLength);
    void SetLevels(double inputGainDb, double ceilingDb, double outputCeilingDb);
    void SetRelease(double releaseMs, int autoRelease, double releaseDivisor);
    void UpdateCoefficients();

    // Window, averages, reduction, maximum and countdown to 0, gain output to 1. Delays untouched.
    void Clear();

    // One detector value per sample (after a successful Init); then GainOutput() and
    // LimitingGain() hold this sample's gains.
    void Process(double level);

    // Release factor for this sample from the detector magnitude (without the input gain); the
    // factor of the release setting whenever that releases more slowly.
    double AutoReleaseTime(double magnitude);

    // The delays the limiter passes this channel's audio through.
    double PassLookahead(double value) { return mLookahead.Process(value); }
    double PassOutput(double value) { return mOutput.Process(value); }
    // Both at once through this stage's delay and `twin`'s, which must have been initialised,
    // updated and passed together with this stage's (see LookaheadDelay::ProcessPair).
    double PassLookaheadPair(LimiterGainStage& twin, double value, double twinValue, double& twinOut)
    {
        return mLookahead.ProcessPair(twin.mLookahead, value, twinValue, twinOut);
    }
    double PassOutputPair(LimiterGainStage& twin, double value, double twinValue, double& twinOut)
    {
        return mOutput.ProcessPair(twin.mOutput, value, twinValue, twinOut);
    }

    // Input gain times limiting gain: the factor for the delayed signal.
    double GainOutput() const { return mGainOutput; }
    // 1 minus the smoothed reduction, never above 1.
    double LimitingGain() const { return mLimitingGain; }
    int Capacity() const { return mCapacity; }
    int WindowLength() const { return mWindowLength; }
    // Only for tests: the held window maximum and the raw reduction.
    double WindowMaximum() const { return mWindowMax; }
    double RawReduction() const { return mReduction; }
    double ReleaseCoefficient() const { return mReleaseCoeff; }
    const LookaheadDelay& LookaheadLine() const { return mLookahead; }
    const LookaheadDelay& OutputLine() const { return mOutput; }

private:
    void RescanWindow();

    std::vector<double> mWindow;
    std::vector<double> mAverage1;
    std::vector<double> mAverage2;
    int mCapacity;
    double mInvWindow;
    int mHold;
    double mReduction;
    double mWindowMax;
    int mWriteIndex;
    int mAverageIndex;
    double mSum1;
    double mSum2;
    double mRate;
    int mFactor;
    double mOutputCeiling;
    double mInputGain;
    double mReleaseCoeff;
    double mReleaseFactor;
    double mCeiling;
    double mReleaseSamples;
    // Output ceiling / ceiling; 1 when they are equal, as the limiter sets them.
    double mCeilingRatio;
    int mWindowLength;
    int mLookaheadLength;
    double mInputGainDb;
    double mCeilingDb;
    double mOutputCeilingDb;
    double mReleaseMs;
    int mAutoRelease;
    double mReleaseDivisor;
    AutoReleaseTable mTable;
    double mPeak;
    double mPeakFallDivisor;
    double mFastAverage;
    double mFastCoeff;
    double mSlowAverage;
    double mSlowCoeff;
    double mComparisonLevel;
    double mMarginFactor;
    // Shortcut of the automatic release: while the slow average stays below this level the
    // estimate cannot ask for a slower release than the setting, whose factor is then the answer.
    double mSettingLevel;
    double mSettingTimeCoeff;
    double mGainOutput;
    double mLimitingGain;
    LookaheadDelay mLookahead;
    LookaheadDelay mOutput;
};
