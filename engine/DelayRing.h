// One-sample ring delay: the plug-in's own bypass path and the look-ahead compensation of a limiter
// that a solo mutes.
#pragma once

#include <algorithm>
#include <vector>

class DelayRing {
public:
    static constexpr int kCapacity = 2048;

    // A fresh zeroed buffer of kCapacity samples, index 0 and the delay (limited to 0..kCapacity).
    // Allocates: never on the render path.
    void Allocate(int delaySamples)
    {
        buffer.assign(kCapacity, 0.0);
        capacity = kCapacity;
        index = 0;
        delay = std::clamp(delaySamples, 0, capacity);
    }

    // A new delay limited to 0..capacity; index and buffer stay, so the delay changes without a gap.
    void SetDelay(int delaySamples)
    {
        if (delaySamples != delay) {
            delay = std::clamp(delaySamples, 0, capacity);
        }
    }

    std::vector<double> buffer;
    int capacity = 0;
    int delay = 0; // 0 passes the input through
    int index = 0;
};
