// Sliding mean of squared samples with a running sum, refreshed once per hop.
#pragma once

#include <cstdint>
#include <vector>

class MeanSquareWindow {
public:
    // Allocates a zeroed window of max(1, length) samples; the mean is refreshed every
    // (1 − overlap) × length pushes (every push for overlap 1). Not for the render path.
    void Configure(int32_t length, double overlap);
    // Zeroes contents, sum, mean and counters; keeps the buffer and its length.
    void Clear();
    // Adds one squared value; before the window has filled, missing samples count as zeros.
    void Push(double p);

    double Mean() const { return mMean; }
    int32_t Length() const { return mLength; }

private:
    std::vector<double> mBuffer;
    int32_t mLength = 0;
    double mOverlap = 1.0;
    int32_t mWriteIndex = 0;
    double mSum = 0.0;
    double mOutgoing = 0.0;
    double mMean = 0.0;
    int32_t mHopCounter = 0;
};
