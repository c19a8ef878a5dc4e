// Latency of the oversampling chains and the limiters, and the delays that follow the limiter part.
#include <gtest/gtest.h>

#include <memory>

#include "dsp/resampler/FilterKernelCache.h"
#include "plugin/Ostrel.h"

namespace {

struct LatencyCase {
    int factor;
    int limit1;
    int limit2;
    int latency;
};

// Look-ahead per limiter: 128 x factor + 5 samples at the processing rate, truncated to host samples.
constexpr LatencyCase kLatencyCases[] = {
    {1, 0, 0, 0},   {1, 1, 0, 133}, {1, 1, 1, 266}, {2, 0, 0, 382},
    {2, 1, 0, 512}, {4, 0, 0, 405}, {4, 0, 1, 534}, {4, 1, 1, 663},
};

void Configure(Ostrel& plug, int factor, int limit1, int limit2)
{
    plug.mOversamplingFactor = factor;
    plug.mModules[Ostrel::kStripLimit1].offon = limit1;
    plug.mModules[Ostrel::kStripLimit2].offon = limit2;
    plug.ReinitDSP();
}

} // namespace

TEST(OstrelLatency, OversamplingAndLimitersAddUp)
{
    auto plug = std::make_unique<Ostrel>();
    for (const LatencyCase& c : kLatencyCases) {
        Configure(*plug, c.factor, c.limit1, c.limit2);
        EXPECT_EQ(plug->ComputeLatency(), c.latency)
            << "factor " << c.factor << " limiters " << c.limit1 << c.limit2;
        EXPECT_EQ(plug->mLatencySamples, c.latency);
    }
}

TEST(OstrelLatency, TailDelaysBypassAndMatcherByTheLimiterPartOnly)
{
    auto plug = std::make_unique<Ostrel>();
    Configure(*plug, 4, 0, 0);
    plug->mModules[Ostrel::kStripLimit1].offon = 1;
    plug->ApplyLatencyTail();
    EXPECT_EQ(plug->mLatencySamples, 405 + 129);
    EXPECT_EQ(plug->mDelayRings[Ostrel::kRingBypassLeft].delay, 4 * 129);
    EXPECT_EQ(plug->mDelayRings[Ostrel::kRingBypassRight].delay, 4 * 129);
    EXPECT_EQ(plug->mLoudnessMatcherDelay, 4 * 129);
}

TEST(OstrelLatency, LimiterSwitchedOffAgainBeforeABlockLeavesNoDelay)
{
    auto plug = std::make_unique<Ostrel>();
    Configure(*plug, 1, 0, 0);
    plug->mModules[Ostrel::kStripLimit1].offon = 1;
    plug->ApplyLatencyTail();
    ASSERT_EQ(plug->mDelayRings[Ostrel::kRingBypassLeft].delay, 133);
    // No block ran in between, so the reported latency is still 0: the new latency equals it.
    plug->mModules[Ostrel::kStripLimit1].offon = 0;
    plug->ApplyLatencyTail();
    ASSERT_EQ(plug->Latency(), 0);
    EXPECT_EQ(plug->mDelayRings[Ostrel::kRingBypassLeft].delay, 0);
    EXPECT_EQ(plug->mDelayRings[Ostrel::kRingBypassRight].delay, 0);
    EXPECT_EQ(plug->mLoudnessMatcherDelay, 0);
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
    ASSERT_EQ(plug->mUpChains.size(), 3u);
    ASSERT_EQ(plug->mDownChains.size(), 2u);
    EXPECT_EQ(plug->mOsBlockCapacity, 8192);
    EXPECT_EQ(plug->mOsOutputCapacity, 4 * 8192);
}

TEST(OstrelOversampling, FreeLeavesNothingBehind)
{
    auto plug = std::make_unique<Ostrel>();
    plug->FreeOversamplers();
    EXPECT_TRUE(plug->mUpChains.empty());
    EXPECT_TRUE(plug->mDownChains.empty());
    EXPECT_TRUE(plug->mOsInputBuffers.empty());
    EXPECT_TRUE(plug->mOsOutputBuffers.empty());
    EXPECT_EQ(plug->ComputeLatency(), 0);
    // Destruction after a free must not free anything twice.
}
