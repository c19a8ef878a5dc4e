// The engine half of the meter display: its interval gate, the readings, needles, lamps, texts
// and bars of one snapshot, and the hand-over to the GUI thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tests/engine/StripEngineFixture.h"
#include "tests/engine/StripEngineProbe.h"

namespace {

// A reduction meter value that stands for a gain of `db`.
double ReductionOf(double db)
{
    return 1.0 - std::pow(10.0, db / 20.0);
}

} // namespace

TEST(StripEngineMeterDisplay, ActsOncePerIntervalAndHandsTheNewestSnapshotOver)
{
    EngineFixture e(4);
    StripEngine& p = *e.engine;
    ASSERT_EQ(StripEngineProbe::Meters(p).updateSamples, 4410);
    EXPECT_EQ(p.TakeNewestMeterSnapshot(), nullptr);
    for (int i = 0; i < 4409; ++i) {
        p.UpdateMeterDisplay();
    }
    EXPECT_EQ(p.TakeNewestMeterSnapshot(), nullptr);
    p.UpdateMeterDisplay();
    const MeterDisplaySnapshot* s = p.TakeNewestMeterSnapshot();
    ASSERT_NE(s, nullptr);
    const unsigned first = s->serial;
    for (int i = 0; i < 2 * 4410; ++i) {
        p.UpdateMeterDisplay();
    }
    s = p.TakeNewestMeterSnapshot();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->serial, first + 2); // the newer of the two
    EXPECT_EQ(p.TakeNewestMeterSnapshot(), nullptr);
}

// Advancing by runs of samples acts on the same samples as one step per sample, also when the
// interval shrinks below the count already reached.
TEST(StripEngineMeterDisplay, AdvancingByRunsActsAsStepsPerSample)
{
    EngineFixture runs, steps;
    StripEngine& a = *runs.engine;
    StripEngine& b = *steps.engine;
    std::srand(9);
    for (int k = 0; k < 400; ++k) {
        if (k == 200) {
            StripEngineProbe::Meters(a).updateSamples = StripEngineProbe::Meters(b).updateSamples = 7;
        }
        const int frames = std::rand() % 700;
        a.AdvanceMeterDisplay(frames);
        for (int n = 0; n < frames; ++n) {
            b.UpdateMeterDisplay();
        }
        ASSERT_EQ(StripEngineProbe::Meters(a).updateCounter, StripEngineProbe::Meters(b).updateCounter) << k;
        ASSERT_EQ(StripEngineProbe::Meters(a).snapshotSerial, StripEngineProbe::Meters(b).snapshotSerial)
            << k;
    }
    EXPECT_GT(StripEngineProbe::Meters(a).snapshotSerial, 100u);
}

TEST(StripEngineMeterDisplay, RmsReadingAgainstItsReference)
{
    EngineFixture e;
    StripEngine& p = *e.engine;
    p.GetSettings().meterMode = 1; // RMS
    p.GetSettings().meterRMSRef = -18.0;
    p.GetSettings().meterDisplayMode = 0; // In
    p.ReinitDSP();
    // -20 dBFS after the +3 dB calibration.
    const double dc = 0.1 / StripEngineProbe::Meters(p).levels[StripEngine::kMeterInLeft].CalibrationGain();
    for (int i = 0; i < 3 * 44100; ++i) {
        p.MeterInputs(dc, dc);
    }
    MeterDisplaySnapshot s;
    p.ComputeMeterSnapshot(s);
    for (const MeterDisplaySnapshot::Side& side : s.sides) {
        EXPECT_NEAR(side.needle, 0.625, 1e-3);
        EXPECT_EQ(side.lamp, 0.0);
        EXPECT_STREQ(side.referenceText, "-18");
        EXPECT_STREQ(side.modeText, "RMS");
        EXPECT_STREQ(side.heldText, "-2.0");
        EXPECT_STREQ(side.peakText, "-2.0");
    }
    EXPECT_FALSE(s.bypassed);
}

TEST(StripEngineMeterDisplay, LampLightsAboveTheReferenceAndSilenceReadsInf)
{
    EngineFixture e;
    StripEngine& p = *e.engine;
    p.GetSettings().meterMode = 0; // PEAK
    p.GetSettings().meterPeakRef = -6.0;
    p.ReinitDSP();
    MeterDisplaySnapshot s;
    p.ComputeMeterSnapshot(s);
    EXPECT_EQ(s.sides[0].needle, 0.0);
    EXPECT_STREQ(s.sides[0].heldText, "-INF");
    EXPECT_STREQ(s.sides[0].peakText, "-INF");
    EXPECT_STREQ(s.sides[0].modeText, "PEAK");
    for (int i = 0; i < 100; ++i) {
        p.MeterInputs(0.6, 0.0); // about 1.56 dB above -6 dBFS on the left only
    }
    p.ComputeMeterSnapshot(s);
    EXPECT_EQ(s.sides[0].lamp, 1.0);
    EXPECT_EQ(s.sides[1].lamp, 0.0);
}

TEST(StripEngineMeterDisplay, GainReductionModeAndBars)
{
    EngineFixture e;
    StripEngine& p = *e.engine;
    p.GetSettings().meterDisplayMode = 1; // Gr
    MeterDisplaySnapshot s;
    p.ComputeMeterSnapshot(s);
    for (const MeterDisplaySnapshot::Side& side : s.sides) {
        EXPECT_NEAR(side.needle, 0.745, 1e-12);
        EXPECT_EQ(side.lamp, 0.0);
        EXPECT_STREQ(side.referenceText, " ");
        EXPECT_STREQ(side.modeText, "GR");
        EXPECT_STREQ(side.heldText, "0.0");
    }
    EXPECT_EQ(s.clipLed, 0.0);

    struct BarCase {
        double db;
        int bar;
        double expected;
    };
    const BarCase cases[] = {
        {-30.0, kModComp1, 1.0}, {-7.5, kModComp2, 0.5}, {-30.0, kModGate1, 0.5},
        {-66.0, kModGate2, 1.1}, {0.0, kModLimit2, 0.0},
    };
    // The clipper reduces a loud pair (its meter reads while it is off): LED lit.
    p.SetClipCeiling(-6.0);
    EngineFixture::Signal o0, o1;
    e.Run(EngineFixture::Signal(10, 0.9), EngineFixture::Signal(10, 0.9), {}, 10, &o0, &o1);
    for (const BarCase& c : cases) {
        p.GetModules().Meter(c.bar)->value = ReductionOf(c.db);
    }
    p.GetModules().dees[0].meter.value = 1.0; // full reduction reads as the floor
    p.ComputeMeterSnapshot(s);
    for (const BarCase& c : cases) {
        EXPECT_NEAR(s.bars[c.bar], c.expected, 1e-12) << c.bar;
    }
    EXPECT_EQ(s.bars[kModDeesser1], 1.0);
    EXPECT_EQ(s.clipLed, 1.0);
}

TEST(StripEngineMeterDisplay, BypassedDisplayRestsAndBlanks)
{
    EngineFixture e;
    StripEngine& p = *e.engine;
    p.GetSettings().bypass = 1;
    p.GetModules().comp[0].meter.value = 0.5;
    MeterDisplaySnapshot s;
    p.ComputeMeterSnapshot(s);
    EXPECT_TRUE(s.bypassed);
    for (const MeterDisplaySnapshot::Side& side : s.sides) {
        EXPECT_EQ(side.needle, 0.0);
        EXPECT_EQ(side.heldNeedle, 0.0);
        EXPECT_EQ(side.lamp, 0.0);
        EXPECT_STREQ(side.heldText, "-INF");
        EXPECT_STREQ(side.peakText, "-INF");
        EXPECT_STREQ(side.modeText, "    ");
        EXPECT_STREQ(side.referenceText, "    ");
    }
    EXPECT_EQ(s.bars[kModComp1], 0.0);
}
