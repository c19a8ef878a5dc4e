// The peak-hold value the editor shows beside a level meter: instant rise, 2 s hold, fast fall.
#pragma once

#include "dsp/MeterBallistics.h"

class MeterDisplayFollower {
public:
    // Clears the value; the times for 44,100 Hz until SetRate runs.
    MeterDisplayFollower();

    // Rise 0, hold int(2 × rate) samples, fall to a tenth of the distance in 0.1 s.
    void SetRate(double sampleRate);
    // Value 0, waiting for the next rise; the times stay.
    void Clear();
    // One sample of the calibrated level |level × calibrationGain|.
    void Update(double calibratedLevel) { mBallistics.Step(calibratedLevel); }

    double Value() const { return mBallistics.Value(); }
    // 20 / ln 10: the editor converts all its meter values to dB with this factor.
    double DbFactor() const { return mDbFactor; }

private:
    double mDbFactor;
    MeterBallistics mBallistics;
};
