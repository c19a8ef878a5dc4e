// Frames of multi-frame images: the frame (counted from 1) shown for a normalized value, and where
// each frame lies in the image.
#pragma once

#include <cmath>

// The value is limited to [0, 1] first (NaN counts as 0); a frame count below 1 counts as 1.
inline int FrameForValue(double normalized, int frameCount)
{
    const int n = frameCount < 1 ? 1 : frameCount;
    const double v =
        std::isnan(normalized) ? 0.0 : (normalized < 0.0 ? 0.0 : (normalized > 1.0 ? 1.0 : normalized));
    const int k = static_cast<int>((n - 1) * v + 0.5);
    return k < n ? k + 1 : n;
}

// The first pixel (row, or column for frames side by side) of frame f, counted from 0, of n frames
// in size pixels: int(f * size / n + 0.5), computed in double; frame n gives size. n below 1 counts
// as 1.
inline int FrameStart(int f, int size, int frameCount)
{
    const int n = frameCount < 1 ? 1 : frameCount;
    return f >= n ? size : static_cast<int>(static_cast<double>(f) * size / n + 0.5);
}
