// Look-ahead limiter: latency, gain, ceiling, stereo link, set-up behaviour and measured overshoot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dsp/Limiter.h"
#include "support/AllocationCounter.h"
#include "support/LimiterTestSignal.h"
#include "support/SameResult.h"

using ostrel::test::LimiterSignal;
using ostrel::test::WhiteNoise;

namespace {

constexpr double kRate = 44100.0;
// What the rounding of the averages' running sums may add to a limited peak, relative to the
// ceiling: about a hundred times less than a float output resolves.
constexpr double kRounding = 1e-8;

// Prepared and set up as the engine does it, then run until the delay lines have glided to their
// lengths (about 0.15-0.2 s).
void PrepareSettled(Limiter& limiter, double rate, int factor, double gainDb, double ceilingDb,
                    double releaseMs, int autoRelease)
{
    ASSERT_TRUE(limiter.Prepare(rate, 128, factor, factor));
    limiter.Setup(gainDb, ceilingDb, ceilingDb, 0.0, releaseMs, autoRelease, 0, 4, 64, 0.0, 0, factor);
    for (int i = 0; i < static_cast<int>(0.3 * rate); ++i) {
        limiter.ProcessSample(0.0, 0.0, 0.0, 0.0, 1.0, 0, 0, 1);
    }
}

double Db(double gain)
{
    return 20.0 * std::log10(gain);
}

} // namespace

TEST(Limiter, LatencyIsTheLookaheadPlusTheAlignment)
{
    struct Case {
        int factor;
        int latency;
    };
    for (const Case c : {Case{1, 133}, Case{2, 261}, Case{4, 517}}) {
        Limiter limiter;
        const double rate = kRate * c.factor;
        PrepareSettled(limiter, rate, c.factor, 0.0, 0.0, 50.0, 1);
        EXPECT_EQ(limiter.LatencySamples(), c.latency);
        EXPECT_EQ(limiter.Capacity() + limiter.AlignmentLength(), c.latency);

        // An impulse below the ceiling leaves unchanged (up to the rounding of the crossfade
        // weights), exactly `latency` samples later.
        int arrival = -1;
        for (int i = 0; i < 2 * c.latency; ++i) {
            limiter.ProcessSample(i == 0 ? 0.5 : 0.0, i == 0 ? -0.25 : 0.0);
            if (limiter.OutputLeft() != 0.0) {
                EXPECT_EQ(arrival, -1) << "more than one non-zero sample";
                arrival = i;
                EXPECT_NEAR(limiter.OutputLeft(), 0.5, 1e-12);
                EXPECT_NEAR(limiter.OutputRight(), -0.25, 1e-12);
            }
        }
        EXPECT_EQ(arrival, c.latency) << "factor " << c.factor;
    }
}

TEST(Limiter, InputGainRaisesSignalsThatStayBelowTheCeiling)
{
    Limiter limiter;
    PrepareSettled(limiter, kRate, 1, 12.0, -0.1, 50.0, 1);
    std::vector<double> in(2000);
    for (size_t i = 0; i < in.size(); ++i) {
        in[i] = 0.2 * std::sin(0.01 * static_cast<double>(i)); // 0.2 * 3.98 stays below -0.1 dBFS
    }
    for (size_t i = 0; i < in.size(); ++i) {
        limiter.ProcessSample(in[i], -in[i]);
        if (i >= 133) {
            ASSERT_NEAR(limiter.OutputLeft(), in[i - 133] * 3.9810717, 1e-7) << i;
            ASSERT_EQ(limiter.OutputRight(), -limiter.OutputLeft());
            ASSERT_EQ(limiter.DisplayGainLeft(), 1.0);
        }
    }
}

TEST(Limiter, ImpulseAtFullScaleLeavesAtTheCeiling)
{
    Limiter limiter;
    PrepareSettled(limiter, kRate, 1, 0.0, -6.0, 50.0, 0);
    double peak = 0.0;
    double lowestGain = 1.0;
    int peakAt = -1;
    int reductionStart = -1;
    for (int i = 0; i < 1000; ++i) {
        limiter.ProcessSample(i == 0 ? 1.0 : 0.0, i == 0 ? 1.0 : 0.0);
        if (std::fabs(limiter.OutputLeft()) > peak) {
            peak = std::fabs(limiter.OutputLeft());
            peakAt = i;
        }
        if (reductionStart < 0 && limiter.DisplayGainLeft() < 1.0) {
            reductionStart = i;
        }
        lowestGain = std::min(lowestGain, limiter.DisplayGainLeft());
        ASSERT_EQ(limiter.DisplayGainLeft(), limiter.DisplayGainRight());
        ASSERT_LE(limiter.DisplayGainLeft(), 1.0);
    }
    std::printf("impulse 1.0, ceiling -6 dBFS: out %.6f at sample %d\n", peak, peakAt);
    EXPECT_EQ(peakAt, 133);
    EXPECT_NEAR(peak, 0.501188, 5e-4);
    EXPECT_NEAR(lowestGain, 0.501188, 1e-6);
    EXPECT_EQ(limiter.OutputLeft(), limiter.OutputRight());
    // The reduction ramps in before the peak is multiplied: W - 1 samples ahead of it.
    EXPECT_EQ(reductionStart, 0);
}

TEST(Limiter, SilenceAndOneChannelPlacement)
{
    Limiter limiter;
    PrepareSettled(limiter, kRate, 2, 24.0, -3.0, 5.0, 1);
    for (int i = 0; i < 500; ++i) {
        limiter.ProcessSample(0.0, 0.0);
        ASSERT_EQ(limiter.OutputLeft(), 0.0);
        ASSERT_EQ(limiter.DisplayGainLeft(), 1.0);
    }
    WhiteNoise noise;
    for (int i = 0; i < 3000; ++i) {
        const double x = noise.Next();
        limiter.ProcessSample(x, x);
        ASSERT_EQ(limiter.OutputLeft(), limiter.OutputRight());
    }
}

TEST(Limiter, SetupKeepsTheComputerUnlessTheWindowChanges)
{
    Limiter limiter;
    PrepareSettled(limiter, kRate, 1, 20.0, -1.0, 500.0, 0);
    for (int i = 0; i < 500; ++i) {
        limiter.ProcessSample(0.9, 0.9);
    }
    const double reduction = limiter.LeftStage().RawReduction();
    ASSERT_GT(reduction, 0.5);

    // Release and automatic release only: the reduction carries on.
    limiter.Setup(20.0, -1.0, 10.0, 1, 64, 1);
    EXPECT_EQ(limiter.LeftStage().RawReduction(), reduction);

    // A set-up for another factor than the preparation cannot widen the window past the buffers.
    limiter.Setup(20.0, -1.0, 10.0, 1, 64, 4);
    EXPECT_EQ(limiter.LeftStage().WindowLength(), 128);
    EXPECT_EQ(limiter.LeftStage().RawReduction(), reduction);
    EXPECT_EQ(limiter.LatencySamples(), 133);
    // A shorter window is a change: the computer starts afresh.
    limiter.Setup(20.0, -1.0, 10.0, 1, 32, 1);
    EXPECT_EQ(limiter.LeftStage().WindowLength(), 64);
    EXPECT_EQ(limiter.LeftStage().RawReduction(), 0.0);
    for (int i = 0; i < 2000; ++i) {
        limiter.ProcessSample(std::sin(i * 0.1), 0.3);
    }

    // A new preparation for factor 4 makes room for its window.
    ASSERT_TRUE(limiter.Prepare(4 * kRate, 128, 4, 4));
    limiter.Setup(20.0, -1.0, 10.0, 1, 64, 4);
    EXPECT_EQ(limiter.LeftStage().WindowLength(), 512);
    EXPECT_EQ(limiter.LatencySamples(), 517);
    // Refused set-ups and preparations keep the last good ones.
    EXPECT_FALSE(limiter.Setup(std::nan(""), -1.0, 10.0, 1, 64, 1));
    EXPECT_FALSE(limiter.Setup(20.0, -1.0, -1.0, 0.0, std::nan(""), 1, 0, 4, 64, 0.0, 0, 4));
    EXPECT_EQ(limiter.LeftStage().WindowLength(), 512);
    EXPECT_FALSE(limiter.Prepare(0.0, 128, 1, 1));
    EXPECT_FALSE(limiter.Prepare(kRate, 0, 1, 1));
    EXPECT_EQ(limiter.LatencySamples(), 517);
}

// At the processing rate no sample leaves above the ceiling, whatever the release: the reduction for
// a peak holds until the last gain that averages it has been applied to the peak's own audio. Only
// rounding may show.
TEST(Limiter, NoSampleLeavesAboveTheCeiling)
{
    struct Level {
        double gainDb;
        double ceilingDb;
    };
    struct Release {
        double ms;
        int autoRelease;
    };
    const Level levels[] = {{48.0, 0.0}, {0.0, -6.0}, {24.0, -1.0}, {12.0, -20.0}};
    const Release releases[] = {{0.1, 0}, {1.0, 0}, {10.0, 0}, {100.0, 0}, {0.1, 1}, {50.0, 1}};
    const LimiterSignal signals[] = {LimiterSignal::kImpulses, LimiterSignal::kNoiseBursts,
                                     LimiterSignal::kSquare, LimiterSignal::kNoise,
                                     LimiterSignal::kClicksOnQuietNoise};
    double worst = 0.0;
    for (int factor : {1, 2, 4}) {
        for (const LimiterSignal signal : signals) {
            const std::vector<double> x = ostrel::test::MakeLimiterSignal(signal, 12000 * factor);
            for (const Level& level : levels) {
                for (const Release& release : releases) {
                    Limiter limiter;
                    PrepareSettled(limiter, kRate * factor, factor, level.gainDb, level.ceilingDb, release.ms,
                                   release.autoRelease);
                    const double ceiling = std::pow(10.0, level.ceilingDb / 20.0);
                    double peak = 0.0;
                    for (size_t i = 0; i < x.size() + 600; ++i) {
                        const double v = i < x.size() ? x[i] : 0.0;
                        limiter.ProcessSample(v, -0.5 * v);
                        peak = std::max(peak, std::fabs(limiter.OutputLeft()));
                    }
                    worst = std::max(worst, peak / ceiling - 1.0);
                    char where[160];
                    std::snprintf(where, sizeof where,
                                  "%s at %dx, gain %g dB, ceiling %g dB, release %g ms%s",
                                  ostrel::test::NameOf(signal), factor, level.gainDb, level.ceilingDb,
                                  release.ms, release.autoRelease ? " (auto)" : "");
                    EXPECT_LE(peak, ceiling * (1.0 + kRounding))
                        << where << ": " << Db(peak / ceiling) << " dB over the ceiling";
                }
            }
        }
    }
    std::printf("largest excess over the ceiling: %.3g of the ceiling\n", worst);
}

// Audio that never reaches the ceiling needs no reduction, and the longer hold that keeps limited
// peaks under the ceiling must not touch it: these hashes of every output and display gain, bit for
// bit, were recorded from a limiter that held each peak only for the W + 1 samples of its window.
// From the preparation on (through the glide of the delay lines) and after a restart, at every
// factor, manual and automatic release, with and without input gain.
TEST(Limiter, AudioUnderTheCeilingPassesExactlyAsRecorded)
{
    struct Case {
        double gainDb;
        double ceilingDb;
        double level; // the noise peaks stay below it, raised by the gain, under the ceiling
        double releaseMs;
        int autoRelease;
        unsigned long long recorded[3]; // factors 1, 2, 4
    };
    const Case cases[] = {
        {0.0, -0.1, 0.98, 50.0, 1, {0xd7eacc9711b6c490, 0xd0b0fc56478bfbf0, 0xbe7b417ed7e08782}},
        {12.0, -1.0, 0.2, 0.1, 0, {0x3d3cc6471a03479a, 0x85a2fb9ed4ca8136, 0x2f6fd4cdadc31ca3}},
        {48.0, 0.0, 0.0039, 5000.0, 1, {0xbca7f9083a8de1ce, 0x7b02a3403e0adab3, 0xa3d35a2a219809c2}},
        {0.0, -20.0, 0.099, 1.0, 0, {0xe092eea3c92aca01, 0x5f5e34ebc522e6cf, 0x8453de4cf59227a1}},
    };
    for (const Case& c : cases) {
        for (int f = 0; f < 3; ++f) {
            const int factor = 1 << f;
            Limiter limiter;
            ASSERT_TRUE(limiter.Prepare(kRate * factor, 128, factor, factor));
            limiter.Setup(c.gainDb, c.ceilingDb, c.ceilingDb, 0.0, c.releaseMs, c.autoRelease, 0, 4, 64, 0.0,
                          0, factor);
            WhiteNoise noise;
            unsigned long long hash = 14695981039346656037ull;
            const auto add = [&hash](double v) {
                hash = (hash ^ ostrel::test::BitPattern(v)) * 1099511628211ull;
            };
            for (int i = 0; i < 30000 * factor; ++i) {
                if (i == 20000 * factor) {
                    limiter.Restart();
                }
                const double x = c.level * noise.Next();
                limiter.ProcessSample(x, -0.7 * x);
                add(limiter.OutputLeft());
                add(limiter.OutputRight());
                add(limiter.DisplayGainLeft());
                ASSERT_EQ(limiter.DisplayGainLeft(), 1.0) << "the case reaches the ceiling";
            }
            EXPECT_EQ(hash, c.recorded[f]) << "gain " << c.gainDb << " dB, ceiling " << c.ceilingDb
                                           << " dB at " << factor << "x: " << std::hex << hash;
        }
    }
}

// A lower ceiling applies to the audio already in the look-ahead as well: the reduction computed for
// the old ceiling is deepened by the ratio that pending audio needs, and audio that already stays
// under the new ceiling is left as a limiter set to it all along would leave it.
TEST(Limiter, ALoweredCeilingHoldsForTheAudioAlreadyInTheLookahead)
{
    struct Case {
        const char* what;
        double gainDb;
        double level;
        double fromDb;
        double toDb;
    };
    const Case cases[] = {{"loud noise, -0.1 to -20 dB", 48.0, 1.0, -0.1, -20.0},
                          {"loud noise, -3 to -6 dB", 24.0, 1.0, -3.0, -6.0},
                          {"noise between the ceilings", 0.0, 0.3, 0.0, -20.0},
                          {"quiet noise", 0.0, 0.05, 0.0, -20.0}};
    for (const Case& c : cases) {
        for (int factor : {1, 4}) {
            const double rate = kRate * factor;
            Limiter changed;
            Limiter allAlong;
            PrepareSettled(changed, rate, factor, c.gainDb, c.fromDb, 50.0, 1);
            PrepareSettled(allAlong, rate, factor, c.gainDb, c.toDb, 50.0, 1);
            WhiteNoise noise;
            const int run = 4000 * factor;
            for (int i = 0; i < run; ++i) {
                const double x = c.level * noise.Next();
                changed.ProcessSample(x, -x);
                allAlong.ProcessSample(x, -x);
            }
            changed.Setup(c.gainDb, c.toDb, c.toDb, 0.0, 50.0, 1, 0, 4, 64, 0.0, 0, factor);
            const double ceiling = std::pow(10.0, c.toDb / 20.0);
            const bool quiet = c.level * std::pow(10.0, c.gainDb / 20.0) <= ceiling;
            double peak = 0.0;
            for (int i = 0; i < run; ++i) {
                const double x = c.level * noise.Next();
                changed.ProcessSample(x, -x);
                allAlong.ProcessSample(x, -x);
                peak = std::max(peak, std::fabs(changed.OutputLeft()));
                if (quiet) {
                    ASSERT_EQ(changed.OutputLeft(), allAlong.OutputLeft()) << c.what << " sample " << i;
                }
            }
            EXPECT_LE(peak, ceiling * (1.0 + kRounding))
                << c.what << " at " << factor << "x: " << Db(peak / ceiling);
        }
    }
}

TEST(Limiter, ProcessSampleAllocatesNothing)
{
    Limiter limiter;
    PrepareSettled(limiter, kRate, 4, 30.0, -0.1, 50.0, 1);
    WhiteNoise noise;
    ostrel::test::AllocationCounter counter;
    for (int i = 0; i < 5000; ++i) {
        limiter.ProcessSample(noise.Next(), noise.Next(), 0.0, 0.0, 1.0, 0, 0, 1);
    }
    limiter.Setup(10.0, -3.0, 20.0, 0, 64, 4);
    EXPECT_EQ(counter.Count(), 0u);
}
