// The process-wide kernel cache: one design per key, shared through use counts.
#include <gtest/gtest.h>

#include "dsp/resampler/FilterKernelCache.h"

// Acquires kernels under equal and nearly equal keys and follows the pointers, the use counts and
// the number of cached designs; the cache is shared by the whole process, so counts are compared
// with values read earlier in the test and not with fixed numbers.
TEST(FilterKernelCache, SameKeySharesOneDesignAndKeepsItAfterRelease)
{
    FilterKernel* first = FilterKernelCache::Acquire(0.5, 4.0, 63.5, 0);
    const int designs = FilterKernelCache::Count();
    // Read while first already holds one use, so releasing both pointers ends one below this
    // value.
    const int usesBefore = first->useCount;
    FilterKernel* second = FilterKernelCache::Acquire(0.5, 4.0, 63.5, 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->useCount, usesBefore + 1);
    EXPECT_EQ(FilterKernelCache::Count(), designs);

    FilterKernelCache::Release(second);
    FilterKernelCache::Release(first);
    // Reading first after its release relies on the cache keeping the kernel.
    EXPECT_EQ(first->useCount, usesBefore - 1);

    // Still cached: a later look-up answers the same kernel without a new design.
    FilterKernel* third = FilterKernelCache::Acquire(0.5, 4.0, 63.5, 0);
    EXPECT_EQ(third, first);
    EXPECT_EQ(FilterKernelCache::Count(), designs);
    FilterKernelCache::Release(third);
}

TEST(FilterKernelCache, KeysCompareExactly)
{
    FilterKernel* wide = FilterKernelCache::Acquire(0.5, 34.0, 63.5, 0);
    FilterKernel* nearly = FilterKernelCache::Acquire(0.5, 34.000001, 63.5, 0);
    EXPECT_NE(nearly, wide);
    EXPECT_EQ(wide->transitionBand, 34.0);
    EXPECT_EQ(nearly->transitionBand, 34.000001);
    // This look-up adds a second use of nearly, hence its two releases below.
    EXPECT_EQ(FilterKernelCache::Acquire(0.5, 34.000001, 63.5, 0), nearly);
    FilterKernelCache::Release(nearly);
    FilterKernelCache::Release(nearly);
    FilterKernelCache::Release(wide);
}
