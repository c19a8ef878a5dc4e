// Ring buffer that delays the inputs by the plug-in's latency, so the host's bypass passes the dry
// signal exactly in time with the processed one.
#pragma once

#include "core/TypedBuf.h"

class LatencyDelayLine {
public:
    // A zeroed ring of inputs × length samples, write position 0.
    LatencyDelayLine(int inputs, int outputs, int length);

    // New length: the ring is resized, zeroed and restarted (the only call that allocates).
    void SetLength(int length);
    // For each sample, channel k below both channel counts reads its delayed sample into
    // outputs[k] and stores inputs[k] in its place. With outputs null the inputs are only stored.
    // Missing input arrays count as silence, missing output arrays are skipped. Allocates nothing.
    void Run(double* const* inputs, double* const* outputs, int frames);

    bool Empty() const { return mRing.GetSize() == 0; }
    int Length() const { return mLength; }
    int Inputs() const { return mInputs; }
    int Outputs() const { return mOutputs; }
    // Channels that pass through the ring.
    int DelayedChannels() const { return mInputs < mOutputs ? mInputs : mOutputs; }

private:
    TypedBuf<double> mRing;
    int mWritePos = 0;
    int mInputs;
    int mOutputs;
    int mLength = 0;
};
