// The engine's block call end to end: transparency, channel map, oversampling delay, bypass,
// block-size independence, the latency the engine reports and a render path that allocates nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/ParamIndex.h"
#include "model/ParameterTable.h"
#include "tests/engine/StripEngineFixture.h"
#include "tests/engine/StripEngineProbe.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Signal = EngineFixture::Signal;

// Tones well inside the resampler's pass band.
Signal Tones(size_t n, double phase)
{
    Signal s(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / 44100.0;
        s[i] = 0.3 * std::sin(2 * std::numbers::pi * 440.0 * t + phase) +
               0.2 * std::sin(2 * std::numbers::pi * 5000.0 * t);
    }
    return s;
}

Signal Impulse(size_t n, size_t at)
{
    Signal s(n, 0.0);
    s[at] = 0.5;
    return s;
}

size_t PeakIndex(const Signal& s)
{
    size_t best = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (std::fabs(s[i]) > std::fabs(s[best])) {
            best = i;
        }
    }
    return best;
}

} // namespace

TEST(StripEngineProcess, EverythingOffIsBitTransparentAtFactorOne)
{
    EngineFixture e;
    const Signal l = EngineFixture::Noise(3000, 1, 0.9);
    const Signal r = EngineFixture::Noise(3000, 2, 0.9);
    Signal o0, o1;
    e.Run(l, r, {}, 512, &o0, &o1);
    EXPECT_EQ(o0, l);
    EXPECT_EQ(o1, r);
}

TEST(StripEngineProcess, OversampledPathDelaysByTheReportedLatency)
{
    for (auto [factor, latency] : {std::pair{2, 382}, std::pair{4, 405}}) {
        EngineFixture e(factor);
        ASSERT_EQ(e.engine->LatencySamples(), latency);
        const Signal l = Tones(12000, 0.0);
        const Signal r = Tones(12000, 1.0);
        Signal o0, o1;
        e.Run(l, r, {}, 1024, &o0, &o1);
        double worst = 0.0;
        for (size_t i = 4096; i < l.size(); ++i) {
            worst = std::max(worst, std::fabs(o0[i] - l[i - latency]));
            worst = std::max(worst, std::fabs(o1[i] - r[i - latency]));
        }
        EXPECT_LT(worst, 2e-3) << "factor " << factor;
    }
}

TEST(StripEngineProcess, ImpulseComesOutAtTheReportedLatency)
{
    for (int factor : {1, 2, 4}) {
        EngineFixture e(factor);
        const int chains = e.engine->LatencySamples();
        for (auto [l1, l2] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
            e.Set(kLimit0_offon, l1);
            e.Set(kLimit1_offon, l2);
            e.engine->ReinitDSP();
            // After the limiters' look-ahead has glided to its length (about 0.2 s at 4x).
            const size_t at = 12000;
            Signal o0, o1;
            const Signal in = Impulse(13000, at);
            e.Run(in, in, {}, 700, &o0, &o1);
            // Each limiter delays by 128 x factor + 5 processing samples, a fraction of a host
            // sample at 2x and 4x; the report truncates their sum, the impulse lands on the nearest
            // sample, and exactly on the report wherever the sum is whole host samples (at 1x, and
            // at 2x with both limiters: 2 x 261 processing samples).
            const double exact = chains + (l1 + l2) * (128.0 * factor + 5.0) / factor;
            const int reported = e.engine->LatencySamples();
            EXPECT_EQ(reported, chains + (l1 + l2) * (128 * factor + 5) / factor);
            for (const Signal* out : {&o0, &o1}) {
                const double peak = double(PeakIndex(*out)) - double(at);
                EXPECT_LE(std::fabs(peak - exact), 0.5) << factor << " " << l1 << l2;
                EXPECT_LE(std::fabs(peak - reported), 1.0) << factor << " " << l1 << l2;
                if (exact == double(reported)) {
                    EXPECT_EQ(peak, reported) << factor << " " << l1 << l2;
                }
            }
        }
    }
}

TEST(StripEngineProcess, OutputAfterStartUpDoesNotDependOnTheBlockSize)
{
    const Signal l = Tones(20000, 0.3);
    const Signal r = EngineFixture::Noise(20000, 3, 0.5);
    Signal ref0, ref1;
    {
        EngineFixture e(2);
        e.Set(kComp0_offon, 1);
        e.Run(l, r, {}, 64, &ref0, &ref1);
    }
    // 9000 exceeds the oversampling buffers and runs in pieces.
    for (int block : {1, 333, 9000}) {
        EngineFixture e(2);
        e.Set(kComp0_offon, 1);
        Signal o0, o1;
        e.Run(l, r, {}, block, &o0, &o1);
        for (size_t i = 10000; i < l.size(); ++i) {
            ASSERT_NEAR(o0[i], ref0[i], 1e-12) << "block " << block << " at " << i;
            ASSERT_NEAR(o1[i], ref1[i], 1e-12) << "block " << block << " at " << i;
        }
    }
}

struct MapCase {
    int inputs;
    int outputs;
    bool external;
    double mainLeft, mainRight, sideLeft, sideRight; // expected input numbers 1..3
};

TEST(StripEngineProcess, ChannelMapTable)
{
    // Input k carries the constant k + 1; the right output of a mono output is what shows.
    const MapCase cases[] = {
        {1, 1, true, 1, 1, 1, 1},  {2, 1, true, 1, 1, 2, 2},  {2, 2, true, 1, 2, 1, 2},
        {3, 2, true, 1, 2, 3, 3},  {3, 2, false, 1, 2, 1, 2}, {2, 2, false, 1, 2, 1, 2},
        {1, 1, false, 1, 1, 1, 1}, {2, 1, false, 1, 1, 1, 1},
    };
    EngineFixture e;
    const Signal in0(64, 1.0), in1(64, 2.0), in2(64, 3.0);
    for (const MapCase& c : cases) {
        e.Connect(c.inputs, c.outputs);
        e.Set(kGate0_SCMode, c.external ? 1 : 0);
        for (int monitor : {0, 1}) {
            e.Set(kGate0_offon, monitor);
            e.Set(kGate0_SCMonitor, monitor);
            Signal o0, o1;
            e.Run(in0, in1, in2, 64, &o0, &o1);
            const double left = monitor ? c.sideLeft : c.mainLeft;
            const double right = monitor ? c.sideRight : c.mainRight;
            if (c.outputs == 1) {
                EXPECT_EQ(o0.back(), right) << c.inputs << c.outputs << c.external << monitor;
            } else {
                EXPECT_EQ(o0.back(), left) << c.inputs << c.outputs << c.external << monitor;
                EXPECT_EQ(o1.back(), right) << c.inputs << c.outputs << c.external << monitor;
            }
        }
    }
}

TEST(StripEngineProcess, MonoOutputCarriesTheRightChannelsResult)
{
    EngineFixture e;
    e.Connect(1, 1);
    e.Set(kPhase1_offon, 1);
    Signal o0, o1;
    e.Run(Signal(16, 0.5), {}, {}, 16, &o0, &o1);
    EXPECT_EQ(o0.back(), -0.5);
}

TEST(StripEngineProcess, BypassPlaysTheDelayedInputWithoutAGap)
{
    EngineFixture e;
    StripEngine& p = *e.engine;
    e.Set(kLimit0_offon, 1);
    p.ReinitDSP();
    ASSERT_EQ(StripEngineProbe::BypassRings(p)[0].delay, 133);
    const Signal l = EngineFixture::Noise(1000, 4, 0.5);
    Signal o0, o1;
    e.Run(l, l, {}, 500, &o0, &o1);
    e.Set(kBypass_offon, 1);
    const int counter = StripEngineProbe::Meters(p).updateCounter;
    e.Run(l, l, {}, 500, &o0, &o1);
    for (size_t i = 0; i < l.size(); ++i) {
        const double expected = i >= 133 ? l[i - 133] : l[l.size() - 133 + i];
        ASSERT_EQ(o0[i], expected) << i;
        ASSERT_EQ(o1[i], expected) << i;
    }
    // The meter display is still called for every bypassed sample.
    EXPECT_EQ(StripEngineProbe::Meters(p).updateCounter,
              (counter + 1000) % StripEngineProbe::Meters(p).updateSamples);
}

// The bypass path is delayed at the processing rate, so at 2x it must match a limiter's odd delay
// (261 samples) to the sample: switched on in mid-stream it continues a steady tone without a jump,
// and once the limiter has refilled after switching off, both paths give the same output.
TEST(StripEngineProcess, BypassAtTwiceTheRateStaysAlignedWithALimiterOn)
{
    const Signal tone = Tones(28000, 0.7);
    // After the limiter's look-ahead has glided to its length.
    const size_t bypassOn = 12000;
    const size_t bypassOff = 16000;
    // The limiter's look-ahead and the down chain, with margin, after switching off.
    const size_t refill = 1000;
    auto run = [&](bool toggle) {
        EngineFixture e(2);
        e.Set(kLimit0_offon, 1);
        Signal o0, o1, part0, part1;
        const size_t cuts[] = {0, bypassOn, bypassOff, tone.size()};
        for (int k = 0; k < 3; ++k) {
            if (toggle) {
                e.Set(kBypass_offon, k == 1 ? 1 : 0);
            }
            const Signal piece(tone.begin() + long(cuts[k]), tone.begin() + long(cuts[k + 1]));
            e.Run(piece, piece, {}, 256, &part0, &part1);
            o0.insert(o0.end(), part0.begin(), part0.end());
        }
        return o0;
    };
    const Signal processed = run(false);
    const Signal toggled = run(true);
    double worst = 0.0;
    for (size_t i = 10000; i < tone.size(); ++i) {
        if (i >= bypassOff && i < bypassOff + refill) {
            continue;
        }
        worst = std::max(worst, std::fabs(toggled[i] - processed[i]));
    }
    // One processing sample out (half a host sample) leaves about 0.08 at these tones.
    EXPECT_LT(worst, 1e-9);
}

// Every module on, the side-chain external and the clipper on: not one block of the render path
// allocates, the first included.
TEST(StripEngineProcess, RenderPathAllocatesNothing)
{
    for (int factor : {1, 4}) {
        EngineFixture e(factor);
        StripEngine& p = *e.engine;
        for (int module = kModGate1; module < kNumModuleIds; ++module) {
            e.Set(ParameterTable::ParamOf(module, ParameterTable::Rule::ModuleOn), 1);
        }
        e.Set(kComp0_SCMode, 1);
        e.Set(kClip_offon, 1);
        p.ReinitDSP();
        Signal in(512, 0.25), o0(512), o1(512);
        double* inputs[3] = {in.data(), in.data(), in.data()};
        double* outputs[2] = {o0.data(), o1.data()};
        ostrel::test::AllocationCounter counter;
        for (int i = 0; i < 20; ++i) {
            p.Process(inputs, outputs, 512, 3, 2);
        }
        EXPECT_EQ(counter.Count(), 0u) << "factor " << factor;
    }
}
