// Sliding mean of squared samples with a running sum, refreshed once per hop.
#include "dsp/MeanSquareWindow.h"

#include <algorithm>

void MeanSquareWindow::Configure(int32_t length, double overlapFraction)
{
    n = std::max<int32_t>(1, length);
    overlap = overlapFraction;
    buffer.assign(static_cast<std::size_t>(n), 0.0);
    buffer.shrink_to_fit();
    Clear();
}

void MeanSquareWindow::Clear()
{
    std::fill(buffer.begin(), buffer.end(), 0.0);
    writeIndex = 0;
    sum = 0.0;
    outgoing = 0.0;
    mean = 0.0;
    hopCounter = 0;
}

void MeanSquareWindow::Push(double p)
{
    if (n == 0) {
        return; // never configured: nothing to average into
    }
    sum += p;
    outgoing = buffer[static_cast<std::size_t>(writeIndex)];
    buffer[static_cast<std::size_t>(writeIndex)] = p;
    if (++writeIndex >= n) {
        writeIndex = 0;
    }
    // Rounding in the running sum must never turn an empty window negative.
    sum = std::max(0.0, sum - outgoing);
    ++hopCounter;
    if (hopCounter > (1.0 - overlap) * n) {
        hopCounter = 0;
        mean = sum / n;
    }
}
