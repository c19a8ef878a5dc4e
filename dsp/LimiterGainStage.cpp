// Limiter gain computer: held window peak, instant attack, per-sample release, two moving averages.
#include "dsp/LimiterGainStage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/DspMath.h"

namespace {

// Far beyond any look-ahead; keeps the capacity arithmetic inside int.
constexpr long long kMaxCapacity = 1 << 24;
constexpr double kMinReleaseMs = 0.001;
// Automatic release: peak follower falls 20 dB in 5 ms; the fast and slow averages.
constexpr double kPeakFallSeconds = 0.005;
constexpr double kFastSeconds = 0.05;
constexpr double kSlowSeconds = 0.5;
// Exponent that pulls the estimate towards the fast average when it stands above the slow one.
constexpr double kCrestExponent = 0.7;
// +0.2 dB of margin on the estimate.
constexpr double kMarginFactor = 1.023292992280754;
// Estimates at or below this (about -144 dB) count as silence.
constexpr double kSilentEstimate = 6.309e-08;
// Keeps the automatic-release shortcut clear of rounding at its boundary.
constexpr double kShortcutMargin = 1.0 - 1e-9;

// Per-sample factor that halves the reduction in `samples` samples.
double HalvingFactor(double samples)
{
    return std::exp2(-1.0 / samples);
}

} // namespace

LimiterGainStage::LimiterGainStage()
    : mCapacity(0), mInvWindow(0.0), mHold(0), mReduction(0.0), mWindowMax(0.0), mWriteIndex(0),
      mAverageIndex(0), mSum1(0.0), mSum2(0.0), mRate(0.0), mFactor(1), mOutputCeiling(1.0), mInputGain(1.0),
      mReleaseCoeff(1.0), mReleaseFactor(1.0), mCeiling(1.0), mReleaseSamples(0.0), mCeilingRatio(1.0),
      mWindowLength(0), mLookaheadLength(0), mInputGainDb(0.0), mCeilingDb(0.0), mOutputCeilingDb(0.0),
      mReleaseMs(0.0), mAutoRelease(0), mReleaseDivisor(1.0), mPeak(0.0), mPeakFallDivisor(1.0),
      mFastAverage(0.0), mFastCoeff(0.0), mSlowAverage(0.0), mSlowCoeff(0.0), mComparisonLevel(0.0),
      mMarginFactor(kMarginFactor), mSettingLevel(0.0), mSettingTimeCoeff(1.0), mGainOutput(1.0),
      mLimitingGain(1.0)
{
}

bool LimiterGainStage::CanInit(double rate, int block, int factor)
{
    const long long capacity = static_cast<long long>(block) * factor;
    return rate > 0.0 && std::isfinite(rate) && capacity >= 2 && capacity <= kMaxCapacity;
}

bool LimiterGainStage::Init(double rate, int block, int factor)
{
    if (!CanInit(rate, block, factor)) {
        return false;
    }
    mRate = rate;
    mFactor = factor;
    mCapacity = block * factor;
    mOutputCeiling = 1.0;
    mInputGain = 1.0;
    mReleaseCoeff = 1.0;
    mReleaseFactor = 1.0;
    mCeiling = 1.0;
    mCeilingRatio = 1.0;

    mWindow.assign(static_cast<size_t>(mCapacity), 0.0);
    mAverage1.assign(static_cast<size_t>(mCapacity / 2), 0.0);
    mAverage2.assign(static_cast<size_t>(mCapacity / 2), 0.0);
    // The window may never be longer than the buffers just made.
    mWindowLength = mCapacity;
    mLookaheadLength = mCapacity - 1;
    mInvWindow = 1.0 / mCapacity;

    const int crossfade = LookaheadDelay::BaseLengthFor(rate);
    mLookahead.Prepare(mCapacity, crossfade);
    mOutput.Prepare(mCapacity, crossfade);

    mTable = AutoReleaseTable();
    mPeak = 0.0;
    mFastAverage = 0.0;
    mSlowAverage = 0.0;
    mPeakFallDivisor = 1.0 / dspmath::DecadeFactor(kPeakFallSeconds, rate);
    mFastCoeff = dspmath::DecadeFactor(kFastSeconds, rate);
    mSlowCoeff = dspmath::DecadeFactor(kSlowSeconds, rate);
    mComparisonLevel = 0.0;
    mMarginFactor = kMarginFactor;

    Clear();
    return true;
}

void LimiterGainStage::SetWindowLength(int windowLength)
{
    mWindowLength = std::clamp(windowLength, 2, std::max(mCapacity, 2));
    mLookaheadLength = mWindowLength - 1;
}

void LimiterGainStage::SetLevels(double inputGainDb, double ceilingDb, double outputCeilingDb)
{
    mInputGainDb = inputGainDb;
    mCeilingDb = ceilingDb;
    mOutputCeilingDb = outputCeilingDb;
}

void LimiterGainStage::SetRelease(double releaseMs, int autoRelease, double releaseDivisor)
{
    mReleaseMs = releaseMs;
    mAutoRelease = autoRelease;
    mReleaseDivisor = releaseDivisor;
}

void LimiterGainStage::UpdateCoefficients()
{
    mLookahead.SetTargetLength(std::min(mLookaheadLength, mCapacity));
    // The output delay makes up the rest of N: 1 sample when the window fills the capacity.
    mOutput.SetTargetLength(std::min(mCapacity - mLookaheadLength, mCapacity));
    mInvWindow = 1.0 / mWindowLength;

    mInputGain = dspmath::DbToGain(mInputGainDb);
    mCeiling = dspmath::DbToGain(mCeilingDb);
    mOutputCeiling = dspmath::DbToGain(mOutputCeilingDb);
    // A silent ceiling would make this 0 / 0; the reduction then already silences the output.
    mCeilingRatio = mCeiling > 0.0 ? mOutputCeiling / mCeiling : 1.0;

    mReleaseMs = std::max(mReleaseMs, kMinReleaseMs);
    mReleaseSamples = mReleaseMs * mRate / 1000.0;
    mReleaseCoeff = HalvingFactor(mReleaseSamples);

    // The estimate never exceeds slow / ceiling, and the table rises with the level: below this
    // level the automatic release always yields to the setting.
    const double settingSeconds = mReleaseMs / 1000.0;
    const double levelDb = mTable.LevelWithin(settingSeconds * mReleaseDivisor);
    mSettingLevel = std::exp(levelDb / dspmath::kLnToDb) * kShortcutMargin * std::fabs(mCeiling);
    mSettingTimeCoeff = std::max(HalvingFactor(settingSeconds * mRate), mReleaseCoeff);
}

void LimiterGainStage::Clear()
{
    std::fill(mWindow.begin(), mWindow.end(), 0.0);
    std::fill(mAverage1.begin(), mAverage1.end(), 0.0);
    std::fill(mAverage2.begin(), mAverage2.end(), 0.0);
    mGainOutput = 1.0;
    mLimitingGain = 1.0;
    mReduction = 0.0;
    mWindowMax = 0.0;
    mHold = 0;
    mWriteIndex = 0;
    mAverageIndex = 0;
    mSum1 = 0.0;
    mSum2 = 0.0;
}

void LimiterGainStage::RescanWindow()
{
    // The largest magnitude, NaN never winning, in four independent runs that the processor can
    // overlap; then its first slot, so that the first of equal values wins.
    const double* window = mWindow.data();
    const int n = mWindowLength;
    double best[4] = {0.0, 0.0, 0.0, 0.0};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        for (int k = 0; k < 4; ++k) {
            const double v = std::fabs(window[i + k]);
            best[k] = v > best[k] ? v : best[k];
        }
    }
    for (; i < n; ++i) {
        const double v = std::fabs(window[i]);
        best[0] = v > best[0] ? v : best[0];
    }
    const double largest = std::max(std::max(best[0], best[1]), std::max(best[2], best[3]));
    int slot = 0;
    if (largest > 0.0) {
        while (std::fabs(window[slot]) != largest) {
            ++slot;
        }
    }
    mWindowMax = largest;
    // Held exactly until its slot is overwritten: the window always spans the last W + 1 values.
    mHold = dspmath::WrapIndex(slot - mWriteIndex, mWindowLength);
}

void LimiterGainStage::Process(double level)
{
    const double m = std::fabs(level);
    mReleaseFactor = AutoReleaseTime(m);

    if (m >= mWindowMax) {
        mWindowMax = m;
        mHold = mWindowLength;
    } else if (mHold > 0) {
        --mHold;
    } else {
        RescanWindow();
        if (m > mWindowMax) {
            mWindowMax = m;
            mHold = mWindowLength;
        }
    }
    mWindow[mWriteIndex] = level;
    if (++mWriteIndex >= mWindowLength) {
        mWriteIndex = 0;
    }

    const double peak = mInputGain * mWindowMax;
    mReduction *= mReleaseFactor;
    if (peak > mCeiling) {
        const double need = (peak - mCeiling) / peak;
        if (need > mReduction) {
            mReduction = need;
        }
    }

    // Two moving averages of W / 2 values each: a ramp of W - 1 samples into every reduction.
    const double old1 = mAverage1[mAverageIndex];
    mAverage1[mAverageIndex] = mReduction;
    mSum1 += mReduction - old1;
    const double a1 = mSum1 * 2.0 * mInvWindow;
    const double old2 = mAverage2[mAverageIndex];
    mAverage2[mAverageIndex] = a1;
    mSum2 += a1 - old2;
    const double a2 = mSum2 * 2.0 * mInvWindow;
    if (++mAverageIndex >= mWindowLength / 2) {
        mAverageIndex = 0;
    }

    mGainOutput = mCeilingRatio * mInputGain * (1.0 - a2);
    mLimitingGain = std::min(1.0 - a2, 1.0);
}

double LimiterGainStage::AutoReleaseTime(double magnitude)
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

    // A crest above the slow average lifts the estimate towards the fast one.
    double estimate = fast > mComparisonLevel ? std::pow(fast, std::pow(fast / slow, kCrestExponent)) : fast;
    estimate = std::fabs(std::min(estimate * mMarginFactor, slow) / mCeiling);

    double seconds = 0.0;
    if (estimate > kSilentEstimate) {
        seconds = mTable.Seconds(dspmath::kLnToDb * std::log(estimate));
    } else {
        seconds = mTable.Seconds(-1.0);
    }
    const double time = std::max(seconds / mReleaseDivisor, mReleaseMs / 1000.0);
    return std::max(HalvingFactor(time * mRate), mReleaseCoeff);
}
