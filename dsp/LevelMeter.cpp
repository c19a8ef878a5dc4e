// One channel of the strip's level meters.
#include "dsp/LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/DspMath.h"
#include "dsp/LanePair.h"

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

// Kinds that read their mean square from mWindow; for the others Configure leaves the window as it
// was.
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
    // Compared as a signed index, so a negative mode falls back to row 0, Peak, just like one past
    // the table's end.
    const auto index = static_cast<int32_t>(mode);
    const ModeSetup& setup = (index >= 0 && index < static_cast<int32_t>(std::size(kModeSetups)))
                                 ? kModeSetups[index]
                                 : kModeSetups[0];
    Configure(setup.window, setup.attack, setup.hold, setup.release, setup.calibrationDb, sampleRate,
              setup.kind);
    // Configure does not touch the follower, so its rate is set here, and Clear comes last because
    // Configure keeps the readings.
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
        // Share of the window kept between refreshes: 1 - 0.1 / 0.3 = 0.667 for momentary and 1 -
        // 0.1 / 3 = 0.967 for short-term loudness.
        const double overlap = mKind == MeterKind::Rms ? 1.0 : 1.0 - kLoudnessHopSeconds / windowSeconds;
        // Compared before the cast, so that no window time (NaN included) reaches an undefined conversion.
        const double samples = windowSeconds * sampleRate;
        // A 3 s window at 48 kHz gives 144,000 samples. NaN fails the comparison and gives 1, and
        // the upper limit of 2^30 still fits an int32_t.
        const int32_t length =
            samples >= 1.0 ? static_cast<int32_t>(std::min(samples, kMaxWindowSamples)) : 1;
        mWindow.Configure(length, overlap);
    }
    if (UsesBallistics(mKind)) {
        mBallistics.SetTimes(attack, hold, release, sampleRate);
    } else {
        // Loudness and VU are already smoothed by their window or needle filter, so attack and
        // release are immediate whatever the caller passes; only hold is used.
        mBallistics.SetTimes(0.0, hold, 0.0, sampleRate);
    }
    if (mKind == MeterKind::Vu) {
        // Half of a one-pole coefficient: 0.27 s at 48 kHz is 12,960 samples, giving 1 - exp(-2 pi
        // / 12960) = 0.000485 and a coefficient of about 0.000242.
        mVuCoefficient = (1.0 - std::exp(-2.0 * std::numbers::pi / (windowSeconds * sampleRate))) * 0.5;
        mVuState1 = mVuState2 = 0.0;
    }
    // Designed for every kind, though only the loudness kinds run them. The history is cleared
    // because it was produced by the previous coefficients.
    mKWeighting[0].DesignShelf(sampleRate);
    mKWeighting[1].DesignHighPass(sampleRate);
    mKWeighting[0].Reset();
    mKWeighting[1].Reset();
    // The sign flips: a calibration of -3 dB gives a gain of about 1.413, which lifts a full-scale
    // sine's RMS of 0.707 to about 0.999. NaN fails the comparison and gives 0.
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

// Runs the shelf, then the high-pass, and turns the loudness back into an amplitude so that the
// ballistics see the same unit in every mode. A mean square of 1 reads -0.691 LUFS, hence about
// 0.924.
double LevelMeter::MeasureLoudness(double s)
{
    const double z = mKWeighting[1].ProcessSample(mKWeighting[0].ProcessSample(s));
    mWindow.Push(z * z);
    // A silent window gives -inf LUFS and so a target of exactly 0.
    const double loudness = kPowerLnToDb * std::log(mWindow.Mean()) + kLoudnessOffset;
    return std::exp(loudness * dspmath::kDbToLn);
}

// Takes the paired route only for two or four meters that are all VU or all sample peak; a mixed
// set, another count or a windowed kind runs meter by meter below. Both routes must give identical
// readings, so a change to one belongs in the other.
void LevelMeter::ProcessChunk(LevelMeter* const* meters, const double* const* inputs, int count, int frames)
{
    bool allOfFirstKind = true;
    for (int k = 1; k < count; ++k) {
        allOfFirstKind = allOfFirstKind && meters[k]->mKind == meters[0]->mKind;
    }
    // With a count of 0, meters[0] is not read and the function falls through to a loop that does
    // nothing.
    const MeterKind kind = count > 0 ? meters[0]->mKind : MeterKind::SamplePeak;
    if (allOfFirstKind && (count == 2 || count == 4)) {
        const bool twoPairs = count == 4;
        if (kind == MeterKind::Vu) {
            twoPairs ? ProcessPairs<MeterKind::Vu, 2>(meters, inputs, frames)
                     : ProcessPairs<MeterKind::Vu, 1>(meters, inputs, frames);
            return;
        }
        if (kind == MeterKind::SamplePeak) {
            twoPairs ? ProcessPairs<MeterKind::SamplePeak, 2>(meters, inputs, frames)
                     : ProcessPairs<MeterKind::SamplePeak, 1>(meters, inputs, frames);
            return;
        }
    }
    for (int k = 0; k < count; ++k) {
        LevelMeter& meter = *meters[k];
        for (int n = 0; n < frames; ++n) {
            meter.ProcessSample(inputs[k][n], inputs[k][n], 1);
            meter.mFollower.Update(std::fabs(meter.Level() * meter.mCalibrationGain));
        }
    }
}

// Loads each pair into locals, steps them through the chunk and writes them back at the end. The
// meters must be distinct objects: one listed twice would be advanced as two copies, and the later
// write would win. Window and K-weighting state is not carried, as neither kind handled here uses
// it.
template <MeterKind K, int Pairs>
void LevelMeter::ProcessPairs(LevelMeter* const* meters, const double* const* inputs, int frames)
{
    // Everything a pair's samples change, as locals the loop keeps in registers rather than members
    // it would store and load again each sample.
    struct Pair {
        // The low lane belongs to the even-numbered meter and the high lane to the odd one. Peak
        // meters carry these values through unchanged.
        LanePair vu1, vu2, vuCoefficient;
        MeterBallistics needle[2];
        double maximum[2];
        // Only read by the loop, so store does not write it back.
        double calibration[2];
        MeterDisplayFollower follower[2];
        const double* input[2];
    };
    auto load = [&](int p) {
        LevelMeter& a = *meters[2 * p];
        LevelMeter& b = *meters[2 * p + 1];
        return Pair{MakeLanePair(a.mVuState1, b.mVuState1),
                    MakeLanePair(a.mVuState2, b.mVuState2),
                    MakeLanePair(a.mVuCoefficient, b.mVuCoefficient),
                    {a.mBallistics, b.mBallistics},
                    {a.mMaximum, b.mMaximum},
                    {a.mCalibrationGain, b.mCalibrationGain},
                    {a.mFollower, b.mFollower},
                    {inputs[2 * p], inputs[2 * p + 1]}};
    };
    auto store = [&](int p, const Pair& pair) {
        for (int i = 0; i < 2; ++i) {
            LevelMeter& meter = *meters[2 * p + i];
            meter.mVuState1 = i == 0 ? Low(pair.vu1) : High(pair.vu1);
            meter.mVuState2 = i == 0 ? Low(pair.vu2) : High(pair.vu2);
            meter.mBallistics = pair.needle[i];
            meter.mMaximum = pair.maximum[i];
            meter.mFollower = pair.follower[i];
        }
    };
    // Repeats MeasureVu and the end of ProcessSample for two meters at once; the order of
    // operations has to match theirs for the results to agree bit for bit.
    auto step = [](Pair& pair, int n) {
        double target[2];
        if constexpr (K == MeterKind::Vu) {
            const LanePair s = MakeLanePair(pair.input[0][n], pair.input[1][n]);
            const LanePair m = Abs(s) + Splat(kVuFloor);
            // s1 uses both old states, while s2 uses the new s1 before it is limited to zero. For
            // a constant input m both settle at m * 2.01 / 3.01, about 0.668 m.
            const LanePair s1 =
                pair.vu1 + pair.vuCoefficient * (m - pair.vu2 / Splat(kVuFeedbackDivisor) - pair.vu1);
            const LanePair s2 = pair.vu2 + pair.vuCoefficient * (s1 - pair.vu2);
            pair.vu1 = MaxWithZero(s1);
            pair.vu2 = MaxWithZero(s2);
            const LanePair needle = pair.vu2 * Splat(kVuScale);
            target[0] = Low(needle);
            target[1] = High(needle);
        } else {
            target[0] = std::fabs(pair.input[0][n]);
            target[1] = std::fabs(pair.input[1][n]);
        }
        // The needle moves first, so the maximum and the follower both see this sample's reading.
        // The maximum is kept without calibration, while the follower gets the calibrated level.
        for (int i = 0; i < 2; ++i) {
            pair.needle[i].Step(target[i]);
            pair.maximum[i] = std::max(pair.maximum[i], pair.needle[i].Value());
            pair.follower[i].Update(std::fabs(pair.needle[i].Value() * pair.calibration[i]));
        }
    };
    Pair first = load(0);
    if constexpr (Pairs == 1) {
        for (int n = 0; n < frames; ++n) {
            step(first, n);
        }
    } else {
        // Two pairs in one loop: their recursions overlap.
        Pair second = load(1);
        for (int n = 0; n < frames; ++n) {
            step(first, n);
            step(second, n);
        }
        store(1, second);
    }
    store(0, first);
}
