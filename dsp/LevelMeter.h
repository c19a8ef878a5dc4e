// One channel of the strip's level meters: sample peak, RMS, BS.1770 momentary and short-term
// loudness, or a VU needle, each read as a linear amplitude.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "dsp/KWeightingStage.h"
#include "dsp/MeanSquareWindow.h"
#include "dsp/MeterBallistics.h"
#include "dsp/MeterDisplayFollower.h"

// The "Meter Mode" parameter; any other value meters as Peak.
enum class MeterMode : int32_t { Peak = 0, Rms = 1, EbuMomentary = 2, EbuShortTerm = 3, Vu = 4 };

// What a meter measures.
enum class MeterKind : int32_t {
    Rms = 1,
    MomentaryLoudness = 2,
    ShortTermLoudness = 3,
    Vu = 4,
    SamplePeak = 6,
};

class LevelMeter {
public:
    // Configured as a peak meter at 44,100 Hz until SetMode runs.
    LevelMeter();

    // Applies the mode's window, ballistics and calibration for the processing rate, sets the
    // display follower's times and clears every reading. Allocates: never on the render path.
    // Returns false, changing nothing, when sampleRate is not a positive finite number.
    bool SetMode(MeterMode mode, double sampleRate);
    // Times in seconds, 0 meaning immediate; a window below one sample becomes one sample; a
    // calibration of 144 dB or more gives a calibration gain of 0. Readings are not cleared.
    // Returns false, changing nothing, when sampleRate is not a positive finite number.
    bool Configure(double window, double attack, double hold, double release, double calibrationDb,
                   double sampleRate, MeterKind mKind);
    // Clears level, maximum, filters, window, needle and follower; the set-up stays.
    void Clear();
    // Measures `right` when select is 2 and `left` otherwise. Allocates nothing. Inline: the engine
    // feeds four meters every sample.
    void ProcessSample(double left, double right, int select);
    // Runs meters[k] over inputs[k][0 .. frames) for k < count, each sample followed by its display
    // follower's update with |Level() × CalibrationGain()|: the same readings, bit for bit, as
    // ProcessSample(x, x, 1) and Follower().Update per sample. Pairs of peak or VU meters run side by
    // side with their state in registers, the kind chosen once per chunk. Allocates nothing.
    static void ProcessChunk(LevelMeter* const* meters, const double* const* inputs, int count, int frames);

    // The reading after the ballistics, as a linear amplitude.
    double Level() const { return mBallistics.Value(); }
    // The largest reading since the last set-up or clear.
    double Maximum() const { return mMaximum; }
    // Multiplies Level() for display: +3 dB in RMS mode so that a sine reads its peak level.
    double CalibrationGain() const { return mCalibrationGain; }
    MeterKind Kind() const { return mKind; }
    const KWeightingStage& KWeighting(int stage) const { return mKWeighting[stage]; }
    // Advanced by the audio engine with |Level() × CalibrationGain()| once per sample.
    MeterDisplayFollower& Follower() { return mFollower; }
    const MeterDisplayFollower& Follower() const { return mFollower; }

private:
    // The needle model reads 1.5 × 2.01 / 3.01 ≈ 1.00166 × the amplitude of a steady sine.
    static constexpr double kVuScale = 3.0 * std::numbers::pi / 4.0;
    static constexpr double kVuFeedbackDivisor = 2.01;
    static constexpr double kVuFloor = 1e-15;

    double MeasureLoudness(double s);
    double MeasureVu(double s);
    // ProcessChunk for pairs (0, 1), (2, 3), ... of meters that are all of kind K.
    template <MeterKind K, int Pairs>
    static void ProcessPairs(LevelMeter* const* meters, const double* const* inputs, int frames);

    MeterBallistics mBallistics;
    double mMaximum = 0.0;
    KWeightingStage mKWeighting[2];
    MeanSquareWindow mWindow;
    double mVuState1 = 0.0;
    double mVuState2 = 0.0;
    double mVuCoefficient = 0.0;
    MeterKind mKind = MeterKind::SamplePeak;
    double mCalibrationGain = 1.0;
    MeterDisplayFollower mFollower;
};

inline double LevelMeter::MeasureVu(double s)
{
    const double m = std::fabs(s) + kVuFloor;
    const double s1 = mVuState1 + mVuCoefficient * (m - mVuState2 / kVuFeedbackDivisor - mVuState1);
    const double s2 = mVuState2 + mVuCoefficient * (s1 - mVuState2);
    mVuState1 = std::max(s1, 0.0);
    mVuState2 = std::max(s2, 0.0);
    return mVuState2 * kVuScale;
}

inline void LevelMeter::ProcessSample(double left, double right, int select)
{
    const double s = select == 2 ? right : left;
    double target = 0.0;
    switch (mKind) {
    case MeterKind::Rms:
        mWindow.Push(s * s);
        target = std::sqrt(mWindow.Mean());
        break;
    case MeterKind::MomentaryLoudness:
    case MeterKind::ShortTermLoudness:
        target = MeasureLoudness(s);
        break;
    case MeterKind::Vu:
        target = MeasureVu(s);
        break;
    case MeterKind::SamplePeak:
        target = std::fabs(s);
        break;
    }
    mBallistics.Step(target);
    mMaximum = std::max(mMaximum, mBallistics.Value());
}
