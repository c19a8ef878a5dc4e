// The engine half of the meter display: its interval gate, the readings, needles, lamps, texts
// and bars of one snapshot, and the hand-over to the GUI thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tests/engine/OstrelEngineFixture.h"

namespace {

// A reduction meter value that stands for a gain of `db`.
double ReductionOf(double db)
{
    // A meter holds one minus the gain, so 0 dB gives 0 and -7.5 dB gives about 0.578. No decibel
    // value used here reaches 1, which is why full reduction is set directly further down.
    return 1.0 - std::pow(10.0, db / 20.0);
}

} // namespace

TEST(OstrelMeterDisplay, ActsOncePerIntervalAndHandsTheNewestSnapshotOver)
{
    EngineFixture e(4);
    Ostrel& p = *e.plug;
    // The counts below rest on this interval of 4410 calls, so the test stops if it differs.
    ASSERT_EQ(OstrelProbe::Meters(p).updateSamples, 4410);
    EXPECT_EQ(OstrelProbe::Meters(p).snapshots.TakeNewest(), nullptr);
    // One call short of the interval must publish nothing; the call after the next check is the
    // 4410th.
    for (int i = 0; i < 4409; ++i) {
        p.UpdateMeterDisplay();
    }
    EXPECT_EQ(OstrelProbe::Meters(p).snapshots.TakeNewest(), nullptr);
    p.UpdateMeterDisplay();
    const MeterDisplaySnapshot* s = OstrelProbe::Meters(p).snapshots.TakeNewest();
    ASSERT_NE(s, nullptr);
    // The serial is kept by value because s is pointed at another snapshot below.
    const unsigned first = s->serial;
    // Two full intervals pass without a take, so the first of the two snapshots is replaced before
    // anyone reads it.
    for (int i = 0; i < 2 * 4410; ++i) {
        p.UpdateMeterDisplay();
    }
    s = OstrelProbe::Meters(p).snapshots.TakeNewest();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->serial, first + 2); // the newer of the two
    // A snapshot is handed over once; a second take without a new one gives null.
    EXPECT_EQ(OstrelProbe::Meters(p).snapshots.TakeNewest(), nullptr);
}

// Advancing by runs of samples acts on the same samples as one step per sample, also when the
// interval shrinks below the count already reached.
TEST(OstrelMeterDisplay, AdvancingByRunsActsAsStepsPerSample)
{
    EngineFixture runs, steps;
    Ostrel& a = *runs.plug;
    Ostrel& b = *steps.plug;
    std::srand(9);
    for (int k = 0; k < 400; ++k) {
        if (k == 200) {
            // With an interval of 7, one run of up to 699 samples spans many intervals, so a
            // single advance has to act repeatedly and still keep the remainder.
            OstrelProbe::Meters(a).updateSamples = OstrelProbe::Meters(b).updateSamples = 7;
        }
        // The length goes from 0 to 699; an empty run must leave the counter and the serial as
        // they were.
        const int frames = std::rand() % 700;
        a.AdvanceMeterDisplay(frames);
        for (int n = 0; n < frames; ++n) {
            b.UpdateMeterDisplay();
        }
        // Equal counters show that both engines stand at the same place in the interval, and equal
        // serials that they made the same number of snapshots.
        ASSERT_EQ(OstrelProbe::Meters(a).updateCounter, OstrelProbe::Meters(b).updateCounter) << k;
        ASSERT_EQ(OstrelProbe::Meters(a).snapshotSerial, OstrelProbe::Meters(b).snapshotSerial) << k;
    }
    // The second half alone should make about 200 x 350 / 7 = 10000 snapshots, so this low bound
    // only rules out two idle displays that agree trivially.
    EXPECT_GT(OstrelProbe::Meters(a).snapshotSerial, 100u);
}

TEST(OstrelMeterDisplay, RmsReadingAgainstItsReference)
{
    EngineFixture e;
    Ostrel& p = *e.plug;
    OstrelProbe::Settings(p).meterMode = 1; // RMS
    OstrelProbe::Settings(p).meterRMSRef = -18.0;
    OstrelProbe::Settings(p).meterDisplayMode = 0; // In
    p.ReinitDSP();
    // -20 dBFS after the +3 dB calibration.
    const double dc = 0.1 / OstrelProbe::Meters(p).levels[StripEngine::kMeterInLeft].CalibrationGain();
    // The steady level runs long enough for the RMS average to settle within the needle's
    // tolerance, and both sides get the same input because they are checked against the same
    // values.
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
        // The text is relative to the reference: -20 dBFS against -18 gives -2.0. Being below the
        // reference is also why the lamp stays dark.
        EXPECT_STREQ(side.heldText, "-2.0");
        EXPECT_STREQ(side.peakText, "-2.0");
    }
    EXPECT_FALSE(s.bypassed);
}

TEST(OstrelMeterDisplay, LampLightsAboveTheReferenceAndSilenceReadsInf)
{
    EngineFixture e;
    Ostrel& p = *e.plug;
    OstrelProbe::Settings(p).meterMode = 0; // PEAK
    OstrelProbe::Settings(p).meterPeakRef = -6.0;
    p.ReinitDSP();
    MeterDisplaySnapshot s;
    // Taken before any input, this snapshot covers a level of zero, which has no finite decibel
    // value and must show as text with the needle at rest.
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
    // The right side was fed silence, so a lamp shared between the sides would fail here.
    EXPECT_EQ(s.sides[1].lamp, 0.0);
}

TEST(OstrelMeterDisplay, GainReductionModeAndBars)
{
    EngineFixture e;
    Ostrel& p = *e.plug;
    OstrelProbe::Settings(p).meterDisplayMode = 1; // Gr
    MeterDisplaySnapshot s;
    p.ComputeMeterSnapshot(s);
    for (const MeterDisplaySnapshot::Side& side : s.sides) {
        // No reduction is not the bottom of the scale: at 0 dB the needle stands at 0.745, while
        // silence and bypass put it at 0.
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
    // The expected bars follow different scales. The gates' points fit a straight line, 30 / 60 =
    // 0.5 and 66 / 60 = 1.1, so a gate's bar may pass 1. The compressors' points fit a square
    // root: 7.5 / 30 is 0.25, whose root is 0.5.
    const BarCase cases[] = {
        {-30.0, kModComp1, 1.0}, {-7.5, kModComp2, 0.5}, {-30.0, kModGate1, 0.5},
        {-66.0, kModGate2, 1.1}, {0.0, kModLimit2, 0.0},
    };
    for (const BarCase& c : cases) {
        // The values go straight into the meters without running audio, and each case uses another
        // module, so none overwrites another.
        OstrelProbe::Modules(p).Meter(c.bar)->value = ReductionOf(c.db);
    }
    OstrelProbe::Modules(p).dees[0].meter.value = 1.0; // full reduction reads as the floor
    OstrelProbe::Meters(p).clip.value = 0.1;           // the clipper reduces: LED lit
    p.ComputeMeterSnapshot(s);
    for (const BarCase& c : cases) {
        EXPECT_NEAR(s.bars[c.bar], c.expected, 1e-12) << c.bar;
    }
    // Unlike the gate's 1.1, the de-esser's bar stops at exactly 1 even for full reduction.
    EXPECT_EQ(s.bars[kModDeesser1], 1.0);
    // A clipper value of only 0.1 lights the LED fully: it is on or off, not proportional.
    EXPECT_EQ(s.clipLed, 1.0);
}

TEST(OstrelMeterDisplay, BypassedDisplayRestsAndBlanks)
{
    EngineFixture e;
    Ostrel& p = *e.plug;
    OstrelProbe::Settings(p).bypass = 1;
    // Half the gain taken away would raise this bar if the display were active, so the zero
    // expected at the end comes from the bypass and not from an idle meter.
    OstrelProbe::Modules(p).comp[0].meter.value = 0.5;
    MeterDisplaySnapshot s;
    p.ComputeMeterSnapshot(s);
    EXPECT_TRUE(s.bypassed);
    for (const MeterDisplaySnapshot::Side& side : s.sides) {
        EXPECT_EQ(side.needle, 0.0);
        EXPECT_EQ(side.heldNeedle, 0.0);
        EXPECT_EQ(side.lamp, 0.0);
        EXPECT_STREQ(side.heldText, "-INF");
        EXPECT_STREQ(side.peakText, "-INF");
        // The blanks are four spaces, whereas the missing reference in reduction mode is a single
        // one; the comparison is exact.
        EXPECT_STREQ(side.modeText, "    ");
        EXPECT_STREQ(side.referenceText, "    ");
    }
    EXPECT_EQ(s.bars[kModComp1], 0.0);
}
