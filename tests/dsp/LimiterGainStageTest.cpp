// Limiter gain computer: held window peak, instant attack, averaged ramp, release and automatic release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dsp/LimiterGainStage.h"
#include "support/SameResult.h"

using ostrel::test::SameResult;

namespace {

constexpr double kMinus6Db = 0.50118723362727224; // 10^(-6/20)

// A stage as the limiter sets it up: window = capacity = block * factor.
LimiterGainStage MakeStage(double rate, int block, double gainDb, double ceilingDb, double releaseMs,
                           int autoRelease, int alignment = 0)
{
    LimiterGainStage stage;
    EXPECT_TRUE(stage.Init(rate, block, 1, alignment));
    stage.SetWindowLength(block);
    stage.SetLevels(gainDb, ceilingDb, ceilingDb);
    stage.SetRelease(releaseMs, autoRelease, 4.0);
    stage.UpdateCoefficients();
    return stage;
}

} // namespace

TEST(LimiterGainStage, BelowTheCeilingThereIsNoReduction)
{
    LimiterGainStage stage = MakeStage(44100.0, 128, 0.0, -6.0, 50.0, 0);
    for (int i = 0; i < 1000; ++i) {
        stage.Process(i % 2 ? 0.25 : -0.25);
        ASSERT_EQ(stage.RawReduction(), 0.0);
        ASSERT_EQ(stage.GainOutput(), 1.0);
        ASSERT_EQ(stage.LimitingGain(), 1.0);
    }
}

TEST(LimiterGainStage, HeldPeakRampsInOverTheWindowAndSettlesAtTheCeiling)
{
    const int w = 128;
    LimiterGainStage stage = MakeStage(44100.0, w, 0.0, -6.0, 50.0, 0);
    const double need = 1.0 - kMinus6Db;
    for (int j = 0; j < 3 * w; ++j) {
        stage.Process(1.0);
        ASSERT_NEAR(stage.RawReduction(), need, 1e-15) << j; // instant attack
        // Two moving averages of w/2: a2 = need * (2/w)^2 * (j+1)(j+2)/2 while j < w/2.
        if (j < w / 2) {
            const double ramp = (2.0 / w) * (2.0 / w) * (j + 1) * (j + 2) / 2.0;
            ASSERT_NEAR(stage.LimitingGain(), 1.0 - need * ramp, 1e-12) << j;
        }
        if (j == w - 3) {
            EXPECT_GT(stage.GainOutput(), kMinus6Db + 1e-6); // one sample short of the full ramp
        }
        if (j >= w - 2) {
            ASSERT_NEAR(stage.GainOutput(), kMinus6Db, 1e-12) << j;
        }
    }
}

TEST(LimiterGainStage, SinglePeakIsHeldUntilItsLastAveragedGainThenReleases)
{
    // The audio of a level arriving at t is multiplied at t + (W - 1) + alignment by a gain that
    // averages the reductions of the W - 1 samples up to then: the peak is held through that
    // sample, and at least for the W + 1 samples of the window.
    const int w = 128;
    const double rate = 44100.0;
    struct Case {
        int alignment;
        int held; // samples after the peak's own
    };
    for (const Case c : {Case{0, w}, Case{1, w}, Case{5, w + 4}}) {
        LimiterGainStage stage = MakeStage(rate, w, 0.0, -6.0, 50.0, 0, c.alignment);
        EXPECT_EQ(stage.HoldSpan(), c.held);
        // Release 50 ms: the reduction halves every 2205 samples.
        EXPECT_NEAR(stage.ReleaseCoefficient(), 0.9996857, 5e-8);
        EXPECT_EQ(stage.ReleaseCoefficient(), std::pow(2.0, -1.0 / 2205.0));

        for (int i = 0; i < 10; ++i) {
            stage.Process(0.1);
        }
        stage.Process(-1.0); // the sign is kept in the window, the magnitude counts
        const double need = 1.0 - kMinus6Db;
        for (int k = 1; k <= c.held; ++k) {
            stage.Process(0.1);
            ASSERT_EQ(stage.WindowMaximum(), 1.0) << k;
            ASSERT_NEAR(stage.RawReduction(), need, 1e-15) << k;
        }
        const double coefficient = stage.ReleaseCoefficient();
        for (int k = 1; k <= 50; ++k) {
            stage.Process(0.1);
            ASSERT_EQ(stage.WindowMaximum(), 0.1) << "alignment " << c.alignment << ", " << k;
            ASSERT_NEAR(stage.RawReduction(), need * std::pow(coefficient, k), 1e-12) << k;
        }
    }
}

TEST(LimiterGainStage, RescannedMaximumMatchesTheSlidingMaximum)
{
    // Against a brute-force maximum over the last W + 1 values (W - 1 + alignment + 1 with an
    // alignment above 1), on a signal with many rescans.
    const int w = 16;
    for (int alignment : {0, 5}) {
        LimiterGainStage stage = MakeStage(1000.0, w, 0.0, 0.0, 10.0, 0, alignment);
        const size_t values = static_cast<size_t>(w - 1 + std::max(alignment, 1)) + 1;
        std::vector<double> history;
        unsigned state = 12345;
        for (int i = 0; i < 3000; ++i) {
            state = state * 1664525u + 1013904223u;
            const double noise = static_cast<double>(state >> 8) / (1u << 24);
            // Falling ramps with occasional bursts and equal values.
            const double x = (i % 97 < 40) ? 1.0 - (i % 97) / 40.0 : (i % 5 == 0 ? 0.5 : noise * 0.6);
            const double signedX = (i % 3 == 0) ? -x : x;
            history.push_back(signedX);
            stage.Process(signedX);
            double expected = 0.0;
            for (size_t k = history.size() > values ? history.size() - values : 0; k < history.size(); ++k) {
                expected = std::max(expected, std::fabs(history[k]));
            }
            ASSERT_EQ(stage.WindowMaximum(), expected) << "alignment " << alignment << ", sample " << i;
        }
    }
}

TEST(LimiterGainStage, AutomaticReleaseFollowsTheEstimateAboveTheCeiling)
{
    // A magnitude m that keeps rising by a hair (an equal value would let the peak follower fall):
    // both averages settle at sqrt(2) m, so the estimate is sqrt(2) m / ceiling.
    const double rate = 1000.0;
    const double ceiling = kMinus6Db;
    struct Case {
        double dbAbove;
        double releaseMs;
        double seconds; // expected release time
    };
    const Case cases[] = {
        {6.0, 1.0, 0.0675},                      // table 0.27 s / 4
        {21.0, 1.0, std::pow(1.57, 8.54) / 4.0}, // 11.77 s
        {-10.0, 1.0, 0.0025},                    // below the ceiling: 0.01 s / 4
        {-10.0, 40.0, 0.04},                     // the release setting is longer
        {6.0, 500.0, 0.5},                       //
    };
    for (const Case& c : cases) {
        LimiterGainStage stage = MakeStage(rate, 128, 0.0, -6.0, c.releaseMs, 1);
        const double m = ceiling * std::pow(10.0, c.dbAbove / 20.0) / std::sqrt(2.0);
        double coefficient = 0.0;
        for (int i = 0; i < 10000; ++i) {
            coefficient = stage.AutoReleaseTime(m * (1.0 + 1e-12 * i));
        }
        EXPECT_NEAR(coefficient, std::pow(2.0, -1.0 / (c.seconds * rate)), 1e-9) << c.dbAbove;
    }
    // Switched off, the answer is the release setting's coefficient.
    LimiterGainStage manual = MakeStage(rate, 128, 0.0, -6.0, 30.0, 0);
    EXPECT_EQ(manual.AutoReleaseTime(0.9), manual.ReleaseCoefficient());
}

TEST(LimiterGainStage, AutomaticReleaseMatchesItsDefinitionOnAVariedSignal)
{
    // The definition written out plainly: peak follower, fast and slow averages, crest-weighted
    // estimate, table time divided by 4, the slower of that and the setting.
    const double rate = 48000.0;
    const AutoReleaseTable table;
    for (double releaseMs : {0.1, 5.0, 50.0, 400.0, 5000.0}) {
        for (double ceilingDb : {-0.1, -12.0}) {
            LimiterGainStage stage = MakeStage(rate, 128, 0.0, ceilingDb, releaseMs, 1);
            const double ceiling = std::pow(10.0, ceilingDb / 20.0);
            const double setting = std::pow(2.0, -1.0 / (releaseMs * rate / 1000.0));
            double peak = 0.0, fast = 0.0, slow = 0.0;
            unsigned state = 99;
            for (int i = 0; i < 20000; ++i) {
                state = state * 1664525u + 1013904223u;
                // Bursts of up to +30 dB over the ceiling, quiet stretches and silence.
                const double burst = (i / 2000) % 3 == 0 ? 30.0 : ((i / 2000) % 3 == 1 ? 0.5 : 0.0);
                const double m = burst * static_cast<double>(state >> 8) / (1u << 24);
                peak = m > peak ? m : peak / std::pow(10.0, 1.0 / (0.005 * rate));
                fast = peak + (fast - peak) * std::pow(10.0, -1.0 / (0.05 * rate));
                slow = peak + (slow - peak) * std::pow(10.0, -1.0 / (0.5 * rate));
                const double f = std::sqrt(2.0) * fast;
                const double sl = std::sqrt(2.0) * slow;
                double q = f > 0.0 ? std::pow(f, std::pow(f / sl, 0.7)) : f;
                q = std::fabs(std::min(q * 1.023292992280754, sl) / ceiling);
                const double t = q > 6.309e-08 ? table.Seconds(20.0 * std::log10(q)) : 0.01;
                const double time = std::max(t / 4.0, releaseMs / 1000.0);
                const double expected = std::max(std::pow(2.0, -1.0 / (time * rate)), setting);
                ASSERT_NEAR(stage.AutoReleaseTime(m), expected, 1e-14)
                    << "release " << releaseMs << " ceiling " << ceilingDb << " sample " << i;
            }
        }
    }
}

TEST(LimiterGainStage, WindowNeverExceedsTheCapacityAndClearRestarts)
{
    LimiterGainStage stage;
    EXPECT_FALSE(stage.Init(44100.0, 1, 1));
    EXPECT_FALSE(stage.Init(0.0, 128, 1));
    ASSERT_TRUE(stage.Init(44100.0, 128, 1));
    EXPECT_EQ(stage.Capacity(), 128);
    EXPECT_EQ(stage.WindowLength(), 128);
    stage.SetWindowLength(512); // a set-up for factor 4 on a stage prepared for factor 1
    EXPECT_EQ(stage.WindowLength(), 128);
    stage.SetLevels(12.0, -1.0, -1.0);
    stage.SetRelease(5.0, 1, 4.0);
    stage.UpdateCoefficients();
    for (int i = 0; i < 2000; ++i) {
        stage.Process(std::sin(i * 0.05));
    }
    EXPECT_LT(stage.GainOutput(), 1.0);
    stage.Clear();
    EXPECT_EQ(stage.GainOutput(), 1.0);
    EXPECT_EQ(stage.RawReduction(), 0.0);
    EXPECT_EQ(stage.WindowMaximum(), 0.0);
    // The delays follow the window: look-ahead W - 1, output the rest of N.
    EXPECT_EQ(stage.LookaheadLine().TargetLength(), 127);
    EXPECT_EQ(stage.OutputLine().TargetLength(), 1);
}

namespace {

// The window maximum as a plain rescan: the slots, the write index and the countdown. A rescan takes
// the largest magnitude of the slots in use (NaN never, the first slot of equal values) and counts
// down to that slot's next write.
struct RescanModel {
    std::vector<double> slots;
    int length = 0;
    int index = 0;
    int hold = 0;
    double maximum = 0.0;

    void Clear()
    {
        std::fill(slots.begin(), slots.end(), 0.0);
        index = 0;
        hold = 0;
        maximum = 0.0;
    }

    void Process(double x)
    {
        const double m = std::fabs(x);
        if (m >= maximum) {
            maximum = m;
            hold = length;
        } else if (hold > 0) {
            --hold;
        } else {
            double largest = 0.0;
            int slot = 0;
            for (int i = 0; i < length; ++i) {
                if (std::fabs(slots[i]) > largest) {
                    largest = std::fabs(slots[i]);
                    slot = i;
                }
            }
            maximum = largest;
            hold = ((slot - index) % length + length) % length;
            if (m > maximum) {
                maximum = m;
                hold = length;
            }
        }
        slots[index] = x;
        if (++index >= length) {
            index = 0;
        }
    }
};

} // namespace

TEST(LimiterGainStage, BlockWindowMaximumEqualsTheFullRescan)
{
    // The held maximum is found again from a head and a tail block maximum instead of a scan of
    // all slots. Against a plain rescan model (maximum and countdown) and a stage that scans
    // every time (every output, bit for bit): random, falling, rising, constant, tie-heavy and
    // non-finite input, window lengths changed with and without clearing, with and without an
    // alignment that holds levels beyond the window.
    enum Kind { kRandom, kFalling, kRising, kConstant, kTies, kNonFinite, kKinds };
    for (int capacity : {4, 16, 128}) {
        for (int kind = kRandom; kind < kKinds; ++kind) {
            const int alignment = kind % 2 == 0 ? 0 : 5;
            LimiterGainStage fast = MakeStage(48000.0, capacity, 6.0, -3.0, 20.0, 1, alignment);
            LimiterGainStage full = MakeStage(48000.0, capacity, 6.0, -3.0, 20.0, 1, alignment);
            full.SetFullRescan(true);
            RescanModel model;
            model.slots.assign(static_cast<size_t>(capacity + alignment), 0.0);
            model.length = fast.HoldSpan();
            unsigned state = 7u + static_cast<unsigned>(kind * 131 + capacity);
            for (int i = 0; i < 12000; ++i) {
                state = state * 1664525u + 1013904223u;
                const double noise = static_cast<double>(state >> 8) / (1u << 24);
                if (i % 1000 == 999) {
                    // Any length the stage accepts, kept within 2..capacity as it keeps it.
                    const int length = 1 + static_cast<int>(state % static_cast<unsigned>(capacity + 2));
                    fast.SetWindowLength(length);
                    full.SetWindowLength(length);
                    model.length = fast.HoldSpan();
                    ASSERT_EQ(fast.HoldSpan(), fast.WindowLength() - 1 + std::max(alignment, 1));
                    ASSERT_EQ(full.HoldSpan(), model.length);
                    if (i % 3000 == 2999) {
                        fast.Clear();
                        full.Clear();
                        model.Clear();
                    }
                    fast.UpdateCoefficients();
                    full.UpdateCoefficients();
                }
                double x = 0.0;
                switch (kind) {
                case kRandom:
                    x = noise - 0.5;
                    break;
                case kFalling:
                    x = 1.0 - (i % 3000) / 3000.0;
                    break;
                case kRising:
                    x = (i % 2500) / 2500.0;
                    break;
                case kConstant:
                    x = (i / 2000) % 2 ? 0.5 : -0.5;
                    break;
                case kTies:
                    x = (i % 5 < 2 ? -1.0 : 1.0) * static_cast<int>(noise * 4.0) / 4.0;
                    break;
                default:
                    x = noise - 0.5;
                    if (i % 97 == 3) {
                        x = std::nan("");
                    } else if (i % 389 == 5) {
                        x = -HUGE_VAL;
                    }
                    break;
                }
                fast.Process(x);
                full.Process(x);
                model.Process(fast.InputGain() * x); // the window holds levels with the input gain
                const std::string where = "capacity " + std::to_string(capacity) + " kind " +
                                          std::to_string(kind) + " sample " + std::to_string(i);
                ASSERT_PRED2(SameResult, fast.WindowMaximum(), model.maximum) << where;
                ASSERT_EQ(fast.HoldCountdown(), model.hold) << where;
                ASSERT_PRED2(SameResult, fast.WindowMaximum(), full.WindowMaximum()) << where;
                ASSERT_EQ(fast.HoldCountdown(), full.HoldCountdown()) << where;
                ASSERT_PRED2(SameResult, fast.RawReduction(), full.RawReduction()) << where;
                ASSERT_PRED2(SameResult, fast.GainOutput(), full.GainOutput()) << where;
                ASSERT_PRED2(SameResult, fast.LimitingGain(), full.LimitingGain()) << where;
            }
        }
    }
}
