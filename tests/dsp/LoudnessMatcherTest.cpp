// Loudness matcher: matching gains on the 6 dB-per-doubling scale, limits, silence and delay alignment.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/LoudnessMatcher.h"
#include "support/AllocationCounter.h"

namespace {

constexpr double kRate = 48000.0;

// The gain after `seconds` of a stereo tone at the input and the same tone scaled at the output.
double SteadyGain(int mode, double outputScale, double seconds)
{
    LoudnessMatcher matcher;
    matcher.Setup(mode, 0, kRate);
    double gain = 0.0;
    for (int i = 0; i < static_cast<int>(seconds * kRate); ++i) {
        const double l = 0.5 * std::sin(0.07 * i);
        const double r = 0.3 * std::sin(0.05 * i + 1.0);
        gain = matcher.ComputeGain(l, r, outputScale * l, outputScale * r);
    }
    return gain;
}

struct SteadyCase {
    double outputScale;
    double gain;
};

class LoudnessMatcherSteady : public ::testing::TestWithParam<SteadyCase> {};

TEST_P(LoudnessMatcherSteady, AnswersTheMatchingGain)
{
    for (int mode : {1, 2}) {
        EXPECT_NEAR(SteadyGain(mode, GetParam().outputScale, 0.5), GetParam().gain, 1e-9) << mode;
    }
}

// Half the amplitude is 6 dB on this scale, so the answer is 10^(6/20); 20 dB down hits the +12 dB limit.
INSTANTIATE_TEST_SUITE_P(Ratios, LoudnessMatcherSteady,
                         ::testing::Values(SteadyCase{1.0, 1.0}, SteadyCase{0.5, std::pow(10.0, 6.0 / 20.0)},
                                           SteadyCase{2.0, std::pow(10.0, -6.0 / 20.0)},
                                           SteadyCase{0.1, std::pow(10.0, 12.0 / 20.0)},
                                           SteadyCase{10.0, std::pow(10.0, -12.0 / 20.0)}));

TEST(LoudnessMatcher, HalfAmplitudeGives1995And20DbDownGives3981)
{
    EXPECT_NEAR(SteadyGain(1, 0.5, 0.5), 1.995, 0.0005);
    EXPECT_NEAR(SteadyGain(1, 0.1, 0.5), 3.981, 0.0005);
}

TEST(LoudnessMatcher, OffAnswersOne)
{
    LoudnessMatcher matcher;
    matcher.Setup(0, 10, kRate);
    EXPECT_EQ(matcher.ComputeGain(0.5, 0.5, 0.01, 0.01), 1.0);
    EXPECT_EQ(matcher.ComputeGain(0.0, 0.0, 0.0, 0.0), 1.0);
}

TEST(LoudnessMatcher, SilenceAnswersZeroAndOneSidedSilenceHitsALimit)
{
    LoudnessMatcher matcher;
    matcher.Setup(1, 0, kRate);
    EXPECT_EQ(matcher.ComputeGain(0.0, 0.0, 0.0, 0.0), 0.0);
    EXPECT_NEAR(matcher.ComputeGain(0.0, 0.0, 0.5, 0.5), std::pow(10.0, -12.0 / 20.0), 1e-12);
    matcher.Setup(1, 0, kRate);
    EXPECT_NEAR(matcher.ComputeGain(0.5, 0.5, 0.0, 0.0), std::pow(10.0, 12.0 / 20.0), 1e-12);
}

// The input power is delayed to meet the latency of the processed output: an impulse at the input
// and the same impulse `delay` samples later at the output then match exactly.
TEST(LoudnessMatcher, DelayAlignsTheInputWithTheLatentOutput)
{
    const int latency = 37;
    auto run = [&](int delay) {
        LoudnessMatcher matcher;
        matcher.Setup(1, delay, kRate);
        std::vector<double> gains;
        for (int i = 0; i < 400; ++i) {
            const double in = i == 0 ? 0.8 : 0.0;
            const double out = i == latency ? 0.8 : 0.0;
            gains.push_back(matcher.ComputeGain(in, 0.0, out, 0.0));
        }
        return gains;
    };
    const std::vector<double> aligned = run(latency);
    for (int i = 0; i < latency; ++i) {
        EXPECT_EQ(aligned[i], 0.0) << i;
    }
    for (int i = latency; i < 400; ++i) {
        EXPECT_NEAR(aligned[i], 1.0, 1e-12) << i;
    }
    // One sample short, the input arrives while the output is still silent: the +12 dB limit.
    const std::vector<double> early = run(latency - 1);
    EXPECT_NEAR(early[latency - 1], std::pow(10.0, 12.0 / 20.0), 1e-12);
}

TEST(LoudnessMatcher, NegativeDelayActsAsNone)
{
    LoudnessMatcher negative;
    LoudnessMatcher none;
    negative.Setup(2, -5, kRate);
    none.Setup(2, 0, kRate);
    for (int i = 0; i < 100; ++i) {
        const double in = std::sin(0.1 * i);
        const double out = 0.7 * std::sin(0.1 * i - 0.2);
        EXPECT_EQ(negative.ComputeGain(in, in, out, out), none.ComputeGain(in, in, out, out)) << i;
    }
}

TEST(LoudnessMatcher, SetupRestartsTheTrackers)
{
    LoudnessMatcher matcher;
    matcher.Setup(1, 0, kRate);
    for (int i = 0; i < 1000; ++i) {
        matcher.ComputeGain(0.5, 0.5, 0.5, 0.5);
    }
    matcher.Setup(2, 0, kRate);
    EXPECT_EQ(matcher.ComputeGain(0.0, 0.0, 0.0, 0.0), 0.0);
}

TEST(LoudnessMatcher, UnusableRatesAreRefused)
{
    LoudnessMatcher matcher;
    ASSERT_TRUE(matcher.Setup(1, 0, kRate));
    for (double rate : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        EXPECT_FALSE(matcher.Setup(2, 4, rate));
    }
    // Still the working set-up: no delay, matching on.
    EXPECT_NEAR(matcher.ComputeGain(0.5, 0.5, 0.25, 0.25), std::pow(10.0, 6.0 / 20.0), 1e-12);
}

TEST(LoudnessMatcher, ComputeGainAllocatesNothing)
{
    LoudnessMatcher matcher;
    matcher.Setup(1, 64, kRate);
    ostrel::test::AllocationCounter counter;
    for (int i = 0; i < 1000; ++i) {
        matcher.ComputeGain(0.1, 0.2, 0.3, 0.4);
    }
    EXPECT_EQ(counter.Count(), 0u);
}

} // namespace
