// Per-sample behaviour of the engine's own records: delay ring, gain-reduction follower, soft
// clipper and gate, against closed forms.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ClipperState.h"
#include "engine/DelayRing.h"
#include "engine/GainReductionMeter.h"
#include "engine/GateState.h"

TEST(DelayRing, StepDelaysByTheDelayAndZeroPassesThrough)
{
    for (int delay : {0, 1, 5, DelayRing::kCapacity}) {
        DelayRing ring;
        ring.Allocate(delay);
        for (int i = 0; i < 3 * DelayRing::kCapacity; ++i) {
            const double out = ring.Step(i + 1.0);
            const double expected = i - delay >= 0 ? i - delay + 1.0 : 0.0;
            ASSERT_EQ(out, delay == 0 ? i + 1.0 : expected) << "delay " << delay << " step " << i;
        }
    }
}

TEST(DelayRing, FeedKeepsTheHistoryForALaterStep)
{
    DelayRing ring;
    ring.Allocate(3);
    for (double v : {1.0, 2.0, 3.0, 4.0}) {
        ring.Feed(v);
    }
    EXPECT_EQ(ring.Step(5.0), 2.0);
    EXPECT_EQ(ring.Step(6.0), 3.0);
    ring.SetDelay(DelayRing::kCapacity + 10);
    EXPECT_EQ(ring.delay, DelayRing::kCapacity);
}

TEST(GainReductionMeter, RisesWithAttackHoldsThenReleases)
{
    const double rate = 1000.0;
    GainReductionMeter m;
    m.Configure(0.01, 0.27, 0.0, 0, rate);
    const double attack = std::pow(10.0, -1.0 / (0.01 * rate));
    const double release = std::pow(10.0, -1.0 / (0.27 * rate));
    m.Update(0.5);
    EXPECT_DOUBLE_EQ(m.value, 0.5 * (1.0 - attack));
    EXPECT_EQ(m.state, GainReductionMeter::kHolding);
    const double v = m.value;
    // Hold 0: the first lower input releases at once.
    m.Update(0.0);
    EXPECT_EQ(m.state, GainReductionMeter::kReleasing);
    EXPECT_DOUBLE_EQ(m.value, v * release);
    EXPECT_DOUBLE_EQ(m.peak, 0.5);
}

TEST(GainReductionMeter, HeldMeterHoldsTwoSecondsOfSamples)
{
    const double rate = 100.0;
    GainReductionMeter m;
    m.Configure(0.0, 0.1, 2.0, 0, rate);
    ASSERT_EQ(m.hold, 200);
    m.Update(0.8);
    EXPECT_EQ(m.value, 0.8); // attack factor 0: instant rise
    for (int i = 0; i < 200; ++i) {
        m.Update(0.0);
        ASSERT_EQ(m.value, 0.8) << i;
    }
    m.Update(0.0);
    EXPECT_DOUBLE_EQ(m.value, 0.8 * std::pow(10.0, -1.0 / (0.1 * rate)));
}

TEST(GainReductionMeter, InvertedMeterTakesAGain)
{
    GainReductionMeter m;
    m.Configure(0.0, 0.1, 2.0, 1, 48000.0);
    m.Update(0.25);
    EXPECT_EQ(m.value, 0.75);
    EXPECT_EQ(m.Reading(), 0.25);
    m.Update(1.5); // above unity: no reduction, nothing rises
    EXPECT_EQ(m.value, 0.75);
}

// A module whose gain went NaN must not leave the meter NaN for good, nor a text the display cannot
// show: the reduction of such a gain is none, and such a reading is silence.
TEST(GainReductionMeter, ReductionAndDecibelsOfAReadingStayNumbers)
{
    const double nan = std::nan("");
    const struct {
        double gain, reduction;
    } reductions[] = {{0.25, 0.75}, {1.0, 0.0}, {2.0, 0.0}, {0.0, 1.0}, {nan, 0.0}};
    for (const auto& c : reductions) {
        EXPECT_EQ(GainReductionMeter::ReductionOf(c.gain), c.reduction) << c.gain;
    }

    EXPECT_NEAR(GainReductionMeter::ReadingDb(0.5), -6.0206, 1e-4);
    EXPECT_EQ(GainReductionMeter::ReadingDb(0.0), 0.0);
    EXPECT_EQ(GainReductionMeter::ReadingDb(1.0), -144.0); // full reduction reads exactly silence
    EXPECT_EQ(GainReductionMeter::ReadingDb(nan), -144.0);

    GainReductionMeter m;
    m.Configure(0.0, 0.0, 0.0, 0, 48000.0);
    m.Update(GainReductionMeter::ReductionOf(nan));
    m.Update(0.5);
    EXPECT_EQ(m.value, 0.5);
}

TEST(ClipperState, KneeAndTanhCurveFollowTheCeiling)
{
    const double kDbPerLn = 6.0 / std::log(2.0);
    for (double c : {0.0, -6.0, -60.0}) {
        ClipperState clip;
        clip.SetCeiling(c);
        const double top = std::pow(2.0, c / 6.0);
        const double knee = std::exp((c < 0 ? c - 0.01 : -0.01) / kDbPerLn);
        EXPECT_NEAR(clip.knee, knee, 1e-15);
        double g = 0.0;
        const double below = clip.Process(knee * 0.99, &g);
        EXPECT_EQ(below, knee * 0.99);
        EXPECT_EQ(g, 1.0);
        for (double x : {knee * 1.01, top, 2.0 * top, 100.0}) {
            const double expected = knee + (top - knee) * std::tanh((x - knee) / (top - knee));
            EXPECT_NEAR(clip.Process(x, &g), expected, 1e-15 * top) << c << " " << x;
            EXPECT_NEAR(clip.Process(-x, &g), -expected, 1e-15 * top);
            EXPECT_NEAR(g, expected / x, 1e-15);
            EXPECT_LE(clip.Process(x, &g), top * (1.0 + 1e-15));
        }
        EXPECT_EQ(clip.Process(0.0, &g), 0.0);
        EXPECT_EQ(g, 1.0);
    }
}

TEST(GateState, StepResponseFollowsAttackHoldAndRelease)
{
    const double rate = 1000.0;
    GateState gate;
    gate.Setup(-20.0, 1.0, 5.0, 10.0, 0, -72.0, rate);
    gate.Reset();
    EXPECT_EQ(gate.range, 0.0);
    // Closed from the first silent sample on, falling with the release factor.
    const double release = std::exp(-1.0 / (0.010 * rate));
    const double attack = std::exp(-1.0 / (0.001 * rate));
    const double hold = std::exp(-1.0 / (0.005 * rate));
    EXPECT_DOUBLE_EQ(gate.Step(0.0), release);
    EXPECT_EQ(gate.state, 1);
    double g = gate.gain;
    // A step above the threshold opens with the attack factor.
    EXPECT_DOUBLE_EQ(gate.Step(1.0), 1.0 + (g - 1.0) * attack);
    EXPECT_EQ(gate.state, 0);
    // Back to silence: the envelope decays with the hold factor.
    gate.Step(0.0);
    EXPECT_DOUBLE_EQ(gate.envelope, hold);
}

TEST(GateState, RangeAndExpanderTargets)
{
    GateState gate;
    gate.Setup(-20.0, 0.0, 0.0, 0.0, 0, -71.9, 48000.0);
    EXPECT_DOUBLE_EQ(gate.range, std::pow(10.0, -71.9 / 20.0));
    // Expander with the envelope at half the threshold: target 0.5; instant factors.
    gate.Setup(-20.0, 0.0, 0.0, 0.0, 1, -72.0, 48000.0);
    gate.Reset();
    EXPECT_DOUBLE_EQ(gate.Step(0.05), 0.5);
    gate.Setup(-20.0, 0.0, 0.0, 0.0, 1, -3.0, 48000.0);
    EXPECT_DOUBLE_EQ(gate.Step(0.05), std::pow(10.0, -3.0 / 20.0));
    // Hold 0: the envelope follows the level at once both ways.
    gate.Step(0.3);
    EXPECT_EQ(gate.envelope, 0.3);
    gate.Step(0.01);
    EXPECT_EQ(gate.envelope, 0.01);
}
