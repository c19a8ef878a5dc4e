// Look-ahead gain computer of one limiter channel, with that channel's look-ahead and output delays.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/AutoReleaseTable.h"
#include "dsp/LookaheadDelay.h"

class LimiterGainStage {
public:
    LimiterGainStage();

    // Allocates the buffers for capacity N = block * factor, prepares both delays (crossfade base
    // int(0.2 * rate)) and clears the computer. The window length starts at N. `alignment` is the
    // delay the owner adds between the look-ahead delay and the multiplication by GainOutput(): the
    // window holds each level until the last gain whose averages include its reduction has been
    // applied to that level's own audio. Returns false, changing nothing, when the rate is not
    // positive and finite, N is below 2 or the alignment is negative or beyond any look-ahead.
    bool Init(double rate, int block, int factor, int alignment = 0);
    // Whether Init accepts these values.
    static bool CanInit(double rate, int block, int factor, int alignment = 0);

    // Writes the settings that UpdateCoefficients turns into linear values. The window length is
    // kept within 2..N so that no index can pass the buffers of the last Init.
    void SetWindowLength(int windowLength);
    void SetLevels(double inputGainDb, double ceilingDb, double outputCeilingDb);
    void SetRelease(double releaseMs, int autoRelease, double releaseDivisor);
    void UpdateCoefficients();

    // The ceiling in use (linear), as of the last UpdateCoefficients.
    double Ceiling() const { return mCeiling; }
    // The factor for every gain already planned or applied for the audio in the look-ahead and
    // output delays after the ceiling fell from `previousCeiling` to the current one: it brings
    // that audio, which peaks at the window maximum and was to leave at most at the previous
    // ceiling, under the current ceiling. 1 when that audio needs nothing.
    double PendingScale(double previousCeiling) const;
    // Scales every gain 1 - r that the reduction and its moving averages still hold by `scale`
    // (from PendingScale): the averages are linear, so every gain they will yield scales alike.
    void DeepenPendingReduction(double scale);
    // Scales the audio waiting in the output delay, whose gain was applied before it entered.
    void ScaleOutputLine(double scale) { mOutput.Scale(scale); }

    // Window, averages, reduction, maximum and countdown to 0, gain output to 1. Delays untouched.
    void Clear();
    // Clear, and both delays zeroed at their target lengths (LookaheadDelay::RestartAtTarget).
    void Restart()
    {
        Clear();
        mLookahead.RestartAtTarget();
        mOutput.RestartAtTarget();
    }

    // One detector value per sample (after a successful Init); then GainOutput() and
    // LimitingGain() hold this sample's gains.
    inline void Process(double level);

    // Release factor for this sample from the detector magnitude (without the input gain); the
    // factor of the release setting whenever that releases more slowly.
    inline double AutoReleaseTime(double magnitude);

    // The delays the limiter passes this channel's audio through, both at once through this stage's
    // and `twin`'s, which must have been initialised, updated and passed together with this stage's
    // (see LookaheadDelay::ProcessPair).
    double PassLookaheadPair(LimiterGainStage& twin, double value, double twinValue, double& twinOut)
    {
        return mLookahead.ProcessPair(twin.mLookahead, value, twinValue, twinOut);
    }
    double PassOutputPair(LimiterGainStage& twin, double value, double twinValue, double& twinOut)
    {
        return mOutput.ProcessPair(twin.mOutput, value, twinValue, twinOut);
    }

    // The input gain, which the caller applies to the audio before the look-ahead delay.
    double InputGain() const { return mInputGain; }
    // Limiting gain times the output-ceiling ratio: the factor for the delayed signal.
    double GainOutput() const { return mGainOutput; }
    // 1 minus the smoothed reduction, never above 1.
    double LimitingGain() const { return mLimitingGain; }
    int Capacity() const { return mCapacity; }
    int WindowLength() const { return mWindowLength; }
    // Only for tests: how long the window holds a level after its arrival (W samples, or the
    // look-ahead plus the alignment where the averages of the gains for that level's audio reach
    // further), the held window maximum (of the levels with the input gain, over the last
    // HoldSpan() + 1) and the raw reduction.
    int HoldSpan() const { return mSpan; }
    double WindowMaximum() const { return mWindowMax; }
    double RawReduction() const { return mReduction; }
    // Only for tests: the countdown of the held maximum, and a switch that makes every rescan scan
    // all W slots instead of combining the block maxima; both give the same maximum, slot and
    // countdown.
    int HoldCountdown() const { return mHold; }
    void SetFullRescan(bool full) { mFullRescan = full; }
    double ReleaseCoefficient() const { return mReleaseCoeff; }
    const LookaheadDelay& LookaheadLine() const { return mLookahead; }
    const LookaheadDelay& OutputLine() const { return mOutput; }

private:
    // The expired maximum's successor: the largest magnitude of the window slots, the first slot
    // holding it and the countdown until that slot is written again.
    void RescanWindow();
    // The same by scanning all slots (used until the blocks are known after a length change).
    void ScanWholeWindow();
    // Maxima of the slots from `from` to the last, each with its first slot, from the last one back.
    void BuildTailMaxima(int from);
    // The automatic release above its shortcut level: the estimate, its table time, the factor.
    double EstimatedReleaseFactor(double fast, double slow) const;

    // The levels of the last HoldSpan() samples, one slot each.
    std::vector<double> mWindow;
    // Window maximum in blocks: the write index splits the window slots into the head 0 .. index - 1,
    // written since the index last wrapped to 0, and the tail index .. span - 1, not written since. The
    // head maximum (its first slot) is kept per write; the tail maxima are built backwards once per
    // wrap, at the first rescan that needs them, for every slot from that rescan's index on.
    std::vector<double> mTailMax;
    std::vector<int> mTailSlot;
    int mTailFrom;
    double mHeadMax;
    int mHeadSlot;
    // False from a window-length change until the write index next wraps: the slots then hold no
    // such blocks, and a rescan scans them all.
    bool mBlocksValid;
    bool mFullRescan;
    std::vector<double> mAverage1;
    std::vector<double> mAverage2;
    int mCapacity;
    int mHold;
    double mReduction;
    double mWindowMax;
    int mWriteIndex;
    int mAverageIndex;
    double mSum1;
    double mSum2;
    double mRate;
    double mInputGain;
    double mReleaseCoeff;
    double mReleaseFactor;
    double mCeiling;
    // Output ceiling / ceiling, 2 / W and W / 2: the per-sample factors and bound.
    double mGainFactor;
    double mTwiceInvWindow;
    int mHalfWindow;
    // The attack's need for the window maximum it was computed for (-1: no reduction needed).
    double mNeedMax;
    double mNeed;
    int mWindowLength;
    int mLookaheadLength;
    int mAlignment;
    // The window slots in use, HoldSpan().
    int mSpan;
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
    // Shortcut of the automatic release: while the slow average stays below this level the
    // estimate cannot ask for a slower release than the setting, whose factor is then the answer.
    double mSettingLevel;
    double mSettingTimeCoeff;
    double mGainOutput;
    double mLimitingGain;
    LookaheadDelay mLookahead;
    LookaheadDelay mOutput;
};

inline double LimiterGainStage::AutoReleaseTime(double magnitude)
{
    if (mAutoRelease != 1) {
        return mReleaseCoeff;
    }
    if (magnitude > mPeak) {
        mPeak = magnitude;
    } else {
        mPeak = mPeak / mPeakFallDivisor;
    }
    mFastAverage = mPeak + (mFastAverage - mPeak) * mFastCoeff;
    mSlowAverage = mPeak + (mSlowAverage - mPeak) * mSlowCoeff;
    const double fast = std::numbers::sqrt2 * mFastAverage;
    const double slow = std::numbers::sqrt2 * mSlowAverage;
    if (slow < mSettingLevel) {
        return mSettingTimeCoeff;
    }
    return EstimatedReleaseFactor(fast, slow);
}

inline void LimiterGainStage::Process(double level)
{
    const double raw = std::fabs(level);
    mReleaseFactor = AutoReleaseTime(raw);
    // The window holds each level with the input gain it enters the look-ahead with, so a gain
    // change reaches the reduction exactly when it reaches the delayed audio.
    const double m = mInputGain * raw;

    if (m >= mWindowMax) {
        mWindowMax = m;
        mHold = mSpan;
    } else if (mHold > 0) {
        --mHold;
    } else {
        RescanWindow();
        if (m > mWindowMax) {
            mWindowMax = m;
            mHold = mSpan;
        }
    }
    const int slot = mWriteIndex;
    mWindow[static_cast<size_t>(slot)] = m;
    // The head block's maximum; NaN never wins, as in a scan.
    if (m > mHeadMax) {
        mHeadMax = m;
        mHeadSlot = slot;
    }
    if (++mWriteIndex >= mSpan) {
        mWriteIndex = 0;
        mHeadMax = 0.0;
        mHeadSlot = 0;
        mTailFrom = INT_MAX;
        mBlocksValid = true;
    }

    // The reduction that holds the window maximum at the ceiling changes only with the maximum.
    if (mWindowMax != mNeedMax) {
        mNeedMax = mWindowMax;
        const double peak = mWindowMax;
        mNeed = peak > mCeiling ? (peak - mCeiling) / peak : -1.0;
    }
    mReduction *= mReleaseFactor;
    if (mNeed > mReduction) {
        mReduction = mNeed;
    }

    // Two moving averages of W / 2 values each: a ramp of W - 1 samples into every reduction.
    const size_t index = static_cast<size_t>(mAverageIndex);
    const double old1 = mAverage1[index];
    mAverage1[index] = mReduction;
    mSum1 += mReduction - old1;
    const double a1 = mSum1 * mTwiceInvWindow;
    const double old2 = mAverage2[index];
    mAverage2[index] = a1;
    mSum2 += a1 - old2;
    const double a2 = mSum2 * mTwiceInvWindow;
    if (++mAverageIndex >= mHalfWindow) {
        mAverageIndex = 0;
    }

    mGainOutput = mGainFactor * (1.0 - a2);
    mLimitingGain = std::min(1.0 - a2, 1.0);
}
