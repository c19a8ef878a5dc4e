// Limiter gain computer: held window peak, instant attack, per-sample release, two moving averages.
#include "dsp/LimiterGainStage.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

// The window slots for a look-ahead of `lookahead` samples: a level is held for the W = lookahead + 1
// samples of the window, or until its audio, delayed by the look-ahead and the alignment, has been
// multiplied, whichever is later; the gain for that audio averages the reductions up to then.
int SpanFor(int lookahead, int alignment)
{
    return lookahead + std::max(alignment, 1);
}

// Per-sample factor that halves the reduction in `samples` samples.
double HalvingFactor(double samples)
{
    return std::exp2(-1.0 / samples);
}

} // namespace

LimiterGainStage::LimiterGainStage()
    : mCapacity(0), mHold(0), mReduction(0.0), mWindowMax(0.0), mWriteIndex(0), mAverageIndex(0), mSum1(0.0),
      mSum2(0.0), mRate(0.0), mInputGain(1.0), mReleaseCoeff(1.0), mReleaseFactor(1.0), mCeiling(1.0),
      mWindowLength(0), mLookaheadLength(0), mAlignment(0), mSpan(0), mInputGainDb(0.0), mCeilingDb(0.0),
      mOutputCeilingDb(0.0), mReleaseMs(0.0), mAutoRelease(0), mReleaseDivisor(1.0), mPeak(0.0),
      mPeakFallDivisor(1.0), mFastAverage(0.0), mFastCoeff(0.0), mSlowAverage(0.0), mSlowCoeff(0.0),
      mSettingLevel(0.0), mSettingTimeCoeff(1.0), mGainOutput(1.0), mLimitingGain(1.0)
{
    mTailFrom = INT_MAX;
    mHeadMax = 0.0;
    mHeadSlot = 0;
    mBlocksValid = true;
    mFullRescan = false;
    mGainFactor = 1.0;
    mTwiceInvWindow = 0.0;
    mHalfWindow = 0;
    mNeedMax = std::numeric_limits<double>::quiet_NaN();
    mNeed = -1.0;
}

bool LimiterGainStage::CanInit(double rate, int block, int factor, int alignment)
{
    const long long capacity = static_cast<long long>(block) * factor;
    return rate > 0.0 && std::isfinite(rate) && capacity >= 2 && capacity <= kMaxCapacity && alignment >= 0 &&
           alignment <= kMaxCapacity;
}

bool LimiterGainStage::Init(double rate, int block, int factor, int alignment)
{
    if (!CanInit(rate, block, factor, alignment)) {
        return false;
    }
    mRate = rate;
    mCapacity = block * factor;
    mAlignment = alignment;
    mInputGain = 1.0;
    mReleaseCoeff = 1.0;
    mReleaseFactor = 1.0;
    mCeiling = 1.0;
    mGainFactor = 1.0;

    // The window may never be longer than the buffers just made.
    mWindowLength = mCapacity;
    mLookaheadLength = mCapacity - 1;
    mSpan = SpanFor(mLookaheadLength, mAlignment);
    mWindow.assign(static_cast<size_t>(mSpan), 0.0);
    mTailMax.assign(static_cast<size_t>(mSpan), 0.0);
    mTailSlot.assign(static_cast<size_t>(mSpan), 0);
    mAverage1.assign(static_cast<size_t>(mCapacity / 2), 0.0);
    mAverage2.assign(static_cast<size_t>(mCapacity / 2), 0.0);
    mTwiceInvWindow = 2.0 * (1.0 / mCapacity);
    mHalfWindow = mWindowLength / 2;

    const int crossfade = LookaheadDelay::BaseLengthFor(rate);
    mLookahead.Prepare(mCapacity, crossfade);
    mOutput.Prepare(mCapacity, crossfade);

    mPeak = 0.0;
    mFastAverage = 0.0;
    mSlowAverage = 0.0;
    mPeakFallDivisor = 1.0 / dspmath::DecadeFactor(kPeakFallSeconds, rate);
    mFastCoeff = dspmath::DecadeFactor(kFastSeconds, rate);
    mSlowCoeff = dspmath::DecadeFactor(kSlowSeconds, rate);

    Clear();
    return true;
}

void LimiterGainStage::SetWindowLength(int windowLength)
{
    const int length = std::clamp(windowLength, 2, std::max(mCapacity, 2));
    if (length != mWindowLength) {
        // The slots no longer split into the blocks of the new length: scan them whole until the
        // write index wraps.
        mBlocksValid = false;
        mTailFrom = INT_MAX;
    }
    mWindowLength = length;
    mLookaheadLength = mWindowLength - 1;
    mSpan = SpanFor(mLookaheadLength, mAlignment);
    mHalfWindow = mWindowLength / 2;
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
    // (s * 2) * (1 / W) and s * (2 / W) round the same exact product: doubling is exact.
    mTwiceInvWindow = 2.0 * (1.0 / mWindowLength);

    mInputGain = dspmath::DbToGain(mInputGainDb);
    mCeiling = dspmath::DbToGain(mCeilingDb);
    const double outputCeiling = dspmath::DbToGain(mOutputCeilingDb);
    // A silent ceiling would make this 0 / 0; the reduction then already silences the output.
    const double ceilingRatio = mCeiling > 0.0 ? outputCeiling / mCeiling : 1.0;
    mGainFactor = ceilingRatio;
    mNeedMax = std::numeric_limits<double>::quiet_NaN();

    mReleaseMs = std::max(mReleaseMs, kMinReleaseMs);
    mReleaseCoeff = HalvingFactor(mReleaseMs * mRate / 1000.0);

    // The estimate never exceeds slow / ceiling, and the table rises with the level: below this
    // level the automatic release always yields to the setting.
    const double settingSeconds = mReleaseMs / 1000.0;
    const double levelDb = mTable.LevelWithin(settingSeconds * mReleaseDivisor);
    mSettingLevel = std::exp(levelDb / dspmath::kLnToDb) * kShortcutMargin * std::fabs(mCeiling);
    mSettingTimeCoeff = std::max(HalvingFactor(settingSeconds * mRate), mReleaseCoeff);
}

double LimiterGainStage::PendingScale(double previousCeiling) const
{
    const double pending = std::min(mWindowMax, previousCeiling);
    return pending > mCeiling ? mCeiling / pending : 1.0;
}

void LimiterGainStage::DeepenPendingReduction(double scale)
{
    const auto deepen = [scale](double& reduction) { reduction = 1.0 - (1.0 - reduction) * scale; };
    deepen(mReduction);
    // The running sums start again from the scaled values.
    mSum1 = 0.0;
    mSum2 = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(mHalfWindow); ++i) {
        deepen(mAverage1[i]);
        deepen(mAverage2[i]);
        mSum1 += mAverage1[i];
        mSum2 += mAverage2[i];
    }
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
    mTailFrom = INT_MAX;
    mHeadMax = 0.0;
    mHeadSlot = 0;
    mBlocksValid = true;
    mNeedMax = std::numeric_limits<double>::quiet_NaN();
}

void LimiterGainStage::ScanWholeWindow()
{
    // The largest magnitude, NaN never winning, in four independent runs that the processor can
    // overlap; then its first slot, so that the first of equal values wins.
    const double* window = mWindow.data();
    const int n = mSpan;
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
    // Held exactly until its slot is overwritten: the window always spans the last span + 1 values.
    mHold = dspmath::WrapIndex(slot - mWriteIndex, mSpan);
}

void LimiterGainStage::BuildTailMaxima(int from)
{
    const double* window = mWindow.data();
    double best = 0.0;
    int bestSlot = mSpan - 1;
    // Backwards with >=: of equal values the first slot wins; NaN never does.
    for (int i = mSpan - 1; i >= from; --i) {
        const double v = std::fabs(window[i]);
        if (v >= best) {
            best = v;
            bestSlot = i;
        }
        mTailMax[static_cast<size_t>(i)] = best;
        mTailSlot[static_cast<size_t>(i)] = bestSlot;
    }
    mTailFrom = from;
}

void LimiterGainStage::RescanWindow()
{
    const int index = mWriteIndex;
    if (mFullRescan || !mBlocksValid || index >= mSpan) {
        ScanWholeWindow();
        return;
    }
    // The head slots 0 .. index - 1 come before the tail slots index .. W - 1, so the first slot
    // holding the largest magnitude is the head's when the head holds it, else the tail's.
    if (index < mTailFrom) {
        BuildTailMaxima(index);
    }
    const double tail = mTailMax[static_cast<size_t>(index)];
    const double largest = std::max(mHeadMax, tail);
    int slot = 0;
    if (largest > 0.0) {
        slot = mHeadMax == largest ? mHeadSlot : mTailSlot[static_cast<size_t>(index)];
    }
    mWindowMax = largest;
    mHold = dspmath::WrapIndex(slot - index, mSpan);
}

double LimiterGainStage::EstimatedReleaseFactor(double fast, double slow) const
{
    // A crest above the slow average lifts the estimate towards the fast one. A silent fast average
    // stays 0: the power would make it 0^0 = 1.
    double estimate = fast > 0.0 ? std::pow(fast, std::pow(fast / slow, kCrestExponent)) : fast;
    estimate = std::fabs(std::min(estimate * kMarginFactor, slow) / mCeiling);

    double seconds = 0.0;
    if (estimate > kSilentEstimate) {
        seconds = mTable.Seconds(dspmath::kLnToDb * std::log(estimate));
    } else {
        seconds = mTable.Seconds(-1.0);
    }
    const double time = std::max(seconds / mReleaseDivisor, mReleaseMs / 1000.0);
    return std::max(HalvingFactor(time * mRate), mReleaseCoeff);
}
