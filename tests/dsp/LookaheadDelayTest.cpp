// Look-ahead delay: glide after preparation, exact plain delay, crossfaded length changes.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/LookaheadDelay.h"
#include "support/SameResult.h"

using ostrel::test::SameResult;

TEST(LookaheadDelay, GlidesUpToItsTargetAfterPreparation)
{
    // Capacity 6, target 5 at 44.1 kHz: lengths below 5 for the first 2259 passages, then 5.
    LookaheadDelay delay;
    ASSERT_TRUE(delay.Prepare(6, LookaheadDelay::BaseLengthFor(44100.0)));
    delay.SetTargetLength(5);
    int shorter = 0;
    int lastShort = 0;
    int previous = 1;
    for (int pass = 1; pass <= 4000; ++pass) {
        const int length = delay.NextLength();
        EXPECT_GE(length, previous) << pass; // grows step by step, never back
        EXPECT_GE(length, 1);
        previous = length;
        if (length < 5) {
            ++shorter;
            lastShort = pass;
        }
        delay.Read(length);
        delay.Write(0.0);
    }
    EXPECT_EQ(shorter, 2259);
    EXPECT_EQ(lastShort, 2259);
}

TEST(LookaheadDelay, UnchangedLengthIsAnExactDelay)
{
    for (int length : {1, 5, 127, 128}) {
        LookaheadDelay delay;
        // Base 0: the length is at its target from the first passage.
        ASSERT_TRUE(delay.Prepare(128, 0));
        delay.SetTargetLength(length);
        std::vector<double> in(600);
        for (size_t i = 0; i < in.size(); ++i) {
            in[i] = std::sin(0.37 * static_cast<double>(i)) + 0.001 * static_cast<double>(i);
        }
        for (size_t i = 0; i < in.size(); ++i) {
            const double y = delay.Process(in[i]);
            const double expected = i >= static_cast<size_t>(length) ? in[i - length] : 0.0;
            ASSERT_EQ(y, expected) << "length " << length << " sample " << i;
        }
    }
}

TEST(LookaheadDelay, LengthChangeCrossfadesWithoutAJump)
{
    // A ramp input shows the effective delay as t - output.
    LookaheadDelay delay;
    ASSERT_TRUE(delay.Prepare(64, 4));
    delay.SetTargetLength(8);
    int t = 0;
    for (; t < 300; ++t) {
        delay.Process(t);
    }
    EXPECT_EQ(t - delay.Process(t), 8.0);
    ++t;

    delay.SetTargetLength(40);
    double lastDelay = 8.0;
    double largestStep = 0.0;
    for (int end = t + 600; t < end; ++t) {
        const double effective = t - delay.Process(t);
        EXPECT_GE(effective, lastDelay - 1e-9) << t; // moves one way only
        largestStep = std::max(largestStep, effective - lastDelay);
        lastDelay = effective;
    }
    EXPECT_NEAR(lastDelay, 40.0, 1e-9);
    // Every new length fades in over 4 samples, so even the whole change of 32 moves at most a
    // quarter per sample; a hard switch to the first glided length (33) would step by 25 at once.
    EXPECT_LE(largestStep, 32.0 / 4.0 + 1e-9);

    // A constant signal passes unchanged through every crossfade: the weights always sum to 1.
    delay.SetTargetLength(3);
    for (int i = 0; i < 200; ++i) {
        delay.Process(0.75);
    }
    delay.SetTargetLength(50);
    for (int i = 0; i < 400; ++i) {
        EXPECT_NEAR(delay.Process(0.75), 0.75, 1e-12) << i;
    }
}

TEST(LookaheadDelay, OutOfRangeLengthsStayInsideTheRing)
{
    LookaheadDelay delay;
    ASSERT_TRUE(delay.Prepare(6, 0));
    // Longer than the ring: the taps fall back to the last value read.
    delay.SetTargetLength(100);
    for (int i = 0; i < 500; ++i) {
        EXPECT_TRUE(std::isfinite(delay.Process(1.0 + i)));
    }
    // 0 is read as 1.
    delay.SetTargetLength(0);
    double y = 0.0;
    for (int i = 0; i < 500; ++i) {
        y = delay.Process(i);
    }
    EXPECT_EQ(y, 498.0);
    EXPECT_FALSE(delay.Prepare(0, 10));
    EXPECT_EQ(delay.Capacity(), 6);
}

TEST(LookaheadDelay, PairedPassageEqualsTwoSeparatePassages)
{
    // The limiter passes its left and right lines as a pair: one computation of glide, period
    // and crossfade for both. Against two lines passed one by one, through the glide after
    // preparation, length changes (also to 0, negative and beyond the capacity), preparation
    // again and non-finite samples.
    for (int capacity : {1, 6, 64}) {
        for (int base : {0, 3, 100}) {
            LookaheadDelay pairLeft, pairRight, soloLeft, soloRight;
            for (LookaheadDelay* d : {&pairLeft, &pairRight, &soloLeft, &soloRight}) {
                ASSERT_TRUE(d->Prepare(capacity, base));
                d->SetTargetLength(capacity - 1);
            }
            unsigned state = 17;
            for (int i = 0; i < 6000; ++i) {
                if (i % 700 == 699) {
                    const int target = static_cast<int>(state % static_cast<unsigned>(capacity + 5)) - 2;
                    for (LookaheadDelay* d : {&pairLeft, &pairRight, &soloLeft, &soloRight}) {
                        d->SetTargetLength(target);
                    }
                }
                if (i == 4000) {
                    for (LookaheadDelay* d : {&pairLeft, &pairRight, &soloLeft, &soloRight}) {
                        ASSERT_TRUE(d->Prepare(capacity, base));
                    }
                }
                state = state * 1664525u + 1013904223u;
                double left = static_cast<double>(state >> 8) / (1u << 24) - 0.5;
                double right = std::sin(0.01 * i);
                if (i % 501 == 7) {
                    left = HUGE_VAL;
                }
                if (i % 733 == 11) {
                    right = std::nan("");
                }
                double pairedRight = 0.0;
                const double pairedLeft = pairLeft.ProcessPair(pairRight, left, right, pairedRight);
                const double expectedLeft = soloLeft.Process(left);
                const double expectedRight = soloRight.Process(right);
                ASSERT_PRED2(SameResult, pairedLeft, expectedLeft) << capacity << " " << base << " " << i;
                ASSERT_PRED2(SameResult, pairedRight, expectedRight) << capacity << " " << base << " " << i;
            }
            // The twin carries the shared state on: passed alone it goes on exactly like its model.
            for (int i = 0; i < 300; ++i) {
                ASSERT_PRED2(SameResult, pairRight.Process(0.001 * i), soloRight.Process(0.001 * i)) << i;
                ASSERT_PRED2(SameResult, pairLeft.Process(-0.002 * i), soloLeft.Process(-0.002 * i)) << i;
            }
        }
    }
}
