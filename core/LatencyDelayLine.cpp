// Latency-compensation ring shared by all channels with one write position.
#include "core/LatencyDelayLine.h"

LatencyDelayLine::LatencyDelayLine(int inputs, int outputs, int length)
    : mInputs(inputs > 0 ? inputs : 0), mOutputs(outputs > 0 ? outputs : 0)
{
    SetLength(length);
}

void LatencyDelayLine::SetLength(int length)
{
    mLength = length > 0 ? length : 0;
    // Channel k owns the mLength consecutive cells from k * mLength on.
    mRing.Resize(mLength * mInputs);
    mRing.Zero();
    mWritePos = 0;
}

void LatencyDelayLine::Run(double* const* inputs, double* const* outputs, int frames)
{
    if (Empty() || !inputs)
        return;
    const int channels = DelayedChannels();
    double* ring = mRing.Get();
    for (int s = 0; s < frames; ++s) {
        for (int k = 0; k < channels; ++k) {
            double& cell = ring[k * mLength + mWritePos];
            // The cell is read before it is overwritten, so a sample returns exactly mLength
            // frames later: with length 3, frame 0 comes out at frame 3. The input is read before
            // the output is written, so a channel may work in place.
            const double delayed = cell;
            cell = inputs[k] ? inputs[k][s] : 0.0;
            if (outputs && outputs[k])
                outputs[k][s] = delayed;
        }
        if (++mWritePos >= mLength)
            mWritePos = 0;
    }
}
