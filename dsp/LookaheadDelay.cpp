// Look-ahead delay line: a length change never jumps, it glides and crossfades between two taps.
#include "dsp/LookaheadDelay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "dsp/DspMath.h"

LookaheadDelay::LookaheadDelay()
    : mCapacity(0), mWriteIndex(0), mLastValue(0.0), mCrossfadeLength(0), mBaseCrossfade(0), mToggle(1),
      mCounter(0), mWeightA(0.0), mWeightB(1.0), mStepA(0.0), mStepB(0.0), mTapA(0), mTapB(0),
      mLatchedLength(0), mTargetLength(0), mSmoothCoeff(0.0), mSmoothComplement(1.0), mSmoothedLength(0.0)
{
}

bool LookaheadDelay::Prepare(int capacity, int baseLength)
{
    if (capacity < 1 || baseLength < 0) {
        return false;
    }
    mBuffer.assign(static_cast<size_t>(capacity), 0.0);
    mCapacity = capacity;
    mWriteIndex = 0;
    mLastValue = 0.0;
    mCrossfadeLength = baseLength;
    mBaseCrossfade = baseLength;
    mToggle = 1;
    mCounter = 0;
    mWeightA = 0.0;
    mWeightB = 1.0;
    mStepA = 0.0;
    mStepB = 0.0;
    mTapA = 0;
    mTapB = 0;
    mLatchedLength = 0;
    // A base of 0 gives a coefficient of 0: the length jumps straight to the target.
    mSmoothCoeff = baseLength > 0 ? std::exp(-2.0 * std::numbers::pi / baseLength) : 0.0;
    mSmoothComplement = 1.0 - mSmoothCoeff;
    mSmoothedLength = 0.0;
    return true;
}

int LookaheadDelay::NextLength()
{
    mSmoothedLength = mSmoothCoeff * mSmoothedLength + mSmoothComplement * mTargetLength;
    const int whole = static_cast<int>(mSmoothedLength);
    // The last step of the glide snaps to the target instead of creeping towards it.
    const int length = std::abs(whole - mTargetLength) > 1 ? whole : mTargetLength;
    return length == 0 ? 1 : length;
}

double LookaheadDelay::Read(int length)
{
    mCrossfadeLength = mBaseCrossfade;
    if (mCounter == 0) {
        mToggle = 1 - mToggle;
        mLatchedLength = length;
        mCrossfadeLength = std::max(std::min(mCrossfadeLength, length), 1);
        const double step = 1.0 / mCrossfadeLength;
        if (mToggle == 1) {
            mTapB = length;
            mStepB = step;
            mStepA = -step;
        } else {
            mTapA = length;
            mStepA = step;
            mStepB = -step;
        }
    } else {
        length = mLatchedLength;
    }
    mCounter = mCounter + 1 == length ? 0 : mCounter + 1;

    const double a = (mTapA >= 0 && mTapA <= mCapacity)
                         ? mBuffer[dspmath::WrapIndex(mWriteIndex - mTapA, mCapacity)]
                         : mLastValue;
    mLastValue = a;
    const double b =
        (mTapB >= 0 && mTapB <= mCapacity) ? mBuffer[dspmath::WrapIndex(mWriteIndex - mTapB, mCapacity)] : a;
    mLastValue = b;

    const double y = a * mWeightA + b * mWeightB;
    mWeightA = std::clamp(mWeightA + mStepA, 0.0, 1.0);
    mWeightB = std::clamp(mWeightB + mStepB, 0.0, 1.0);
    return y;
}

void LookaheadDelay::Write(double value)
{
    mBuffer[mWriteIndex] = value;
    if (++mWriteIndex >= mCapacity) {
        mWriteIndex = 0;
    }
}
