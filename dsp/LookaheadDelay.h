// Integer ring delay whose length glides to a target and whose read taps change by crossfade.
#pragma once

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
    void SetTargetLength(int length) { mTargetLength = length; }
    int TargetLength() const { return mTargetLength; }
    int Capacity() const { return mCapacity; }

    // One passage (after a successful Prepare): glide, read, then write `value`. Returns the value written
    // the current length earlier once the crossfade has settled.
    double Process(double value)
    {
        const double y = Read(NextLength());
        Write(value);
        return y;
    }

    // The steps of a passage, for owners and tests that need the glided length itself.
    int NextLength();
    // Crossfaded read at `length`; a new length takes effect at the start of the next period.
    double Read(int length);
    void Write(double value);

private:
    std::vector<double> mBuffer;
    int mCapacity;
    int mWriteIndex;
    double mLastValue;
    int mCrossfadeLength;
    int mBaseCrossfade;
    int mToggle;
    int mCounter;
    double mWeightA;
    double mWeightB;
    double mStepA;
    double mStepB;
    int mTapA;
    int mTapB;
    int mLatchedLength;
    int mTargetLength;
    double mSmoothCoeff;
    double mSmoothComplement;
    double mSmoothedLength;
};
