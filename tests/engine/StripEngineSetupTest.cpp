// DSP set-up at every host rate and oversampling factor, component tolerances and compressor cores.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "model/ParamIndex.h"
#include "tests/engine/StripEngineFixture.h"
#include "tests/engine/StripEngineProbe.h"

namespace {

constexpr double kHostRates[] = {44100.0, 48000.0, 96000.0, 192000.0};
constexpr int kFactors[] = {1, 2, 4};

// The engine set up for a host rate and factor, as a rate change and a factor change leave it.
void SetUpFor(StripEngine& engine, double hostRate, int factor)
{
    engine.TakeHostFormat(hostRate, EngineFixture::kBlockSize);
    engine.SetOversamplingFactor(factor);
    // TakeHostFormat reports no change when only the factor moves, so the set-up is asked for
    // outright, and last, when rate and factor are both in place.
    engine.ReinitDSP();
}

// Distance on a logarithmic scale, the same in both directions: 2000 against 1000 and 500 against
// 1000 both give 0.301. Both values must be above zero.
double Decades(double a, double b)
{
    return std::abs(std::log10(a / b));
}

} // namespace

// One engine goes through all twelve combinations, so a length or rate left over from the previous
// one would be caught.
TEST(StripEngineSetupDSP, EveryRateAndFactor)
{
    EngineFixture fixture;
    StripEngine& engine = *fixture.engine;
    for (double host : kHostRates) {
        for (int factor : kFactors) {
            SCOPED_TRACE(testing::Message() << host << " Hz x " << factor);
            SetUpFor(engine, host, factor);
            const double r = host * factor;
            EXPECT_EQ(engine.ProcessingRate(), r);
            // The interval is 25 ms, truncated to whole samples: 1102 at 44.1 kHz.
            EXPECT_EQ(StripEngineProbe::Meters(engine).updateSamples, int(0.025 * r));
            EXPECT_EQ(StripEngineProbe::Meters(engine).updateCounter, 0);

            // This gives 133, 261 and 517 samples for the factors 1, 2 and 4. The bypass rings
            // stay at a delay of 0 since no limiter is on, while the solo rings get the look-ahead
            // of their limiter even when it is off.
            const int lookahead = 128 * factor + 5;
            EXPECT_EQ(engine.GetModules().limit[0].limiter.LatencySamples(), lookahead);
            for (const DelayRing& ring : StripEngineProbe::BypassRings(engine)) {
                EXPECT_EQ(ring.capacity, 2048);
                EXPECT_EQ(ring.delay, 0);
            }
            for (const LimiterModule& limiter : engine.GetModules().limit) {
                for (const DelayRing& ring : limiter.soloDelay) {
                    EXPECT_EQ(ring.capacity, 2048);
                    EXPECT_EQ(ring.delay, lookahead);
                }
            }

            // Designs run at the processing rate, marked oversampled above factor 1.
            const FilterBand& bell =
                engine.GetModules().eq[1].filters.band[EqualiserFilters::kMF][EqualiserFilters::kRight];
            EXPECT_EQ(bell.sampleRate, r);
            EXPECT_EQ(bell.oversampled, factor > 1);
            EXPECT_EQ(engine.GetModules().eq[0].filters.highPass[0].cascade.sampleRate, r);
            EXPECT_EQ(engine.GetModules().dees[1].strip.sideChain.highCutSecond.firstOrder.sampleRate, r);
            EXPECT_EQ(engine.GetModules().gate[1].gate.rate, r);

            // Saturation fluctuates at the host rate whatever the factor.
            for (const SaturationStage& stage : engine.GetModules().sat.stages) {
                EXPECT_EQ(stage.rate, host);
                EXPECT_EQ(stage.fluctuationInterval, int(0.2 * host));
            }

            // Multiplied up over 10 ms the factor gives 0.1: at 44.1 kHz that is 441 samples at
            // about 0.9948 each.
            EXPECT_DOUBLE_EQ(engine.GetModules().comp[0].meter.attackFactor,
                             std::pow(10.0, -1.0 / (0.01 * r)));
            EXPECT_EQ(StripEngineProbe::Meters(engine).heldLeft.hold, int(2.0 * r));
        }
    }
}

// Plain numbers check the formulas of the test above: 0.025 x 192000 = 4800 and 128 x 4 + 5 = 517.
TEST(StripEngineSetupDSP, FourTimes48kHz)
{
    EngineFixture fixture;
    StripEngine& engine = *fixture.engine;
    SetUpFor(engine, 48000.0, 4);
    EXPECT_EQ(StripEngineProbe::Meters(engine).updateSamples, 4800);
    EXPECT_EQ(engine.GetModules().limit[0].soloDelay[LimiterModule::kLeft].delay, 517);
    EXPECT_EQ(engine.GetModules().limit[1].soloDelay[LimiterModule::kSideRight].delay, 517);
}

TEST(StripEngineSetupDSP, ClipperInvertsOnlyItsOwnMeterAndAnalogNoiseSitsAtMinus87)
{
    EngineFixture fixture;
    StripEngine& engine = *fixture.engine;
    // The ceiling is written past SetClipCeiling, so it reaches the clippers through SetupDSP.
    engine.GetSettings().clipCeiling = 0.0;
    engine.SetupDSP();
    const StripEngine::Meters& meters = StripEngineProbe::Meters(engine);
    for (const GainReductionMeter* meter :
         {&meters.totalLeft, &meters.totalRight, &meters.heldLeft, &meters.heldRight}) {
        EXPECT_EQ(meter->invert, 0);
    }
    EXPECT_EQ(meters.clip.invert, 1);
    for (int module = 0; module < kNumModuleIds; ++module) {
        if (const GainReductionMeter* meter = engine.GetModules().Meter(module)) {
            EXPECT_EQ(meter->invert, 0) << module;
        }
    }
    EXPECT_DOUBLE_EQ(engine.GetModules().noise.level[0], 4.466835921509635e-05);
    // Ceiling 0 dB: the knee sits just below 1 and the curve tops out at 1.
    EXPECT_DOUBLE_EQ(StripEngineProbe::Dsp(engine).clipper[0].knee, std::pow(2.0, -0.01 / 6.0));
    EXPECT_DOUBLE_EQ(
        StripEngineProbe::Dsp(engine).clipper[0].knee + StripEngineProbe::Dsp(engine).clipper[0].range, 1.0);
}

// Oversampled, so a bell's stored gain is not moved by the Nyquist correction.
class StripEngineTolerances : public testing::Test {
protected:
    // The band's settings and the tolerance switch are written after SetupDSP, so they do nothing
    // until a test calls a set-up method itself, once it has seeded std::rand.
    void SetUp() override
    {
        engine.SetOversamplingFactor(2);
        engine.SetupDSP();
        EqBandSettings& hmf = engine.GetModules().eq[0].settings.bands[EqualiserFilters::kHMF];
        hmf.freq = 1000.0;
        hmf.gain = 6.0;
        hmf.q = 1.0;
        engine.GetSettings().eqTolerances = 1;
    }

    const FilterBand& Hmf(int channel) const
    {
        return engine.GetModules().eq[0].filters.band[EqualiserFilters::kHMF][channel];
    }

    EngineFixture fixture;
    // Bound to the fixture's engine, so it must be declared after fixture.
    StripEngine& engine = *fixture.engine;
};

// The limits are 1 % of each range: 0.03 of three decades of frequency, 0.36 of 36 dB of gain,
// 0.02 of two decades of Q. A band set to 1000 Hz may thus land between about 933 and 1072 Hz.
TEST_F(StripEngineTolerances, DrawsStayWithinOnePercentOfTheRange)
{
    std::srand(20261214);
    double largest[3] = {};
    for (int draw = 0; draw < 300; ++draw) {
        engine.SetupEQBand(0, EqualiserFilters::kHMF, -1);
        for (int ch = 0; ch < 2; ++ch) {
            const FilterBand& b = Hmf(ch);
            largest[0] = std::max(largest[0], Decades(b.frequency, 1000.0));
            largest[1] = std::max(largest[1], std::abs(b.gain - 6.0));
            largest[2] = std::max(largest[2], Decades(b.q, 1.0));
        }
        // The solo copies never carry an offset.
        EXPECT_EQ(engine.GetModules().eq[0].filters.solo[EqualiserFilters::kHMF][0].frequency, 1000.0);
    }
    const double bound[3] = {0.03, 0.36, 0.02};
    for (int k = 0; k < 3; ++k) {
        EXPECT_LE(largest[k], bound[k] + 1e-12) << k;
        EXPECT_GT(largest[k], 0.9 * bound[k]) << k; // the draws do spread over the range
    }

    // With tolerances off, the next set-up puts the exact settings back; earlier offsets are not
    // kept.
    engine.GetSettings().eqTolerances = 0;
    engine.SetupEQBand(0, EqualiserFilters::kHMF, -1);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(Hmf(ch).frequency, 1000.0);
        EXPECT_EQ(Hmf(ch).gain, 6.0);
        EXPECT_EQ(Hmf(ch).q, 1.0);
    }
}

TEST_F(StripEngineTolerances, ChangingQRedrawsQAloneAndRestoresTheOthers)
{
    std::srand(7);
    engine.SetupEQBand(0, EqualiserFilters::kHMF, -1);
    // Shows that the first call did draw offsets; otherwise finding the plain values later would
    // prove nothing.
    ASSERT_NE(Hmf(0).frequency, Hmf(1).frequency);
    // Naming Q as the changed parameter draws Q anew and designs frequency and gain from the
    // settings, without offsets, so the channels agree on them again.
    engine.SetupEQBand(0, EqualiserFilters::kHMF, kFilter0HMF_q);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(Hmf(ch).frequency, 1000.0);
        EXPECT_EQ(Hmf(ch).gain, 6.0);
    }
    EXPECT_NE(Hmf(0).q, Hmf(1).q);
}

TEST_F(StripEngineTolerances, GainAtItsMaximumNeverExceedsIt)
{
    // 18 dB is the top of the range. An offset of up to 0.36 dB could lift it to 18.36, so a
    // positive draw has to be cut back.
    engine.GetModules().eq[0].settings.bands[EqualiserFilters::kHMF].gain = 18.0;
    std::srand(99);
    for (int draw = 0; draw < 50; ++draw) {
        engine.SetupEQBand(0, EqualiserFilters::kHMF, kFilter0HMF_gain);
        EXPECT_LE(Hmf(0).gain, 18.0);
        EXPECT_LE(Hmf(1).gain, 18.0);
    }
}

TEST_F(StripEngineTolerances, HighPassDrawsBothChannelsOnEveryCall)
{
    engine.GetModules().eq[1].settings.HPfreq = 100.0;
    std::srand(3);
    // SetupEQHighPass takes no parameter index, so a call has no way to limit the draw to one
    // value.
    engine.SetupEQHighPass(1);
    const SlopeFilter* hp = engine.GetModules().eq[1].filters.highPass;
    EXPECT_NE(hp[0].cascade.frequency, hp[1].cascade.frequency);
    EXPECT_LE(Decades(hp[0].cascade.frequency, 100.0), 0.03 + 1e-12);
    // The cascade and the first-order section share one draw per channel; two separate draws would
    // put their corners at different frequencies.
    EXPECT_EQ(hp[0].cascade.frequency, hp[0].firstOrder.frequency);
}

// Type 0 makes the outer bands shelves and type 1 makes them bells. The solo copy lets through the
// region the band works on: high pass for a high shelf, low pass for a low shelf, band pass for a
// bell.
TEST(StripEngineSetupEQ, ShelfAndBellChooseTheirDesignsAndSoloCopies)
{
    EngineFixture fixture;
    StripEngine& engine = *fixture.engine;
    struct Case {
        int band;
        int type;
        FilterBandType design;
        FilterBandType solo;
    };
    const Case cases[] = {
        {EqualiserFilters::kHF, 0, FilterBandType::HighShelf, FilterBandType::HighPass},
        {EqualiserFilters::kHF, 1, FilterBandType::Bell, FilterBandType::BandPass},
        {EqualiserFilters::kLF, 0, FilterBandType::LowShelf, FilterBandType::LowPass},
        {EqualiserFilters::kLF, 1, FilterBandType::Bell, FilterBandType::BandPass},
        {EqualiserFilters::kMF, 0, FilterBandType::Bell, FilterBandType::BandPass},
    };
    for (const Case& c : cases) {
        engine.GetModules().eq[0].settings.bands[c.band].type = c.type;
        engine.SetupEQBand(0, c.band, -1);
        EXPECT_EQ(engine.GetModules().eq[0].filters.band[c.band][1].type, c.design)
            << c.band << " " << c.type;
        EXPECT_EQ(engine.GetModules().eq[0].filters.solo[c.band][1].type, c.solo) << c.band << " " << c.type;
    }
}

TEST(StripEngineSetupCompressor, TypeChoosesTheCoresAndTheWindow)
{
    EngineFixture fixture;
    StripEngine& engine = *fixture.engine;
    engine.GetModules().comp[0].settings.type = 0; // VCA: no mean-square window
    engine.SetupCompressor(0);
    EXPECT_EQ(engine.GetModules().comp[0].typeInUse, 0);
    EXPECT_EQ(engine.GetModules().comp[0].vca.WindowLength(), 1);

    engine.GetModules().comp[0].settings.type = 2; // OPTO: 8 ms window
    engine.SetupCompressor(0);
    EXPECT_EQ(engine.GetModules().comp[0].typeInUse, 2);
    // 0.008 x 44100 = 352.8, truncated to 352 samples; the VCA's window of 1 averages nothing.
    EXPECT_EQ(engine.GetModules().comp[0].vca.WindowLength(), int(0.008 * 44100.0));

    engine.GetModules().comp[1].settings.type = 7; // beyond the defined characters
    engine.SetupCompressor(1);
    // A type past the last defined one is taken as 3, so 7 still gets a valid core.
    EXPECT_EQ(engine.GetModules().comp[1].typeInUse, 3);
}
