// The allocation counter that render-path tests rely on must see allocations.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/AllocationCounter.h"

TEST(AllocationCounter, CountsAllocationsOnThisThreadOnly)
{
    ostrel::test::AllocationCounter counter;
    EXPECT_EQ(counter.Count(), 0u);
    auto p = std::make_unique<int>(3);
    std::vector<double> v(16);
    EXPECT_EQ(counter.Count(), 2u);
}
