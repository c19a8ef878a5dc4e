// One channel of the strip's level meters.
#include "dsp/LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/DspMath.h"

namespace {

struct ModeSetup {
    MeterKind kind;
    double window; // seconds (the needle time for VU)
    double attack;
    double hold;
    double release;
    double calibrationDb;
};

// Indexed by MeterMode.
constexpr ModeSetup kModeSetups[] = {
    {MeterKind::SamplePeak, 0.0, 0.0, 0.1, 0.3, 0.0},
    {MeterKind::Rms, 0.6, 0.0, 0.0, 0.0, -3.0},
    {MeterKind::MomentaryLoudness, 0.3, 0.0, 0.0, 0.0, 0.0},
    {MeterKind::ShortTermLoudness, 3.0, 0.0, 0.0, 0.0, 0.0},
    {MeterKind::Vu, 0.27, 0.0, 0.0, 0.0, 0.0},
};

constexpr double kDefaultRate = 44100.0;
// Far beyond the 3 s window at any real rate; keeps a window length representable.
constexpr double kMaxWindowSamples = 1 << 30;
// The loudness windows refresh their mean about every 100 ms.
constexpr double kLoudnessHopSeconds = 0.1;
// BS.1770: loudness = -0.691 + 10 log10(mean square of the K-weighted signal).
constexpr double kLoudnessOffset = -0.691;
// 10 / ln 10: natural log of a power to decibels.
constexpr double kPowerLnToDb = dspmath::kLnToDb / 2.0;

bool UsesWindow(MeterKind kind)
{
    return kind == MeterKind::Rms || kind == MeterKind::MomentaryLoudness ||
           kind == MeterKind::ShortTermLoudness;
}

bool UsesBallistics(MeterKind kind)
{
    return kind == MeterKind::Rms || kind == MeterKind::SamplePeak;
}

} // namespace

LevelMeter::LevelMeter()
{
    SetMode(MeterMode::Peak, kDefaultRate);
}

bool LevelMeter::SetMode(MeterMode mode, double sampleRate)
{
    if (!dspmath::IsUsableRate(sampleRate)) {
        return false;
    }
    const auto index = static_cast<int32_t>(mode);
    const ModeSetup& setup = (index >= 0 && index < static_cast<int32_t>(std::size(kModeSetups)))
                                 ? kModeSetups[index]
                                 : kModeSetups[0];
    Configure(setup.window, setup.attack, setup.hold, setup.release, setup.calibrationDb, sampleRate,
              setup.kind);
    mFollower.SetRate(sampleRate);
    Clear();
    return true;
}

bool LevelMeter::Configure(double windowSeconds, double attack, double hold, double release,
                           double calibrationDb, double sampleRate, MeterKind meterKind)
{
    if (!dspmath::IsUsableRate(sampleRate)) {
        return false;
    }
    mKind = meterKind;
    if (UsesWindow(mKind)) {
        const double overlap = mKind == MeterKind::Rms ? 1.0 : 1.0 - kLoudnessHopSeconds / windowSeconds;
        // Compared before the cast, so that no window time (NaN included) reaches an undefined conversion.
        const double samples = windowSeconds * sampleRate;
        const int32_t length =
            samples >= 1.0 ? static_cast<int32_t>(std::min(samples, kMaxWindowSamples)) : 1;
        mWindow.Configure(length, overlap);
    }
    if (UsesBallistics(mKind)) {
        mBallistics.SetTimes(attack, hold, release, sampleRate);
    } else {
        mBallistics.SetTimes(0.0, hold, 0.0, sampleRate);
    }
    if (mKind == MeterKind::Vu) {
        mVuCoefficient = (1.0 - std::exp(-2.0 * std::numbers::pi / (windowSeconds * sampleRate))) * 0.5;
        mVuState1 = mVuState2 = 0.0;
    }
    mKWeighting[0].DesignShelf(sampleRate);
    mKWeighting[1].DesignHighPass(sampleRate);
    mKWeighting[0].Reset();
    mKWeighting[1].Reset();
    mCalibrationGain =
        calibrationDb < -dspmath::kSilenceDb ? std::exp(-calibrationDb * dspmath::kDbToLn) : 0.0;
    return true;
}

void LevelMeter::Clear()
{
    mBallistics.Clear(MeterBallistics::Phase::Rising);
    mMaximum = 0.0;
    mKWeighting[0].Reset();
    mKWeighting[1].Reset();
    mWindow.Clear();
    mVuState1 = mVuState2 = 0.0;
    mFollower.Clear();
}

double LevelMeter::MeasureLoudness(double s)
{
    const double z = mKWeighting[1].ProcessSample(mKWeighting[0].ProcessSample(s));
    mWindow.Push(z * z);
    // A silent window gives -inf LUFS and so a target of exactly 0.
    const double loudness = kPowerLnToDb * std::log(mWindow.Mean()) + kLoudnessOffset;
    return std::exp(loudness * dspmath::kDbToLn);
}
