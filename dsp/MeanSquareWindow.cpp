// Sliding mean of squared samples with a running sum, refreshed once per hop.
#include "dsp/MeanSquareWindow.h"

#include <algorithm>

void MeanSquareWindow::Configure(int32_t length, double overlapFraction)
{
    mLength = std::max<int32_t>(1, length);
    mOverlap = overlapFraction;
    mBuffer.assign(static_cast<std::size_t>(mLength), 0.0);
    mBuffer.shrink_to_fit();
    Clear();
}

void MeanSquareWindow::Clear()
{
    std::fill(mBuffer.begin(), mBuffer.end(), 0.0);
    mWriteIndex = 0;
    mSum = 0.0;
    mOutgoing = 0.0;
    mMean = 0.0;
    mHopCounter = 0;
}

void MeanSquareWindow::Push(double p)
{
    if (mLength == 0) {
        return; // never configured: nothing to average into
    }
    mSum += p;
    mOutgoing = mBuffer[static_cast<std::size_t>(mWriteIndex)];
    mBuffer[static_cast<std::size_t>(mWriteIndex)] = p;
    if (++mWriteIndex >= mLength) {
        mWriteIndex = 0;
    }
    // Rounding in the running sum must never turn an empty window negative.
    mSum = std::max(0.0, mSum - mOutgoing);
    ++mHopCounter;
    if (mHopCounter > (1.0 - mOverlap) * mLength) {
        mHopCounter = 0;
        mMean = mSum / mLength;
    }
}
