// De-esser: static curve, one-pole timing, listen modes, channel modes and the band's cookbook response.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "dsp/DeEsser.h"
#include "dsp/FilterResponse.h"
#include "support/AllocationCounter.h"

namespace {

// Feeds the de-esser steady levels, sines and noise, and checks gain and output against closed
// forms. Make prepares and sets up an instance from a Settings value, and the tests then call
// ProcessSample once per sample and read the gain or the two outputs afterwards. The main signal
// and the detector signal are separate arguments, so a test can drive the gain with a silent main
// input or measure the filters with a silent detector. The integer arguments choose the channel
// mode (1 processes the left channel only) and the listen mode (1 gives the difference signal, 2
// the band).
constexpr double kRate = 48000.0;

// Defaults from which each test changes only what it studies. Levels and gains are in decibels,
// attack and release in milliseconds, the frequency in Hz.
struct Settings {
    double threshold = -30.0;
    double ratio = 2.0;
    double attack = 1.0;
    double release = 50.0;
    // Negative also when the ratio boosts: -6 then limits the rise to +6 dB.
    double maxGr = -24.0;
    // 1 is the bell; 0 and 2 are shelves.
    int type = 2;
    double freq = 6000.0;
    double q = 0.7;
    double gain = 0.0;
    double output = 0.0;
};

DeEsser Make(const Settings& s, double rate = kRate)
{
    DeEsser d;
    // Comes before Setup, which receives no rate of its own although its times and filter
    // frequency depend on one.
    d.Prepare(rate);
    d.Setup(s.threshold, s.ratio, s.attack, s.release, s.maxGr, s.type, s.freq, s.q, s.gain, s.output);
    return d;
}

// Gain after a steady wide-band detector level (the closed form of the static curve).
double SettledGain(const Settings& s, double level)
{
    DeEsser d = Make(s);
    // 60000 samples are 1.25 s, or 25 of the default 50 ms release constants, which leaves about
    // 1e-11 of the starting distance and so stays within the 1e-9 tolerance.
    for (int i = 0; i < 60000; ++i) {
        d.ProcessSample(0.0, 0.0, level, level, 0, 0, false);
    }
    return d.CurrentGain();
}

struct CurveCase {
    double ratio;
    double threshold;
    double maxGr;
    double gain; // expected, linear
};

class DeEsserStaticCurve : public ::testing::TestWithParam<CurveCase> {};

TEST_P(DeEsserStaticCurve, SettlesOnTheClosedForm)
{
    const CurveCase c = GetParam();
    Settings s;
    s.ratio = c.ratio;
    s.threshold = c.threshold;
    s.maxGr = c.maxGr;
    // For a threshold of -30 dB the level lies 10 dB above it. Ratio 2 gives 10 x (1/2 - 1) = -5
    // dB, a gain of 0.562; ratio 0.5 gives +10 dB, which a range of -6 cuts back to +6 dB.
    EXPECT_NEAR(SettledGain(s, 0.1), c.gain, 1e-9);
}

// The detector level 0.1 is -20 dBFS; the target is (level / threshold)^(1/ratio - 1) within the range.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeEsserStaticCurve,
    ::testing::Values(CurveCase{0.5, -30.0, -6.0, std::pow(10.0, 6.0 / 20.0)}, // boost limited to 6 dB: 1.995
                      CurveCase{0.5, -30.0, -24.0, std::pow(10.0, 10.0 / 20.0)},
                      CurveCase{2.0, -30.0, -24.0, std::pow(10.0, -5.0 / 20.0)},
                      CurveCase{2.0, -30.0, -3.0, std::pow(10.0, -3.0 / 20.0)},
                      CurveCase{4.0, -10.0, -24.0, 1.0}, // below the threshold
                      CurveCase{1.0, -30.0, -24.0, 1.0}, CurveCase{2.0, -30.0, 0.0, 1.0}));

TEST(DeEsser, BoostOfRatioHalfSettlesAt1995)
{
    Settings s;
    s.ratio = 0.5;
    s.maxGr = -6.0;
    EXPECT_NEAR(SettledGain(s, 0.1), 1.995, 0.0005);
}

// The smoothed gain is a one-pole: after one time constant 1/e of the distance remains. Attack
// works toward a cut, release back from it once the side-chain falls silent.
TEST(DeEsser, AttackAndReleaseAreOnePoleTimeConstants)
{
    Settings s;
    s.attack = 10.0;
    s.release = 100.0;
    DeEsser d = Make(s);
    const double target = std::pow(10.0, -5.0 / 20.0);
    // 10 ms at 48 kHz is 480 samples, exactly one time constant.
    const int attackSamples = static_cast<int>(0.010 * kRate);
    for (int i = 0; i < attackSamples; ++i) {
        d.ProcessSample(0.0, 0.0, 0.1, 0.1, 0, 0, false);
    }
    EXPECT_NEAR((d.CurrentGain() - target) / (1.0 - target), std::exp(-1.0), 1e-9);
    // Twenty more time constants bring the gain close to its target before the release is
    // measured.
    for (int i = 0; i < 20 * attackSamples; ++i) {
        d.ProcessSample(0.0, 0.0, 0.1, 0.1, 0, 0, false);
    }
    const double cut = d.CurrentGain();
    const int releaseSamples = static_cast<int>(0.100 * kRate);
    for (int i = 0; i < releaseSamples; ++i) {
        d.ProcessSample(0.0, 0.0, 0.0, 0.0, 0, 0, false);
    }
    // Measured from the cut actually reached, not from the ideal target, so the small remainder of
    // the attack does not enter the result.
    EXPECT_NEAR((1.0 - d.CurrentGain()) / (1.0 - cut), std::exp(-1.0), 1e-9);
}

TEST(DeEsser, HeldGainFollowsACutAtOnceAndRises20DbIn300Ms)
{
    // Instant ballistics make the gain itself jump: to the -24 dB floor and back to 1.
    Settings s;
    s.threshold = -60.0;
    s.ratio = 10.0;
    s.attack = 0.0;
    s.release = 0.0;
    DeEsser d = Make(s);
    // A level 60 dB above the threshold at ratio 10 asks for 60 x (1/10 - 1) = -54 dB, which the
    // range limits to -24 dB. With zero attack a single sample gets there.
    d.ProcessSample(0.0, 0.0, 1.0, 1.0, 0, 0, false);
    const double floor = std::pow(10.0, -24.0 / 20.0);
    EXPECT_NEAR(d.CurrentGain(), floor, 1e-12);
    EXPECT_EQ(d.HeldGain(), d.CurrentGain());
    for (int i = 0; i < static_cast<int>(0.3 * kRate); ++i) {
        d.ProcessSample(0.0, 0.0, 0.0, 0.0, 0, 0, false);
    }
    EXPECT_EQ(d.CurrentGain(), 1.0);
    // After 14400 samples the held gain has risen from about 0.063 to 0.63, still below 1, while
    // the current gain is already back at 1.
    EXPECT_NEAR(d.HeldGain(), floor * 10.0, 1e-9);
}

TEST(DeEsser, DeltaWithRatioOneAndNoGainIsSilence)
{
    for (int type : {0, 1, 2}) {
        Settings s;
        s.ratio = 1.0;
        s.type = type;
        DeEsser d = Make(s);
        std::mt19937 gen(3);
        std::uniform_real_distribution<double> noise(-1.0, 1.0);
        double worst = 0.0;
        for (int i = 0; i < 4000; ++i) {
            const double l = noise(gen);
            const double r = noise(gen);
            // Ratio 1 holds the dynamic gain at 1 and 0 dB makes the band filter transparent, so
            // the difference between output and input can consist of rounding only.
            d.ProcessSample(l, r, l, r, 0, 1, true);
            worst = std::max({worst, std::fabs(d.OutputLeft()), std::fabs(d.OutputRight())});
        }
        EXPECT_LT(worst, 1e-12) << type;
    }
}

TEST(DeEsser, LeftModeLeavesTheRightChannelUntouched)
{
    Settings s;
    // A static band gain makes the left channel differ from its input, so a right channel
    // processed by mistake would show.
    s.gain = 6.0;
    DeEsser d = Make(s);
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (int i = 0; i < 2000; ++i) {
        const double l = noise(gen);
        const double r = noise(gen);
        d.ProcessSample(l, r, l, r, 1, 0, true);
        ASSERT_EQ(d.OutputRight(), r) << i;
    }
    d.ProcessSample(0.3, 0.4, 0.3, 0.4, 1, 1, true);
    // The right channel is not processed in this mode, so its difference signal is exactly zero.
    EXPECT_EQ(d.OutputRight(), 0.0);
}

TEST(DeEsser, StereoGivesIdenticalChannelsForIdenticalInputs)
{
    DeEsser d = Make(Settings{});
    std::mt19937 gen(9);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (int i = 0; i < 2000; ++i) {
        const double x = noise(gen);
        d.ProcessSample(x, x, x, x, 0, 0, true);
        // Compared exactly: equal inputs have to go through the same arithmetic with the same gain
        // on both sides.
        ASSERT_EQ(d.OutputLeft(), d.OutputRight()) << i;
    }
}

struct BandCase {
    int type;
    double gainDb;
    double expectedDbAtFreq; // the cookbook bell peaks at its gain, the shelves sit halfway at Freq
};

class DeEsserBandResponse : public ::testing::TestWithParam<BandCase> {};

TEST_P(DeEsserBandResponse, MatchesTheCookbookMagnitudeAtFreq)
{
    Settings s;
    // Ratio 1 and a silent detector keep the dynamic gain at 1, which leaves the band's static
    // gain as the only thing measured.
    s.ratio = 1.0;
    s.type = GetParam().type;
    s.gain = GetParam().gainDb;
    s.freq = 4000.0; // 12 samples per period at 48 kHz
    DeEsser d = Make(s);
    const double measured = filtertest::MeasuredGainDb(
        [&](double x) {
            d.ProcessSample(x, x, 0.0, 0.0, 0, 0, false);
            return d.OutputLeft();
        },
        s.freq, kRate, 4800, 200);
    EXPECT_NEAR(measured, GetParam().expectedDbAtFreq, 1e-6);
}

// Type 7 expects half its gain at the frequency, just like 0 and 2, so a number outside the three
// known types must still act as a shelf.
INSTANTIATE_TEST_SUITE_P(Types, DeEsserBandResponse,
                         ::testing::Values(BandCase{1, 9.0, 9.0}, BandCase{1, -12.0, -12.0},
                                           BandCase{0, 8.0, 4.0}, BandCase{2, -10.0, -5.0},
                                           BandCase{7, 6.0, 3.0}));

// Listening to the band passes the input through the listen filters whatever the threshold says.
TEST(DeEsser, BandListeningIgnoresTheDetectorSettings)
{
    Settings loose;
    loose.threshold = 0.0;
    Settings tight;
    tight.threshold = -60.0;
    tight.ratio = 8.0;
    DeEsser a = Make(loose);
    DeEsser b = Make(tight);
    for (int i = 0; i < 3000; ++i) {
        // 0.9 radians per sample is about 6.9 kHz at 48 kHz, near the 6 kHz band, so the tight
        // setting has something to react to.
        const double x = std::sin(0.9 * i);
        a.ProcessSample(x, x, x, x, 0, 2, true);
        b.ProcessSample(x, x, x, x, 0, 2, true);
        ASSERT_EQ(a.OutputLeft(), b.OutputLeft());
        ASSERT_EQ(a.OutputRight(), b.OutputRight());
    }
}

// Below 40 kHz the 20 kHz setting lies above Nyquist: it is limited to 0.99 × half the rate, so
// it designs the same filters as that limit and stays stable.
TEST(DeEsser, FrequencyAboveNyquistIsLimited)
{
    const double rate = 32000.0;
    for (int type : {0, 1, 2}) {
        Settings over;
        over.type = type;
        over.freq = 20000.0;
        over.q = 0.1;
        over.gain = -24.0;
        Settings limit = over;
        // 0.99 x 16000 = 15840 Hz.
        limit.freq = 0.99 * rate / 2.0;
        DeEsser a = Make(over, rate);
        DeEsser b = Make(limit, rate);
        std::mt19937 gen(11);
        std::uniform_real_distribution<double> noise(-1.0, 1.0);
        for (int i = 0; i < 4000; ++i) {
            const double x = noise(gen);
            a.ProcessSample(x, x, x, x, 0, 0, true);
            b.ProcessSample(x, x, x, x, 0, 0, true);
            ASSERT_EQ(a.OutputLeft(), b.OutputLeft()) << type << " " << i;
            // The input stays within 1 in magnitude, so this loose bound fails only if the filter
            // grows out of control.
            ASSERT_LT(std::fabs(a.OutputLeft()), 10.0);
        }
    }
}

TEST(DeEsser, UnusableRatesAreRefusedAndChangeNothing)
{
    DeEsser d = Make(Settings{});
    // Moves the gain away from 1 first; a refused Prepare that reset the state would then be
    // noticed.
    d.ProcessSample(0.0, 0.0, 1.0, 1.0, 0, 0, false);
    const double gain = d.CurrentGain();
    for (double rate : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        EXPECT_FALSE(d.Prepare(rate));
    }
    EXPECT_EQ(d.CurrentGain(), gain);
    // The instance must go on working with its previous rate after the refusals.
    d.ProcessSample(0.25, 0.25, 1.0, 1.0, 0, 0, false);
    EXPECT_TRUE(std::isfinite(d.OutputLeft()));
}

TEST(DeEsser, ProcessSampleAllocatesNothing)
{
    DeEsser d = Make(Settings{});
    ostrel::test::AllocationCounter counter;
    for (int listen : {0, 1, 2}) {
        for (int i = 0; i < 500; ++i) {
            // i % 2 alternates stereo and left-only processing within each listen mode, so the
            // count covers all six combinations.
            d.ProcessSample(0.5, -0.5, 0.5, -0.5, i % 2, listen, true);
        }
    }
    EXPECT_EQ(counter.Count(), 0u);
}

} // namespace
