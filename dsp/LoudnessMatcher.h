// Loudness matching of the output to the input: the gain that brings the smoothed output power back
// to the smoothed input power, within ±12 dB.
#pragma once

#include <cstdint>
#include <vector>

// The "Parloud Lite Mode" parameter.
enum class LoudnessMatchMode : int32_t { Off = 0, Fast = 1, Slow = 2 };

class LoudnessMatcher {
public:
    // Restarts both power trackers from 0 and replaces the input-power delay ring with a zeroed one
    // of `delay` samples at the processing rate `rate` (a negative delay acts as 0). Allocates: never
    // on the render path. Returns false, changing nothing, when rate is not a positive finite number.
    bool Setup(int mode, int delay, double rate);
    // Forgets the signal: both powers and the delay ring back to 0; mode, delay and rate stay.
    // Allocates nothing.
    void Reset();
    // The linear gain for this sample's output: 1 while matching is off; otherwise within ±12 dB,
    // except 0 while both smoothed powers are 0 (nothing has been heard yet). Allocates nothing.
    double ComputeGain(double inLeft, double inRight, double outLeft, double outRight);
    // False while matching is off: every ComputeGain is then 1 and changes nothing.
    bool Matching() const { return mMode != static_cast<int32_t>(LoudnessMatchMode::Off); }

private:
    double mCoeff = 0.0;
    double mInPower = 0.0;
    double mOutPower = 0.0;
    std::vector<double> mRing{0.0};
    int32_t mLength = 0; // 0: no delay
    int32_t mWriteIndex = 0;
    int32_t mMode = 0;
};
