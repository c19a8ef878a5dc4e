// Tear-down and set-up of the process-wide kernel cache and workspace pool.
#include <gtest/gtest.h>

#include <memory>

#include "dsp/resampler/FilterKernelCache.h"
#include "dsp/resampler/Resampler.h"
#include "dsp/resampler/ResamplerStatics.h"

TEST(ResamplerStatics, TearDownFreesEverythingAndSetUpStartsAfresh)
{
    auto late = std::make_unique<Resampler>(44100.0, 88200.0, 64, 4.0, 63.5, 0, true);
    ShutdownResamplerStatics();
    ShutdownResamplerStatics();
    // A chain that outlives the tear-down can still be freed (the sanitizer build checks that no
    // freed kernel or workspace list is touched).
    late.reset();

    InitResamplerStatics();
    InitResamplerStatics();
    EXPECT_EQ(FilterKernelCache::Count(), 0);
    {
        Resampler up(44100.0, 176400.0, 64, 4.0, 63.5, 0, true);
        Resampler down(176400.0, 44100.0, 256, 4.0, 63.5, 0, true);
        EXPECT_EQ(FilterKernelCache::Count(), 2);
    }
    EXPECT_EQ(FilterKernelCache::Count(), 2);
}
