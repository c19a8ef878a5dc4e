// Integer ring delay whose length glides to a target and whose read taps change by crossfade.
#pragma once

#include <algorithm>
#include <vector>

class LookaheadDelay {
public:
    LookaheadDelay();

    // Allocates `capacity` zeroed slots and restarts the glide from length 0. `baseLength` is the
    // longest crossfade and sets the glide speed (the engine uses int(0.2 * rate)). Returns false,
    // changing nothing, when `capacity` is below 1 or `baseLength` is negative.
    bool Prepare(int capacity, int baseLength);

    // The crossfade base the limiter uses at a processing rate: 0.2 s.
    static int BaseLengthFor(double rate) { return static_cast<int>(0.2 * rate); }

    // The length the delay glides to; lengths outside 1..capacity are read through the fallbacks
    // of Read (0 reads as 1, a tap beyond the capacity repeats the last value read).
    void SetTargetLength(int length)
    {
        if (length != mTargetLength) {
            mState.glideSettled = false;
        }
        mTargetLength = length;
        mTargetLengthValue = length;
    }
    int TargetLength() const { return mTargetLength; }

    // Zeroes the held samples and puts the delay at its target length at once, as if it had
    // glided there long ago: for a line that restarts while audio runs, whose first output must
    // already lie the full length behind its input. Allocates nothing.
    void RestartAtTarget()
    {
        std::fill(mBuffer.begin(), mBuffer.end(), 0.0);
        mLastValue = 0.0;
        State& s = mState;
        s.smoothedLength = mTargetLengthValue;
        s.glideSettled = true;
        const int length = GlidedLength();
        s.latchedLength = length;
        s.tapA = s.tapB = length;
        s.taps = InRange(length) ? kSameTaps : kTapOutside;
        s.stepLength = std::max(std::min(mBaseCrossfade, length), 1);
        s.step = 1.0 / s.stepLength;
        // The next period only turns the crossfade's direction between two equal taps.
        s.toggle = 0;
        s.weightA = 0.0;
        s.weightB = 1.0;
        s.stepA = s.stepB = 0.0;
        s.counter = 0;
    }
    int Capacity() const { return mCapacity; }
    // Multiplies every held sample by `factor`: for audio whose gain was applied before it entered
    // and has to change while it waits.
    void Scale(double factor)
    {
        for (double& v : mBuffer) {
            v *= factor;
        }
        mLastValue *= factor;
    }

    // One passage (after a successful Prepare): glide, read, then write `value`. Returns the value written
    // the current length earlier once the crossfade has settled.
    double Process(double value)
    {
        Advance();
        double a;
        double b;
        ReadTaps(mBuffer.data(), mLastValue, a, b);
        const double y = a * mState.weightA + b * mState.weightB;
        StepWeights();
        Write(value);
        return y;
    }

    // One passage each through this delay and `twin`, which must be in the same state of glide,
    // period, taps and weights: prepared with the same capacity and base, given the same targets and
    // passed together ever since, as the limiter's left and right lines are. That state is computed
    // once and `twin` takes it over; the result equals two separate passages. Returns this delay's
    // output; `twinOut` receives the twin's.
    double ProcessPair(LookaheadDelay& twin, double value, double twinValue, double& twinOut)
    {
        const Change change = Advance();
        double a;
        double b;
        double twinA;
        double twinB;
        ReadTaps(mBuffer.data(), mLastValue, a, b);
        ReadTaps(twin.mBuffer.data(), twin.mLastValue, twinA, twinB);
        const double y = a * mState.weightA + b * mState.weightB;
        twinOut = twinA * mState.weightA + twinB * mState.weightB;
        StepWeights();
        twin.mBuffer[static_cast<size_t>(mState.writeIndex)] = twinValue;
        Write(value);
        if (change == Change::kMore) {
            twin.mState = mState;
        } else {
            twin.mState.writeIndex = mState.writeIndex;
            twin.mState.counter = mState.counter;
            twin.mState.weightA = mState.weightA;
            twin.mState.weightB = mState.weightB;
            if (change == Change::kDirection) {
                twin.mState.toggle = mState.toggle;
                twin.mState.stepA = mState.stepA;
                twin.mState.stepB = mState.stepB;
            }
        }
        return y;
    }

    // The steps of a passage, for owners and tests that need the glided length itself.
    int NextLength()
    {
        Glide();
        return GlidedLength();
    }
    // Crossfaded read at `length`; a new length takes effect at the start of the next period.
    double Read(int length)
    {
        if (mState.counter == 0) {
            StartPeriod(length);
        }
        AdvanceCounter();
        double a;
        double b;
        ReadTaps(mBuffer.data(), mLastValue, a, b);
        const double y = a * mState.weightA + b * mState.weightB;
        StepWeights();
        return y;
    }
    void Write(double value)
    {
        mBuffer[static_cast<size_t>(mState.writeIndex)] = value;
        if (++mState.writeIndex >= mCapacity) {
            mState.writeIndex = 0;
        }
    }

private:
    static constexpr int kSameTaps = 0;
    static constexpr int kTapsInside = 1;
    static constexpr int kTapOutside = 2;

    // What a passage changes, apart from the buffer and the last value read.
    struct State {
        int writeIndex;
        int toggle;
        int counter;
        double weightA;
        double weightB;
        double stepA;
        double stepB;
        int tapA;
        int tapB;
        int latchedLength;
        double smoothedLength;
        // Derived: whether both taps lie within 0..capacity and read the same slot; the last
        // crossfade length and its reciprocal; the glide has reached the value it keeps for this
        // target.
        int taps;
        bool glideSettled;
        int stepLength;
        double step;
    };

    // What a passage changed besides the counter, the weights and the write index.
    enum class Change { kNothing, kDirection, kMore };

    // Glide, and where a period starts, the glided length; the glided length is not needed
    // elsewhere, since Read keeps the latched one within a period.
    Change Advance()
    {
        Change change = Glide() ? Change::kMore : Change::kNothing;
        if (mState.counter == 0) {
            const bool turnedOnly = StartPeriod(GlidedLength());
            if (change == Change::kNothing) {
                change = turnedOnly ? Change::kDirection : Change::kMore;
            }
        }
        AdvanceCounter();
        return change;
    }

    // True when the glide stepped.
    bool Glide()
    {
        // A step that leaves the length unchanged will leave it so until the target changes.
        if (mState.glideSettled) {
            return false;
        }
        const double smoothed = mSmoothCoeff * mState.smoothedLength + mSmoothComplement * mTargetLengthValue;
        mState.glideSettled = smoothed == mState.smoothedLength;
        mState.smoothedLength = smoothed;
        return true;
    }

    // The truncated smoothed length, or the target once within one sample of it; never 0.
    int GlidedLength() const
    {
        const int whole = static_cast<int>(mState.smoothedLength);
        // The last step of the glide snaps to the target instead of creeping towards it.
        const int difference = whole - mTargetLength;
        const int length = (difference > 1 || difference < -1) ? whole : mTargetLength;
        return length == 0 ? 1 : length;
    }

    // A new period of `length` samples: latch it, set the new tap and fade it in over
    // min(base, length) samples (at least 1) while the other tap fades out. True when only the
    // toggle and the direction of the steps changed.
    bool StartPeriod(int length)
    {
        State& s = mState;
        s.toggle = 1 - s.toggle;
        if (length == s.latchedLength && s.taps == kSameTaps && s.stepLength != 0) {
            // Both taps already read `length` and its step is known (no step is before the first
            // period): only the direction of the crossfade turns.
            s.stepA = s.toggle == 1 ? -s.step : s.step;
            s.stepB = s.toggle == 1 ? s.step : -s.step;
            return true;
        }
        s.latchedLength = length;
        const int crossfadeLength = std::max(std::min(mBaseCrossfade, length), 1);
        // The crossfade length rarely changes between periods: its reciprocal is kept.
        if (crossfadeLength != s.stepLength) {
            s.stepLength = crossfadeLength;
            s.step = 1.0 / crossfadeLength;
        }
        if (s.toggle == 1) {
            s.tapB = length;
            s.stepB = s.step;
            s.stepA = -s.step;
        } else {
            s.tapA = length;
            s.stepA = s.step;
            s.stepB = -s.step;
        }
        if (!InRange(s.tapA) || !InRange(s.tapB)) {
            s.taps = kTapOutside;
        } else {
            s.taps = s.tapA == s.tapB ? kSameTaps : kTapsInside;
        }
        return false;
    }

    bool InRange(int tap) const { return tap >= 0 && tap <= mCapacity; }

    void AdvanceCounter()
    {
        mState.counter = mState.counter + 1 == mState.latchedLength ? 0 : mState.counter + 1;
    }

    // Both taps of `buffer`; a tap outside 0..capacity repeats `lastValue` (tap A) or tap A's
    // value (tap B). `lastValue` becomes tap B's value.
    void ReadTaps(const double* buffer, double& lastValue, double& a, double& b) const
    {
        if (mState.taps == kSameTaps) {
            a = buffer[TapIndex(mState.tapA)];
            b = a;
        } else if (mState.taps == kTapsInside) {
            a = buffer[TapIndex(mState.tapA)];
            b = buffer[TapIndex(mState.tapB)];
        } else {
            a = InRange(mState.tapA) ? buffer[TapIndex(mState.tapA)] : lastValue;
            b = InRange(mState.tapB) ? buffer[TapIndex(mState.tapB)] : a;
        }
        lastValue = b;
    }

    void StepWeights()
    {
        mState.weightA = Clamp01(mState.weightA + mState.stepA);
        mState.weightB = Clamp01(mState.weightB + mState.stepB);
    }

    // std::clamp(v, 0.0, 1.0), written so that it compiles to a max and a min.
    static double Clamp01(double v)
    {
        const double low = 0.0 > v ? 0.0 : v;
        return 1.0 < low ? 1.0 : low;
    }

    // (write index - tap) modulo the capacity, for a tap within 0..capacity.
    int TapIndex(int tap) const
    {
        const int i = mState.writeIndex - tap;
        return i < 0 ? i + mCapacity : i;
    }

    std::vector<double> mBuffer;
    int mCapacity;
    double mLastValue;
    int mBaseCrossfade;
    int mTargetLength;
    double mSmoothCoeff;
    double mSmoothComplement;
    // The target as a double, so that a glide step needs no conversion.
    double mTargetLengthValue;
    State mState;
};
