// The module chain and its output stage: stereo placement, solo compensation, monitor modes,
// analog noise, equaliser band order and solos, and the gain-reduction totals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/StereoPlacement.h"
#include "model/ModuleId.h"
#include "tests/engine/StripEngineFixture.h"
#include "tests/engine/StripEngineProbe.h"

namespace {

using Signal = EngineFixture::Signal;

// A row of the placement test: the name goes into failure messages, the id picks both the strip to
// switch on and the case in MakeAudible.
struct ModuleCase {
    const char* name;
    int module;
};

// Every kind of module the placement applies to, each set to work audibly on loud noise.
constexpr ModuleCase kModules[] = {
    {"EQ1", kModEQ1},     {"Gate1", kModGate1}, {"Deesser1", kModDeesser1},
    {"Comp1", kModComp1}, {"Sat", kModSat},     {"Limit1", kModLimit1},
};

// Writes the settings and runs the module's own set-up so that they reach its processing;
// switching the module on is left to the caller. A kind added to kModules may need a case here, or
// the placement test reports that it did not work on its channel.
void MakeAudible(StripEngine& p, int module)
{
    switch (module) {
    case kModEQ1:
        p.GetModules().eq[0].settings.bands[EqualiserFilters::kMF].offon = 1;
        p.GetModules().eq[0].settings.bands[EqualiserFilters::kMF].gain = 12.0;
        p.SetupEQBand(0, EqualiserFilters::kMF, -1);
        break;
    case kModGate1:
        p.GetModules().gate[0].settings.thres = 0.0; // above the noise: the gate closes
        p.GetModules().gate[0].settings.rangemode = 0;
        p.GetModules().gate[0].settings.range = -40.0;
        p.SetupGate(0);
        break;
    case kModComp1:
        p.GetModules().comp[0].settings.thres = -30.0;
        p.GetModules().comp[0].settings.ratio = 8.0;
        p.SetupCompressor(0);
        break;
    case kModLimit1:
        p.GetModules().limit[0].settings.Gain = 12.0;
        p.SetupLimiter(0);
        break;
    case kModSat:
        p.GetModules().sat.settings.mode = 1;
        p.GetModules().sat.settings.stages = 3;
        p.GetModules().sat.settings.driveodd = p.GetModules().sat.settings.driveeven = 60.0;
        p.SetupSaturationSettings();
        break;
    // The de-esser lands here and runs on its default settings.
    default:
        break;
    }
}

} // namespace

// The channels carry different noise, so a swap or a leak between them would show. Samples are
// compared at the same index, which means the untouched part may not be delayed either, even when
// the limiter holds back the channel it works on.
TEST(StripEngineModuleChain, PlacementKeepsTheUntouchedPartForEveryModuleKind)
{
    const Signal l = EngineFixture::Noise(4000, 11, 0.8);
    const Signal r = EngineFixture::Noise(4000, 12, 0.8);
    for (const ModuleCase& m : kModules) {
        EngineFixture e;
        StripEngine& p = *e.engine;
        MakeAudible(p, m.module);
        p.GetModules().Strip(m.module).offon = 1;
        p.ReinitDSP();
        bool changed = false;
        for (int mode : {StereoPlacement::kLeft, StereoPlacement::kRight, StereoPlacement::kMid}) {
            p.GetModules().Strip(m.module).ProcMode = mode;
            Signal o0, o1;
            e.Run(l, r, {}, 1000, &o0, &o1);
            for (size_t i = 0; i < l.size(); ++i) {
                if (mode == StereoPlacement::kLeft) {
                    ASSERT_EQ(o1[i], r[i]) << m.name << " Left " << i;
                    // One differing sample is enough. Without this check a module that does
                    // nothing would pass the comparisons of the untouched part.
                    changed = changed || o0[i] != l[i];
                } else if (mode == StereoPlacement::kRight) {
                    ASSERT_EQ(o0[i], l[i]) << m.name << " Right " << i;
                } else {
                    // In Mid mode the untouched part is the side, (L - R) / 2: with L = 0.5 and R
                    // = 0.25 it stays 0.125 whatever happens to the mid. Going to mid and side and
                    // back rounds, hence a tolerance where the other modes ask for equality.
                    ASSERT_NEAR((o0[i] - o1[i]) * 0.5, (l[i] - r[i]) * 0.5, 1e-15) << m.name << " Mid " << i;
                }
            }
        }
        EXPECT_TRUE(changed) << m.name << " did not work on its channel";
    }
}

// Soloing the compressor mutes the limiter, but its look-ahead of 128 + 5 = 133 samples has to
// remain, or the strip's timing would jump with the solo. The impulse at 9000 must therefore come
// out at 9133 in both passes.
TEST(StripEngineModuleChain, SoloKeepsTheMutedLimitersDelay)
{
    EngineFixture e;
    StripEngine& p = *e.engine;
    p.GetModules().Strip(kModLimit1).offon = 1;
    p.GetModules().Strip(kModComp1).offon = 1;
    p.ReinitDSP();
    // The limiter's look-ahead glides to its length after a set-up; the impulse comes after that.
    Signal in(10000, 0.0);
    in[9000] = 0.25;
    // Both passes use one engine. The first ends with 866 silent samples after the impulse has
    // come out, more than the 133 of the delay, so none of it reaches the second pass.
    for (int solo : {0, 1}) {
        p.GetModules().Strip(kModComp1).Solo = solo;
        Signal o0, o1;
        e.Run(in, in, {}, 256, &o0, &o1);
        for (size_t i = 0; i < in.size(); ++i) {
            if (i != 9133) {
                ASSERT_LT(std::fabs(o0[i]), 1e-9) << "solo " << solo << " at " << i;
            }
        }
        EXPECT_GT(std::fabs(o0[9133]), 0.1) << "solo " << solo;
    }
}

struct MonitorCase {
    int mode0;
    int mode1;
    double left, right;
};

// In the table mode0 picks the signal: 1 is left, 2 right, 3 mid, 4 side, and 0 the plain pair.
// With mode1 at 1 the pick goes to both outputs; at 0, left or right stays on its own output and
// the side comes out inverted on the right, as 4/0 shows. Mode 7 gives the same as 0.
TEST(StripEngineModuleChain, MonitorModes)
{
    // L = 0.5, R = 0.25: M = 0.375, S = 0.125.
    const MonitorCase cases[] = {
        {0, 0, 0.5, 0.25},     {0, 1, 0.5, 0.25},    {1, 0, 0.5, 0.0},     {1, 1, 0.5, 0.5},
        {2, 0, 0.0, 0.25},     {2, 1, 0.25, 0.25},   {3, 0, 0.375, 0.375}, {3, 1, 0.375, 0.375},
        {4, 0, 0.125, -0.125}, {4, 1, 0.125, 0.125}, {7, 0, 0.5, 0.25},
    };
    EngineFixture e;
    for (const MonitorCase& c : cases) {
        e.engine->GetSettings().monitorMode0 = c.mode0;
        e.engine->GetSettings().monitorMode1 = c.mode1;
        Signal o0, o1;
        e.Run(Signal(8, 0.5), Signal(8, 0.25), {}, 8, &o0, &o1);
        EXPECT_EQ(o0.back(), c.left) << c.mode0 << "/" << c.mode1;
        EXPECT_EQ(o1.back(), c.right) << c.mode0 << "/" << c.mode1;
    }
}

// A uniform value between -a and a has an RMS of a / sqrt(3), 4.77 dB below its peak. The peak of
// -87 dBFS is 10^(-87 / 20) = 4.4668e-5, so the mean power should read -91.77 dB.
TEST(StripEngineModuleChain, AnalogNoiseIsUniformAtMinus87DbfsAndUncorrelated)
{
    EngineFixture e;
    e.engine->GetModules().Strip(kModNoise).offon = 1;
    // A solo elsewhere does not silence it.
    e.engine->GetModules().Strip(kModComp1).Solo = 1;
    // With this many samples the measured power strays by about 0.01 dB and the correlation of
    // independent channels by about 1 / sqrt(200000) = 0.002, so the limits below leave several
    // times that spread.
    const size_t n = 200000;
    Signal o0, o1;
    e.Run(Signal(n, 0.0), Signal(n, 0.0), {}, 4096, &o0, &o1);
    double peak = 0.0, sumL = 0.0, sumR = 0.0, sumLR = 0.0;
    for (size_t i = 0; i < n; ++i) {
        peak = std::max({peak, std::fabs(o0[i]), std::fabs(o1[i])});
        sumL += o0[i] * o0[i];
        sumR += o1[i] * o1[i];
        sumLR += o0[i] * o1[i];
    }
    EXPECT_LE(peak, 4.4668e-5 + 1e-9);
    EXPECT_GT(peak, 4.46e-5);
    EXPECT_NEAR(10.0 * std::log10(sumL / n), -91.77, 0.05);
    EXPECT_NEAR(10.0 * std::log10(sumR / n), -91.77, 0.05);
    EXPECT_LT(std::fabs(sumLR / std::sqrt(sumL * sumR)), 0.01);
}

TEST(StripEngineModuleChain, AnalogNoiseDrawsLeftFirst)
{
    EngineFixture e;
    e.engine->GetModules().Strip(kModNoise).offon = 1;
    // The engine is built before the seeding, so draws made during its set-up cannot shift the
    // sequence. Seeding twice with the same value rewinds the generator: the engine then draws a
    // and b again for its single sample.
    std::srand(77);
    const double a = std::rand();
    const double b = std::rand();
    std::srand(77);
    Signal o0, o1;
    e.Run(Signal(1, 0.0), Signal(1, 0.0), {}, 1, &o0, &o1);
    const double level = e.engine->GetModules().noise.level[0];
    EXPECT_EQ(o0[0], (a / 2147483647.0 * 2.0 - 1.0) * level);
    EXPECT_EQ(o1[0], (b / 2147483647.0 * 2.0 - 1.0) * level);
}

TEST(StripEngineModuleChain, EqualiserRunsItsBandsInOrderAndSolosThroughTheirCopies)
{
    EngineFixture e;
    StripEngine& p = *e.engine;
    // A reference into the engine's settings: the solo and on switches written through it later
    // take effect with no further SetupEQBand call.
    EqualiserSettings& s = p.GetModules().eq[0].settings;
    for (int b = 0; b < EqualiserFilters::kNumBands; ++b) {
        s.bands[b].offon = 1;
        s.bands[b].gain = 3.0 + b;
        p.SetupEQBand(0, b, -1);
    }
    s.HPoffon = s.LPoffon = 1;
    p.SetupEQHighPass(0);
    p.SetupEQLowPass(0);
    // Placed on the left: the right channel passes untouched.
    p.GetModules().Strip(kModEQ1).offon = 1;
    p.GetModules().Strip(kModEQ1).ProcMode = StereoPlacement::kLeft;
    const Signal x = EngineFixture::Noise(500, 21, 0.5);
    const Signal y = EngineFixture::Noise(500, 22, 0.5);

    struct SoloCase {
        int soloA, soloB; // band indices soloed, -1 for none
        bool offA;        // the first soloed band switched off
    };
    for (SoloCase c :
         {SoloCase{-1, -1, false}, SoloCase{EqualiserFilters::kHMF, EqualiserFilters::kMF, false},
          SoloCase{EqualiserFilters::kHF, -1, true}}) {
        // Settings carry over from case to case, so old solos are cleared first. A band switched
        // off by offA stays off, which matters for a full-chain case added after it: the oracle
        // there runs the bands without looking at their switches.
        for (auto& band : s.bands) {
            band.solo = 0;
        }
        if (c.soloA >= 0) {
            s.bands[c.soloA].solo = 1;
            s.bands[c.soloA].offon = c.offA ? 0 : 1;
        }
        if (c.soloB >= 0) {
            s.bands[c.soloB].solo = 1;
        }
        // Independent oracle: copies of the records run in the documented order.
        EqualiserFilters copy = p.GetModules().eq[0].filters;
        // The copy has to be taken before the run: it then holds the filter history the earlier
        // cases left, the same state the engine starts from.
        Signal expected(x.size());
        for (size_t i = 0; i < x.size(); ++i) {
            double v = x[i];
            // Without a solo the signal passes high pass, HF, HMF, MF, LMF, LF and low pass. A
            // solo replaces that whole path, both slope filters included, by the solo copies of
            // the bands.
            if (c.soloA < 0) {
                v = copy.highPass[0].ProcessSample(v);
                for (int b : {EqualiserFilters::kHF, EqualiserFilters::kHMF, EqualiserFilters::kMF,
                              EqualiserFilters::kLMF, EqualiserFilters::kLF}) {
                    v = copy.band[b][0].ProcessSample(v);
                }
                v = copy.lowPass[0].ProcessSample(v);
            } else {
                for (int b : {c.soloA, c.soloB}) {
                    if (b >= 0 && s.bands[b].offon == 1) {
                        v = copy.solo[b][0].ProcessSample(v);
                    }
                }
            }
            expected[i] = v;
        }
        Signal out, right;
        e.Run(x, y, {}, 128, &out, &right);
        EXPECT_EQ(out, expected) << "solo " << c.soloA << " " << c.soloB;
        EXPECT_EQ(right, y);
        if (c.offA) {
            EXPECT_EQ(out, x); // the soloed band is off: nothing runs
        }
    }
}

// A steady 0.5 is about -6 dB, some 34 dB over the threshold, so at 20:1 the gain falls far under
// 0.5. The meters hold 1 - gain: a gain of 0.1 would read 0.9, and GainReductionDb -20 dB.
TEST(StripEngineModuleChain, CompressorOnLeftCountsIntoTheLeftTotalOnly)
{
    EngineFixture e;
    StripEngine& p = *e.engine;
    p.GetModules().comp[0].settings.thres = -40.0;
    p.GetModules().comp[0].settings.ratio = 20.0;
    p.SetupCompressor(0);
    p.GetModules().Strip(kModComp1).offon = 1;
    p.GetModules().Strip(kModComp1).ProcMode = StereoPlacement::kLeft;
    Signal o0, o1;
    e.Run(Signal(20000, 0.5), Signal(20000, 0.5), {}, 1000, &o0, &o1);
    const double gain = p.GetModules().comp[0].vca.CurrentGain();
    ASSERT_LT(gain, 0.5);
    EXPECT_NEAR(StripEngineProbe::Meters(p).totalLeft.value, 1.0 - gain, 1e-3);
    EXPECT_EQ(StripEngineProbe::Meters(p).totalRight.value, 0.0);
    EXPECT_NEAR(p.GainReductionDb(), 20.0 * std::log10(gain), 0.05);
    EXPECT_NEAR(p.GetModules().comp[0].meter.value, 1.0 - gain, 1e-3);
}

TEST(StripEngineModuleChain, GainReductionDbIsZeroWithoutReduction)
{
    EngineFixture e;
    Signal o0, o1;
    e.Run(Signal(100, 0.5), Signal(100, 0.5), {}, 100, &o0, &o1);
    EXPECT_EQ(e.engine->GainReductionDb(), 0.0);
}

TEST(StripEngineModuleChain, ClipperMeterShowsWhatTheClipperWouldDoWhileOff)
{
    EngineFixture e;
    StripEngine& p = *e.engine;
    // The clipper counts 6 dB as a factor of two, so a ceiling of -6 tops out at 0.5 rather than
    // 0.501, and 0.9 lies well above it.
    p.SetClipCeiling(-6.0);
    Signal o0, o1;
    e.Run(Signal(10, 0.9), Signal(10, 0.9), {}, 10, &o0, &o1);
    EXPECT_EQ(o0.back(), 0.9);
    EXPECT_GT(StripEngineProbe::Meters(p).clip.value, 0.0);
    p.GetSettings().clipOn = 1;
    e.Run(Signal(10, 0.9), Signal(10, 0.9), {}, 10, &o0, &o1);
    EXPECT_LE(o0.back(), 0.5);
    EXPECT_GT(o0.back(), 0.49);
}

// The output meters read the pair the clipper leaves, before the monitor mode silences a channel:
// meters fed sample by sample with the clipped pair read the same.
TEST(StripEngineModuleChain, OutputMetersReadTheClippedPairBeforeTheMonitorMode)
{
    EngineFixture e;
    StripEngine& p = *e.engine;
    p.GetSettings().clipOn = 1;
    p.GetSettings().monitorMode0 = 1; // "Left", "Normal": the right output is silent
    p.SetClipCeiling(-6.0);
    ClipperState reference;
    reference.SetCeiling(-6.0);
    // The copies are taken before the run and so start with the engine's calibration and follower
    // state.
    LevelMeter expected[2] = {StripEngineProbe::Meters(p).levels[StripEngine::kMeterOutLeft],
                              StripEngineProbe::Meters(p).levels[StripEngine::kMeterOutRight]};
    const Signal left = EngineFixture::Noise(600, 5, 0.9);
    const Signal right = EngineFixture::Noise(600, 6, 0.9);
    Signal o0, o1;
    e.Run(left, right, {}, 200, &o0, &o1);
    for (size_t i = 0; i < left.size(); ++i) {
        double gain;
        const double clipped[2] = {reference.Process(left[i], &gain), reference.Process(right[i], &gain)};
        ASSERT_EQ(o0[i], clipped[0]) << i;
        ASSERT_EQ(o1[i], 0.0) << i;
        for (int c = 0; c < 2; ++c) {
            expected[c].ProcessSample(clipped[c], clipped[c], 1);
            // The follower takes the level just updated by ProcessSample, so the two calls cannot
            // change places.
            expected[c].Follower().Update(std::fabs(expected[c].Level() * expected[c].CalibrationGain()));
        }
    }
    for (int c = 0; c < 2; ++c) {
        const LevelMeter& meter =
            StripEngineProbe::Meters(p)
                .levels[c == 0 ? StripEngine::kMeterOutLeft : StripEngine::kMeterOutRight];
        EXPECT_EQ(meter.Level(), expected[c].Level()) << c;
        EXPECT_EQ(meter.Maximum(), expected[c].Maximum()) << c;
        EXPECT_EQ(meter.Follower().Value(), expected[c].Follower().Value()) << c;
    }
    EXPECT_GT(expected[1].Maximum(), 0.0); // a meter fed the silenced channel would read 0
}

// Chunks that stay linear and a chunk that reaches the knee on a few samples: the clipper's
// output and meter follow every sample, as the clipper and a meter fed each sample's gain do.
TEST(StripEngineModuleChain, ClipperOutputAndMeterFollowEverySampleWhereAChunkReachesTheKnee)
{
    for (const int clipOn : {0, 1}) {
        EngineFixture e;
        StripEngine& p = *e.engine;
        p.GetSettings().clipOn = clipOn;
        p.SetClipCeiling(-6.0);
        ClipperState clipper[2];
        clipper[0].SetCeiling(-6.0);
        clipper[1].SetCeiling(-6.0);
        // Copied after the ceiling is set, since moving the ceiling clears the clip meter.
        GainReductionMeter reference = StripEngineProbe::Meters(p).clip;
        Signal left = EngineFixture::Noise(256, 3, 0.3);
        Signal right = EngineFixture::Noise(256, 4, 0.3);
        // The knee lies just under 0.5, above the noise, so the clipper acts on three samples: two
        // on the left with opposite signs and one on the right.
        left[100] = 0.9;
        left[101] = -0.7;
        right[180] = -0.95;
        Signal expectedLeft(256), expectedRight(256);
        for (int n = 0; n < 256; ++n) {
            double gainL, gainR;
            const double clippedL = clipper[0].Process(left[n], &gainL);
            const double clippedR = clipper[1].Process(right[n], &gainR);
            expectedLeft[n] = clipOn == 1 ? clippedL : left[n];
            expectedRight[n] = clipOn == 1 ? clippedR : right[n];
            // The meter takes the lower gain of the pair, so the channel clipped harder decides;
            // at sample 100 that is the left one.
            reference.Update(std::min(gainL, gainR));
        }
        Signal o0, o1;
        e.Run(left, right, {}, 256, &o0, &o1);
        EXPECT_EQ(o0, expectedLeft) << clipOn;
        EXPECT_EQ(o1, expectedRight) << clipOn;
        const GainReductionMeter& meter = StripEngineProbe::Meters(p).clip;
        // Two meters that never moved would agree as well, so the peak has to be above zero first.
        EXPECT_GT(meter.peak, 0.0);
        EXPECT_EQ(meter.value, reference.value) << clipOn;
        EXPECT_EQ(meter.peak, reference.peak) << clipOn;
        EXPECT_EQ(meter.counter, reference.counter) << clipOn;
        EXPECT_EQ(meter.state, reference.state) << clipOn;
    }
}
