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

    double Mean() const { return mean; }
    int32_t Length() const { return n; }

private:
    std::vector<double> buffer;
    int32_t n = 0;
    double overlap = 1.0;
    int32_t writeIndex = 0;
    double sum = 0.0;
    double outgoing = 0.0;
    double mean = 0.0;
    int32_t hopCounter = 0;
};
