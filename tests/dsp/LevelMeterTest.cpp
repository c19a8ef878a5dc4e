// Level meter readings against closed forms, the BS.1770 reference meter and VU ballistics figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#ifdef OSTREL_HAVE_EBUR128
#include <ebur128.h>
#endif

#include "dsp/DspMath.h"
#include "dsp/LevelMeter.h"
#include "support/AllocationCounter.h"

namespace {

// Feeds synthetic sines, noise and steps to the level meter and compares its readings with closed
// forms, a reference loudness library where it is built in, and a second meter run another way.
// SetMode picks what is measured and at which rate, and it must come before the samples. Readings
// are linear gains, so tests convert them to dB or apply the calibration gain themselves. The
// display follower is a separate stage: sample-by-sample tests must update it by hand, while chunk
// processing is expected to do so itself.
std::vector<double> Sine(double amplitude, double frequency, double rate, std::size_t count)
{
    std::vector<double> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate);
    }
    return out;
}

// Deterministic pink-ish noise (Kellet's three-pole filter over seeded white noise).
std::vector<double> PinkNoise(std::size_t count, unsigned seed)
{
    // A fixed seed repeats the same noise from run to run, so a failure can be reproduced.
    // Different seeds give the meters of one chunk different signals.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    std::vector<double> out(count);
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    for (auto& s : out) {
        const double w = white(gen);
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        s = 0.1 * (b0 + b1 + b2 + w * 0.1848);
    }
    return out;
}

// A meter set to `mode` that has measured `signal`.
LevelMeter MeterAfter(MeterMode mode, double rate, const std::vector<double>& signal)
{
    LevelMeter meter;
    meter.SetMode(mode, rate);
    for (double s : signal) {
        // Both inputs get the same sample and the selector is 1, so the reading is that of one
        // channel and not of a summed pair.
        meter.ProcessSample(s, s, 1);
    }
    return meter;
}

double Db(double gain)
{
    return dspmath::GainToDb(gain);
}

TEST(KWeightingStage, CoefficientsAt48kHzEqualThePublishedTable)
{
    LevelMeter meter;
    meter.SetMode(MeterMode::EbuMomentary, 48000.0);
    // Index 0 is the shelf and index 1 the high pass. The high pass numerator 1, -2, 1 sums to
    // zero, so a constant offset is removed before the power is averaged.
    const KWeightingStage& shelf = meter.KWeighting(0);
    const KWeightingStage& highPass = meter.KWeighting(1);
    constexpr double kTol = 1e-10;
    EXPECT_NEAR(shelf.b0, 1.53512485958697, kTol);
    EXPECT_NEAR(shelf.b1, -2.69169618940638, kTol);
    EXPECT_NEAR(shelf.b2, 1.19839281085285, kTol);
    EXPECT_NEAR(shelf.a1, -1.69065929318241, kTol);
    EXPECT_NEAR(shelf.a2, 0.73248077421585, kTol);
    EXPECT_NEAR(highPass.b0, 1.0, kTol);
    EXPECT_NEAR(highPass.b1, -2.0, kTol);
    EXPECT_NEAR(highPass.b2, 1.0, kTol);
    EXPECT_NEAR(highPass.a1, -1.99004745483398, kTol);
    EXPECT_NEAR(highPass.a2, 0.99007225036621, kTol);
}

#ifdef OSTREL_HAVE_EBUR128

struct LoudnessCase {
    double rate;
    double sineFrequency; // 0 for pink noise
    MeterMode mode;
};

// The fixture holds no state; it only gives the parameterised test its case.
class LoudnessAgainstReference : public ::testing::TestWithParam<LoudnessCase> {};

// Both meters see the same samples; the reference reads a window of our length ending where our
// meter last refreshed its mean.
TEST_P(LoudnessAgainstReference, ReadsWithin005Lu)
{
    const LoudnessCase c = GetParam();
    const bool shortTerm = c.mode == MeterMode::EbuShortTerm;
    // 3.25 s fills the three-second short-term window before the comparison, and leaves time for a
    // few refreshes after that.
    const double seconds = shortTerm ? 3.25 : 0.75;
    const auto count = static_cast<std::size_t>(seconds * c.rate);
    const std::vector<double> signal =
        c.sineFrequency > 0.0 ? Sine(0.5, c.sineFrequency, c.rate, count) : PinkNoise(count, 7);

    LevelMeter meter;
    meter.SetMode(c.mode, c.rate);
    double previous = meter.Level();
    std::size_t lastRefresh = 0;
    int refreshes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        meter.ProcessSample(signal[i], 0.0, 1);
        // A refresh is only visible from outside as a changed level. Between refreshes the level
        // is held, so the last change marks the sample at which the meter's window ended.
        if (meter.Level() != previous) {
            lastRefresh = i;
            previous = meter.Level();
            ++refreshes;
        }
    }
    // The mean is refreshed about every 100 ms, not every sample.
    EXPECT_NEAR(refreshes, seconds / 0.1, 1.5);

    ebur128_state* st = ebur128_init(1, static_cast<unsigned long>(c.rate), EBUR128_MODE_M | EBUR128_MODE_S);
    ASSERT_NE(st, nullptr);
    // lastRefresh is an index, so one more frame is needed to include that sample. Feeding the
    // whole signal would end the reference window later than the meter's, and the noise cases
    // would then compare different stretches.
    ASSERT_EQ(ebur128_add_frames_double(st, signal.data(), lastRefresh + 1), EBUR128_SUCCESS);
    double reference = 0.0;
    ASSERT_EQ(ebur128_loudness_window(st, shortTerm ? 3000 : 300, &reference), EBUR128_SUCCESS);
    ebur128_destroy(&st);

    // The meter gives a linear value, so it is calibrated first and then converted to dB to stand
    // beside the reference's logarithmic reading.
    EXPECT_NEAR(Db(meter.Level() * meter.CalibrationGain()), reference, 0.05);
}

std::vector<LoudnessCase> LoudnessCases()
{
    // Four rates, three signals and two modes make 24 cases.
    std::vector<LoudnessCase> cases;
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
        // 997 Hz lies below the head-effect shelf, 4 kHz on it; pink noise spans both.
        for (double sineFrequency : {997.0, 4000.0, 0.0}) {
            for (MeterMode mode : {MeterMode::EbuMomentary, MeterMode::EbuShortTerm}) {
                cases.push_back({rate, sineFrequency, mode});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(RatesSignalsModes, LoudnessAgainstReference, ::testing::ValuesIn(LoudnessCases()),
                         [](const auto& info) {
                             // Builds names such as 44100_sine997_momentary. GoogleTest requires
                             // them to be unique and limited to letters, digits and underscores.
                             // The casts drop fractions, so frequencies that differ only after the
                             // decimal point would clash.
                             const LoudnessCase& c = info.param;
                             return std::to_string(static_cast<int>(c.rate)) +
                                    (c.sineFrequency > 0.0
                                         ? "_sine" + std::to_string(static_cast<int>(c.sineFrequency))
                                         : "_pink") +
                                    (c.mode == MeterMode::EbuShortTerm ? "_short" : "_momentary");
                         });

#endif

TEST(LevelMeter, FullScaleSineAt48kHzReadsMinus301Lufs)
{
    const LevelMeter meter = MeterAfter(MeterMode::EbuMomentary, 48000.0, Sine(1.0, 997.0, 48000.0, 24000));
    // A full-scale sine has a mean square of 0.5, which is -3.01 dB. Summing the two identical
    // inputs would read about 0 dB instead.
    EXPECT_NEAR(Db(meter.Level()), -3.01, 0.01);
}

TEST(LevelMeter, ShortTermCountsTheUnfilledWindowAsSilence)
{
    const double rate = 48000.0;
    // One second into a three-second window: a third of the power, -4.77 dB below the full reading.
    const LevelMeter meter = MeterAfter(MeterMode::EbuShortTerm, rate,
                                        Sine(1.0, 997.0, rate, static_cast<std::size_t>(1.05 * rate)));
    // A third of the power is 10 * log10(1/3) = -4.77 dB, so about -7.78 is expected. The signal
    // lasts 1.05 s and not 1 s so that the refresh near one second has surely happened while the
    // next is still to come.
    EXPECT_NEAR(Db(meter.Level()), -3.01 + 10.0 * std::log10(1.0 / 3.0), 0.05);
}

struct VuRun {
    // Settled reading, the mean of the last 100 ms; the other two results are judged against it.
    double final = 0.0;
    double peak = 0.0;
    // Seconds until the needle first reaches 99 % of the settled reading. It stays -1 if that
    // never happens, which then fails the lower bound in the test.
    double timeTo99 = -1.0;
};

// All readings are stored because the run needs two passes: the 99 % threshold is unknown until
// the tail has been averaged.
VuRun RunVu(double amplitude, double rate)
{
    LevelMeter meter;
    meter.SetMode(MeterMode::Vu, rate);
    const std::vector<double> signal = Sine(amplitude, 997.0, rate, static_cast<std::size_t>(1.5 * rate));
    std::vector<double> readings;
    readings.reserve(signal.size());
    for (double s : signal) {
        meter.ProcessSample(s, s, 1);
        readings.push_back(meter.Level());
    }
    VuRun run;
    // The needle ripples slightly at twice the tone's frequency: average its last 100 ms.
    const std::size_t tail = static_cast<std::size_t>(0.1 * rate);
    // Each reading is divided before it is added, so the sum is already the mean.
    for (std::size_t i = readings.size() - tail; i < readings.size(); ++i) {
        run.final += readings[i] / static_cast<double>(tail);
    }
    for (std::size_t i = 0; i < readings.size(); ++i) {
        run.peak = std::max(run.peak, readings[i]);
        // The check for a negative time keeps the first crossing; later ripples over the threshold
        // do not move it.
        if (run.timeTo99 < 0.0 && readings[i] >= 0.99 * run.final) {
            run.timeTo99 = static_cast<double>(i) / rate;
        }
    }
    return run;
}

TEST(LevelMeter, VuNeedleMeetsTheStandardBallistics)
{
    for (double rate : {44100.0, 96000.0}) {
        const VuRun run = RunVu(0.5, rate);
        // Dividing by the amplitude of 0.5 shows that a settled sine reads very nearly its peak,
        // about 0.5008 here, with a tolerance of 0.2 %.
        EXPECT_NEAR(run.final / 0.5, 1.00166, 1.00166 * 0.002) << rate;
        // The limits allow 300 ms plus or minus 10 %.
        EXPECT_GE(run.timeTo99, 0.270) << rate;
        EXPECT_LE(run.timeTo99, 0.330) << rate;
        // Overshoot is relative to the settled reading: a peak of 1.012 times that reading gives
        // 0.012, inside the 1 to 1.5 % range.
        const double overshoot = run.peak / run.final - 1.0;
        EXPECT_GE(overshoot, 0.01) << rate;
        EXPECT_LE(overshoot, 0.015) << rate;
    }
}

TEST(LevelMeter, PeakHoldsForOneTenthSecondThenFallsToATenthIn300Ms)
{
    const double rate = 44100.0;
    LevelMeter meter;
    meter.SetMode(MeterMode::Peak, rate);
    meter.ProcessSample(1.0, 0.0, 1);
    EXPECT_EQ(meter.Level(), 1.0);
    // 4410 zeros are 0.1 s at 44100 Hz. The level must still be exactly 1 after the last of them,
    // and the very next sample must lower it.
    for (int i = 0; i < 4410; ++i) {
        meter.ProcessSample(0.0, 0.0, 1);
    }
    EXPECT_EQ(meter.Level(), 1.0);
    meter.ProcessSample(0.0, 0.0, 1);
    EXPECT_LT(meter.Level(), 1.0);
    // Counting starts at 1 because the sample before the loop was already the first falling one.
    // Together they make 13230 samples, 0.3 s, after which a tenth remains.
    for (int i = 1; i < 13230; ++i) {
        meter.ProcessSample(0.0, 0.0, 1);
    }
    EXPECT_NEAR(meter.Level(), 0.1, 1e-9);
    // The maximum does not follow the fall; it keeps the highest level seen.
    EXPECT_EQ(meter.Maximum(), 1.0);
}

TEST(LevelMeter, RmsOfASineReadsItsPeakLevelAfterCalibration)
{
    const double rate = 48000.0;
    // 0.7 s holds 33600 samples, or 700 whole periods of 48 samples, so no partial period disturbs
    // the mean.
    const LevelMeter meter =
        MeterAfter(MeterMode::Rms, rate, Sine(1.0, 1000.0, rate, static_cast<std::size_t>(0.7 * rate)));
    EXPECT_NEAR(meter.Level(), std::sqrt(0.5), 1e-4);
    // This is 10^(3/20), a gain of exactly 3 dB. A sine's RMS lies 3.0103 dB below its peak, so
    // the calibrated reading ends 0.0103 dB short of zero, as the next check expects.
    EXPECT_NEAR(meter.CalibrationGain(), 1.4125375446227544, 1e-15);
    EXPECT_NEAR(Db(meter.Level() * meter.CalibrationGain()), -0.0103, 0.001);
}

TEST(LevelMeter, SelectChoosesTheMeasuredChannelAndUnknownModesMeterPeaks)
{
    LevelMeter meter;
    // The value is cast in because it stands for no known mode; it must fall back to peak metering
    // and not leave the meter without a kind.
    meter.SetMode(static_cast<MeterMode>(7), 48000.0);
    EXPECT_EQ(meter.Kind(), MeterKind::SamplePeak);
    // Only the first input carries signal, so selector 2 must read zero. With selector 1 the same
    // pair reads full scale.
    meter.ProcessSample(1.0, 0.0, 2);
    EXPECT_EQ(meter.Level(), 0.0);
    meter.ProcessSample(1.0, 0.0, 1);
    EXPECT_EQ(meter.Level(), 1.0);
}

TEST(LevelMeter, ClearAndSetModeResetEveryReading)
{
    LevelMeter meter;
    meter.SetMode(MeterMode::Rms, 48000.0);
    for (double s : Sine(0.8, 440.0, 48000.0, 4800)) {
        meter.ProcessSample(s, s, 1);
        // ProcessSample alone leaves the follower to its caller, so it is fed here; otherwise its
        // zero after Clear would prove nothing.
        meter.Follower().Update(meter.Level() * meter.CalibrationGain());
    }
    // The zero checks below mean something only if the meter had a reading to lose.
    ASSERT_GT(meter.Maximum(), 0.0);
    meter.Clear();
    EXPECT_EQ(meter.Level(), 0.0);
    EXPECT_EQ(meter.Maximum(), 0.0);
    EXPECT_EQ(meter.Follower().Value(), 0.0);
    // The window was emptied too: one quiet sample reads only itself.
    meter.ProcessSample(0.0, 0.0, 1);
    EXPECT_EQ(meter.Level(), 0.0);
}

TEST(LevelMeter, UnusableRatesAreRefusedAndChangeNothing)
{
    LevelMeter meter;
    ASSERT_TRUE(meter.SetMode(MeterMode::Peak, 48000.0));
    // Leaves a reading of 0.5 behind, so a refused call that had already reset or switched the
    // meter would be noticed.
    meter.ProcessSample(0.5, 0.0, 1);
    // Zero, negative, NaN and infinity each need refusing. A test such as rate <= 0 would let the
    // last two through.
    for (double rate : {0.0, -48000.0, std::nan(""), HUGE_VAL}) {
        EXPECT_FALSE(meter.SetMode(MeterMode::EbuShortTerm, rate));
        EXPECT_EQ(meter.Kind(), MeterKind::SamplePeak);
        EXPECT_EQ(meter.Level(), 0.5);
    }
}

TEST(LevelMeter, ProcessSampleAllocatesNothing)
{
    for (MeterMode mode :
         {MeterMode::Peak, MeterMode::Rms, MeterMode::EbuMomentary, MeterMode::EbuShortTerm, MeterMode::Vu}) {
        LevelMeter meter;
        meter.SetMode(mode, 48000.0);
        // Created after SetMode, so a mode may allocate its window during setup but nothing once
        // samples arrive.
        ostrel::test::AllocationCounter counter;
        for (int i = 0; i < 1000; ++i) {
            meter.ProcessSample(0.25 * std::sin(0.01 * i), 0.0, 1);
        }
        EXPECT_EQ(counter.Count(), 0u);
    }
}

// A chunk of meters run together reads what each meter reads sample by sample, bit for bit,
// through silence, negative zero, huge values, infinity and NaN.
struct ChunkCase {
    const char* name;
    // Only the first count entries are used; the initialisers may leave the others out.
    MeterMode modes[4];
    int count;
    double special; // written into each signal's second half at a few places; 0 for none
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const ChunkCase& c, std::ostream* out)
{
    *out << c.name;
}

class LevelMeterChunk : public ::testing::TestWithParam<ChunkCase> {};

// Ordinary comparison treats 0.0 and -0.0 as equal and NaN as unequal to itself. Comparing the bit
// patterns detects the first difference and accepts matching NaNs.
std::uint64_t Bits(double x)
{
    return std::bit_cast<std::uint64_t>(x);
}

TEST_P(LevelMeterChunk, ReadsAsSampleBySample)
{
    const ChunkCase& c = GetParam();
    constexpr double kRate = 48000.0;
    constexpr std::size_t kLength = 9000;
    LevelMeter chunked[4];
    LevelMeter reference[4];
    std::vector<double> signals[4];
    for (int k = 0; k < c.count; ++k) {
        chunked[k].SetMode(c.modes[k], kRate);
        reference[k].SetMode(c.modes[k], kRate);
        signals[k] = PinkNoise(kLength, 11u + unsigned(k));
        // Silence (the needle and the holds fall), negative zeros, and one channel far louder.
        std::fill(signals[k].begin() + 2000, signals[k].begin() + 5000, k == 1 ? -0.0 : 0.0);
        // 1e150 is chosen so that squares, around 1e300, still fit in a double. A pair that shared
        // state or scaling between neighbours would lose the quieter meter's value beside it.
        if (k == 2) {
            for (double& x : signals[k]) {
                x *= 1e150;
            }
        }
        if (c.special != 0.0) {
            // Meter 0 gets the value at samples 4500, 6000 and 7500, and each further meter 37
            // samples later, so neighbours do not meet it in the same frame. The first place lies
            // inside the silent stretch. NaN passes the check above because it compares unequal to
            // zero.
            for (std::size_t n = kLength / 2 + 37 * std::size_t(k); n < kLength; n += 1500) {
                signals[k][n] = c.special;
            }
        }
    }
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> chunkLength(1, 64);
    for (std::size_t at = 0; at < kLength;) {
        // Chunk lengths vary from 1 to 64 with a fixed seed, so state is carried over at many
        // different boundaries. The last chunk is cut to what remains.
        const int frames = std::min(chunkLength(rng), int(kLength - at));
        LevelMeter* meters[4];
        const double* inputs[4];
        for (int k = 0; k < c.count; ++k) {
            meters[k] = &chunked[k];
            inputs[k] = signals[k].data() + at;
            for (int n = 0; n < frames; ++n) {
                const double x = inputs[k][n];
                reference[k].ProcessSample(x, x, 1);
                // The follower gets the absolute calibrated level after every sample. ProcessChunk
                // receives no such call from the test, so it has to do this update itself, once
                // per frame and not once per chunk.
                reference[k].Follower().Update(
                    std::fabs(reference[k].Level() * reference[k].CalibrationGain()));
            }
        }
        // Takes one meter pointer and one input pointer per entry, each input already moved to the
        // current position.
        LevelMeter::ProcessChunk(meters, inputs, c.count, frames);
        at += std::size_t(frames);
        for (int k = 0; k < c.count; ++k) {
            // Checking after every chunk places a mismatch within at most 64 samples, and ASSERT
            // stops there before the difference spreads.
            ASSERT_EQ(Bits(chunked[k].Level()), Bits(reference[k].Level())) << "meter " << k << " at " << at;
            ASSERT_EQ(Bits(chunked[k].Maximum()), Bits(reference[k].Maximum()))
                << "meter " << k << " at " << at;
            ASSERT_EQ(Bits(chunked[k].Follower().Value()), Bits(reference[k].Follower().Value()))
                << "meter " << k << " at " << at;
        }
    }
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr MeterMode kVu = MeterMode::Vu;
constexpr MeterMode kPeak = MeterMode::Peak;

// The cases vary how meters can be grouped: one pair, two pairs, an odd meter left over and a pair
// broken by another kind. In MixedKinds the peak meter at index 2 is also the one with the huge
// signal. Special values run through Vu, peak and RMS meters.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LevelMeterChunk,
    ::testing::Values(ChunkCase{"VuPair", {kVu, kVu}, 2, 0.0},
                      ChunkCase{"VuTwoPairs", {kVu, kVu, kVu, kVu}, 4, 0.0},
                      ChunkCase{"VuInfinity", {kVu, kVu, kVu, kVu}, 4, -kInf},
                      ChunkCase{"VuNaN", {kVu, kVu, kVu, kVu}, 4, kNaN},
                      ChunkCase{"PeakTwoPairs", {kPeak, kPeak, kPeak, kPeak}, 4, 0.0},
                      ChunkCase{"PeakNaN", {kPeak, kPeak}, 2, -kNaN},
                      ChunkCase{"Rms", {MeterMode::Rms, MeterMode::Rms}, 2, kInf},
                      ChunkCase{"Loudness", {MeterMode::EbuMomentary, MeterMode::EbuShortTerm}, 2, 0.0},
                      ChunkCase{"MixedKinds", {kVu, kVu, kPeak, kVu}, 4, 0.0},
                      ChunkCase{"OddCount", {kVu, kVu, kVu}, 3, 0.0}),
    [](const ::testing::TestParamInfo<ChunkCase>& info) { return std::string(info.param.name); });

TEST(MeterDisplayFollower, RisesAtOnceHoldsTwoSecondsThenFallsToATenthIn100Ms)
{
    const double rate = 1000.0; // a coarse rate keeps the counts readable
    MeterDisplayFollower follower;
    follower.SetRate(rate);
    follower.Clear();
    // 20 / ln 10 is about 8.686, the factor that turns a natural logarithm of a gain into dB.
    EXPECT_DOUBLE_EQ(follower.DbFactor(), 20.0 / std::numbers::ln10);
    follower.Update(0.5);
    EXPECT_EQ(follower.Value(), 0.5);
    // 2000 updates at 1000 Hz are the full two seconds of hold. The lower input of 0.1 must not
    // move the value during them.
    for (int i = 0; i < 2000; ++i) {
        follower.Update(0.1);
    }
    EXPECT_EQ(follower.Value(), 0.5);
    for (int i = 0; i < 100; ++i) {
        follower.Update(0.1);
    }
    // Falls towards the current level: a tenth of the distance left after 0.1 s.
    EXPECT_NEAR(follower.Value(), 0.1 + 0.4 * 0.1, 1e-12);
    // 0.3 is below the old peak of 0.5 but above the fallen value of 0.14, so it counts as a rise
    // and is taken over at once.
    follower.Update(0.3);
    EXPECT_EQ(follower.Value(), 0.3);
}

TEST(MeterDisplayFollower, WaitsForARiseAfterClear)
{
    MeterDisplayFollower follower;
    follower.SetRate(48000.0);
    // Zero input is no rise over the starting value of zero, so the follower must stay exactly
    // there.
    for (int i = 0; i < 10; ++i) {
        follower.Update(0.0);
    }
    EXPECT_EQ(follower.Value(), 0.0);
}

} // namespace
