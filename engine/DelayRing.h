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

    // Zeroes the held samples; delay and capacity stay. Allocates nothing.
    void Clear()
    {
        std::fill(buffer.begin(), buffer.end(), 0.0);
        index = 0;
    }

    // A new delay limited to 0..capacity; index and buffer stay, so the delay changes without a gap.
    void SetDelay(int delaySamples)
    {
        if (delaySamples != delay) {
            delay = std::clamp(delaySamples, 0, capacity);
        }
    }

    // Out: the input of `delay` steps earlier; the input takes its place. Delay 0 passes through.
    double Step(double in)
    {
        if (delay == 0) {
            return in;
        }
        const double out = buffer[index];
        buffer[index] = in;
        Advance();
        return out;
    }

    // Writes without reading, so the ring's history stays current while its output is not used.
    void Feed(double in)
    {
        if (delay == 0) {
            return;
        }
        buffer[index] = in;
        Advance();
    }

    std::vector<double> buffer;
    int capacity = 0;
    int delay = 0; // 0 passes the input through
    int index = 0;

private:
    void Advance() { index = index + 1 < delay ? index + 1 : 0; }
};
