// Latency of the oversampling chains and the limiters, and the delays that follow the limiter part.
#include <gtest/gtest.h>

#include "dsp/resampler/FilterKernelCache.h"
#include "model/ParamIndex.h"
#include "tests/engine/StripEngineFixture.h"
#include "tests/engine/StripEngineProbe.h"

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

void Configure(EngineFixture& f, int factor, int limit1, int limit2)
{
    f.SetFactor(factor);
    f.Set(kLimit0_offon, limit1);
    f.Set(kLimit1_offon, limit2);
}

} // namespace

TEST(StripEngineLatency, OversamplingAndLimitersAddUp)
{
    EngineFixture f;
    StripEngine& engine = *f.engine;
    for (const LatencyCase& c : kLatencyCases) {
        Configure(f, c.factor, c.limit1, c.limit2);
        EXPECT_EQ(engine.ComputeLatency(), c.latency)
            << "factor " << c.factor << " limiters " << c.limit1 << c.limit2;
        EXPECT_EQ(engine.LatencySamples(), c.latency);
    }
}

TEST(StripEngineLatency, TailDelaysBypassAndMatcherByTheLimiterPartOnly)
{
    EngineFixture f;
    StripEngine& engine = *f.engine;
    Configure(f, 4, 0, 0);
    f.Set(kLimit0_offon, 1);
    EXPECT_EQ(engine.LatencySamples(), 405 + 129);
    // The limiter's own delay at the processing rate, not 4 x its truncated share.
    EXPECT_EQ(StripEngineProbe::BypassRings(engine)[0].delay, 4 * 128 + 5);
    EXPECT_EQ(StripEngineProbe::BypassRings(engine)[1].delay, 4 * 128 + 5);
    EXPECT_EQ(StripEngineProbe::Dsp(engine).loudnessMatcherDelay, 4 * 128 + 5);
}

TEST(StripEngineOversampling, RebuildAtTheSameFactorDesignsNoNewKernel)
{
    EngineFixture f;
    StripEngine& engine = *f.engine;
    Configure(f, 4, 0, 0);
    const int kernels = FilterKernelCache::Count();
    engine.FreeOversamplers();
    engine.BuildOversamplers(4);
    EXPECT_EQ(FilterKernelCache::Count(), kernels);
    ASSERT_EQ(StripEngineProbe::Oversampling(engine).upChains.size(), 3u);
    ASSERT_EQ(StripEngineProbe::Oversampling(engine).downChains.size(), 2u);
    EXPECT_EQ(StripEngineProbe::Oversampling(engine).blockCapacity, 8192);
    EXPECT_EQ(StripEngineProbe::Oversampling(engine).outputCapacity, 4 * 8192);
}

TEST(StripEngineOversampling, FreeLeavesNothingBehind)
{
    EngineFixture f;
    StripEngine& engine = *f.engine;
    engine.FreeOversamplers();
    EXPECT_TRUE(StripEngineProbe::Oversampling(engine).upChains.empty());
    EXPECT_TRUE(StripEngineProbe::Oversampling(engine).downChains.empty());
    EXPECT_TRUE(StripEngineProbe::Oversampling(engine).inputBuffers.empty());
    EXPECT_TRUE(StripEngineProbe::Oversampling(engine).outputBuffers.empty());
    EXPECT_EQ(engine.ComputeLatency(), 0);
    // Destruction after a free must not free anything twice.
}
