// The frame (counted from 1) that a multi-frame image shows for a normalized value.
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
