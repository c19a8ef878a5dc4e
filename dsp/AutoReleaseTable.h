// Release time of the limiter's automatic release by how far its level estimate stands above the ceiling.
#pragma once

class AutoReleaseTable {
public:
    static constexpr int kCount = 19;
    // The level (dB) of the last row, from which the curve takes over.
    static constexpr double kUpperBound = kCount - 1;

    // Seconds of release for a level `db` above the ceiling: a fixed time below 0 dB, the table
    // interpolated linearly per dB up to its upper bound, and an exponential curve from there on
    // (the curve meets the last row). Not yet divided by the limiter's release divisor.
    double Seconds(double db) const;

    // The level (dB) below which every time is at most `seconds`: minus infinity when even the
    // time below 0 dB is longer. Never above the upper bound, where the curve takes over.
    double LevelWithin(double seconds) const;
};
