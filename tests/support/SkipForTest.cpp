// A skip for a cause of the machine carries the cause's words, which a run's list of skips shows.
#include "support/SkipFor.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Each reason is worked out once; an empty one lets the test go on, any other ends it as skipped with
// that reason as the skip's whole message (scripts/skip-reasons lists a run's skips by it).
TEST(SkipFor, SkipsWithItsReasonAsTheMessageAndOnlyWhereThereIsOne)
{
    const struct {
        const char* why;
        bool skips;
    } rows[] = {
        {"", false},
        {"not run as root, so what the test does as root was left out", true},
        {"a reason of two lines,\nthe second naming /tmp/a b", true},
    };
    for (const auto& row : rows) {
        int workedOut = 0;
        bool wentOn = false;
        ::testing::TestPartResultArray results;
        {
            const ::testing::ScopedFakeTestPartResultReporter intercept(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            [&] {
                OSTREL_SKIP_FOR((++workedOut, std::string(row.why)));
                wentOn = true;
            }();
        }
        EXPECT_EQ(workedOut, 1) << row.why;
        EXPECT_EQ(wentOn, !row.skips) << row.why;
        ASSERT_EQ(results.size(), row.skips ? 1 : 0) << row.why;
        if (row.skips) {
            EXPECT_TRUE(results.GetTestPartResult(0).skipped());
            EXPECT_EQ(std::string(results.GetTestPartResult(0).message()), row.why);
        }
    }
}

} // namespace
