// Latency of the oversampling chains and the limiters, and the delays that follow the limiter part.
#include <gtest/gtest.h>

#include <memory>

#include "core/IParam.h"
#include "dsp/resampler/FilterKernelCache.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"
#include "tests/plugin/OstrelProbe.h"

namespace {

struct LatencyCase {
    int factor;
    int limit1;
    int limit2;
    int latency;
};

// Look-ahead per limiter: 128 x factor + 5 samples at the processing rate; their sum is truncated to
// host samples.
constexpr LatencyCase kLatencyCases[] = {
    {1, 0, 0, 0},   {1, 1, 0, 133}, {1, 1, 1, 266}, {2, 0, 0, 382}, {2, 1, 0, 512},
    {2, 1, 1, 643}, {4, 0, 0, 405}, {4, 0, 1, 534}, {4, 1, 1, 663},
};

// Through the parameter path, as a host sets it.
void Set(Ostrel& plug, int index, double plain)
{
    plug.GetParam(index)->SetValue(plain);
    plug.ParamChanged(index);
}

void Configure(Ostrel& plug, int factor, int limit1, int limit2)
{
    Set(plug, kOS_mode, factor == 4 ? 2 : factor == 2 ? 1 : 0);
    Set(plug, kLimit0_offon, limit1);
    Set(plug, kLimit1_offon, limit2);
}

} // namespace

TEST(OstrelLatency, OversamplingAndLimitersAddUp)
{
    auto plug = std::make_unique<Ostrel>();
    for (const LatencyCase& c : kLatencyCases) {
        Configure(*plug, c.factor, c.limit1, c.limit2);
        EXPECT_EQ(plug->ComputeLatency(), c.latency)
            << "factor " << c.factor << " limiters " << c.limit1 << c.limit2;
        EXPECT_EQ(OstrelProbe::LatencySamples(*plug), c.latency);
    }
}

TEST(OstrelLatency, TailDelaysBypassAndMatcherByTheLimiterPartOnly)
{
    auto plug = std::make_unique<Ostrel>();
    Configure(*plug, 4, 0, 0);
    Set(*plug, kLimit0_offon, 1);
    EXPECT_EQ(OstrelProbe::LatencySamples(*plug), 405 + 129);
    // The limiter's own delay at the processing rate, not 4 x its truncated share.
    EXPECT_EQ(OstrelProbe::BypassRings(*plug)[0].delay, 4 * 128 + 5);
    EXPECT_EQ(OstrelProbe::BypassRings(*plug)[1].delay, 4 * 128 + 5);
    EXPECT_EQ(OstrelProbe::Dsp(*plug).loudnessMatcherDelay, 4 * 128 + 5);
}

TEST(OstrelLatency, LimiterSwitchedOffAgainBeforeABlockLeavesNoDelay)
{
    auto plug = std::make_unique<Ostrel>();
    Configure(*plug, 1, 0, 0);
    Set(*plug, kLimit0_offon, 1);
    ASSERT_EQ(OstrelProbe::BypassRings(*plug)[0].delay, 133);
    // No block ran in between, so the reported latency is still 0: the new latency equals it.
    Set(*plug, kLimit0_offon, 0);
    ASSERT_EQ(plug->Latency(), 0);
    EXPECT_EQ(OstrelProbe::BypassRings(*plug)[0].delay, 0);
    EXPECT_EQ(OstrelProbe::BypassRings(*plug)[1].delay, 0);
    EXPECT_EQ(OstrelProbe::Dsp(*plug).loudnessMatcherDelay, 0);
}

TEST(OstrelLatency, ReportActsNeverUnderTheRtasHost)
{
    auto plug = std::make_unique<Ostrel>();
    plug->ReportLatencyAfterParamChange(133);
    EXPECT_EQ(plug->Latency(), 0);
}

TEST(OstrelOversampling, RebuildAtTheSameFactorDesignsNoNewKernel)
{
    auto plug = std::make_unique<Ostrel>();
    Configure(*plug, 4, 0, 0);
    const int kernels = FilterKernelCache::Count();
    plug->FreeOversamplers();
    plug->BuildOversamplers(4);
    EXPECT_EQ(FilterKernelCache::Count(), kernels);
    ASSERT_EQ(OstrelProbe::Oversampling(*plug).upChains.size(), 3u);
    ASSERT_EQ(OstrelProbe::Oversampling(*plug).downChains.size(), 2u);
    EXPECT_EQ(OstrelProbe::Oversampling(*plug).blockCapacity, 8192);
    EXPECT_EQ(OstrelProbe::Oversampling(*plug).outputCapacity, 4 * 8192);
}

TEST(OstrelOversampling, FreeLeavesNothingBehind)
{
    auto plug = std::make_unique<Ostrel>();
    plug->FreeOversamplers();
    EXPECT_TRUE(OstrelProbe::Oversampling(*plug).upChains.empty());
    EXPECT_TRUE(OstrelProbe::Oversampling(*plug).downChains.empty());
    EXPECT_TRUE(OstrelProbe::Oversampling(*plug).inputBuffers.empty());
    EXPECT_TRUE(OstrelProbe::Oversampling(*plug).outputBuffers.empty());
    EXPECT_EQ(plug->ComputeLatency(), 0);
    // Destruction after a free must not free anything twice.
}
