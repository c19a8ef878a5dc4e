// Look-ahead delay line: a length change never jumps, it glides and crossfades between two taps.
#include "dsp/LookaheadDelay.h"

#include <cmath>
#include <numbers>

namespace {

// The state of a freshly prepared delay: both taps at 0, all weight on tap B, length 0.
constexpr int kFirstToggle = 1;

} // namespace

LookaheadDelay::LookaheadDelay()
    : mCapacity(0), mLastValue(0.0), mBaseCrossfade(0), mTargetLength(0), mSmoothCoeff(0.0),
      mSmoothComplement(1.0), mTargetLengthValue(0.0), mState{}
{
    mState.toggle = kFirstToggle;
    mState.weightB = 1.0;
    mState.taps = kSameTaps;
}

bool LookaheadDelay::Prepare(int capacity, int baseLength)
{
    if (capacity < 1 || baseLength < 0) {
        return false;
    }
    mBuffer.assign(static_cast<size_t>(capacity), 0.0);
    mCapacity = capacity;
    mLastValue = 0.0;
    mBaseCrossfade = baseLength;
    // A base of 0 gives a coefficient of 0: the length jumps straight to the target.
    mSmoothCoeff = baseLength > 0 ? std::exp(-2.0 * std::numbers::pi / baseLength) : 0.0;
    mSmoothComplement = 1.0 - mSmoothCoeff;

    State& s = mState;
    s.writeIndex = 0;
    s.toggle = kFirstToggle;
    s.counter = 0;
    s.weightA = 0.0;
    s.weightB = 1.0;
    s.stepA = 0.0;
    s.stepB = 0.0;
    s.tapA = 0;
    s.tapB = 0;
    s.latchedLength = 0;
    s.smoothedLength = 0.0;
    s.taps = kSameTaps;
    s.glideSettled = false;
    s.stepLength = 0;
    s.step = 0.0;
    return true;
}
