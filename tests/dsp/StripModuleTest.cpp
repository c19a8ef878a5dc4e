// Side-chain filtering of a strip module: which cuts run, in which order, on both channels.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/StripModule.h"
#include "support/AllocationCounter.h"

namespace {

// Runs a strip module's side-chain filtering next to a hand-run copy of its filters and demands
// identical samples. This function sets the two switches and designs a low cut and a high cut for
// each channel, whether or not they are switched on. Signal supplies the input. Each channel needs
// its own filters because they carry state from sample to sample.
StripModule ModuleWith(int lcOn, int lcSlope, int hcOn, int hcSlope)
{
    StripModule m;
    m.SCLCoffon = lcOn;
    m.SCHCoffon = hcOn;
    SideChainFilter& sc = m.sideChain;
    sc.lowCutFirst.Setup(SlopeFilter::Kind::HighPass, lcSlope, 150.0, 48000.0, false);
    sc.lowCutSecond.Setup(SlopeFilter::Kind::HighPass, lcSlope, 150.0, 48000.0, false);
    sc.highCutFirst.Setup(SlopeFilter::Kind::LowPass, hcSlope, 6000.0, 48000.0, false);
    sc.highCutSecond.Setup(SlopeFilter::Kind::LowPass, hcSlope, 6000.0, 48000.0, false);
    return m;
}

double Signal(int channel, int n)
{
    // Channel 1 runs at twice the frequency of channel 0, so swapped channels would show. The
    // impulse at n = 3 adds broadband content.
    return std::sin(0.05 * n * (channel + 1)) + (n == 3 ? 1.0 : 0.0);
}

} // namespace

TEST(StripModule, RunsTheSwitchedOnCutsOnBothChannels)
{
    struct Case {
        int lcOn;
        int lcSlope;
        int hcOn;
        int hcSlope;
    };
    // In turn: both cuts off, low cut alone, high cut alone, both on, and a low cut switched on
    // with slope 7, which lies outside the slope table.
    const Case cases[] = {{0, 3, 0, 3}, {1, 0, 0, 5}, {0, 2, 1, 2}, {1, 5, 1, 1}, {1, 7, 1, 2}};
    for (const Case& c : cases) {
        StripModule m = ModuleWith(c.lcOn, c.lcSlope, c.hcOn, c.hcSlope);
        // Reference: copies of the module's filters run by hand, low cut before high cut.
        SideChainFilter ref = m.sideChain;
        for (int n = 0; n < 200; ++n) {
            double first = Signal(0, n);
            double second = Signal(1, n);
            m.ProcessSideChainFilter(&first, &second);
            double refFirst = Signal(0, n);
            double refSecond = Signal(1, n);
            if (c.lcOn) {
                refFirst = ref.lowCutFirst.ProcessSample(refFirst);
                refSecond = ref.lowCutSecond.ProcessSample(refSecond);
            }
            if (c.hcOn) {
                refFirst = ref.highCutFirst.ProcessSample(refFirst);
                refSecond = ref.highCutSecond.ProcessSample(refSecond);
            }
            // Filter state carries over, so one difference would spread to later samples; ASSERT
            // stops at the first.
            ASSERT_EQ(first, refFirst) << n;
            ASSERT_EQ(second, refSecond) << n;
        }
    }
}

// The cuts are fully designed here, so the switches alone must keep them out; -4.5 also shows that
// nothing is limited.
TEST(StripModule, BothCutsOffLeaveTheSamplesUntouched)
{
    StripModule m = ModuleWith(0, 5, 0, 5);
    double first = 0.123;
    double second = -4.5;
    m.ProcessSideChainFilter(&first, &second);
    EXPECT_EQ(first, 0.123);
    EXPECT_EQ(second, -4.5);
}

TEST(StripModule, SideChainFilteringAllocatesNothing)
{
    StripModule m = ModuleWith(1, 5, 1, 5);
    ostrel::test::AllocationCounter counter;
    for (int n = 0; n < 64; ++n) {
        double first = Signal(0, n);
        double second = Signal(1, n);
        m.ProcessSideChainFilter(&first, &second);
    }
    EXPECT_EQ(counter.Count(), 0u);
}
