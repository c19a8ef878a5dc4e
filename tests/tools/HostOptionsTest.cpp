// ostrel-host's command line read in this process: the number every option and --set value is read
// with.
#include <gtest/gtest.h>

#include <string>

#include "tools/host/HostOptions.h"

// One sign at the most: a second is a slip ("+-1" for -1 or +1), never taken as either.
TEST(HostOptions, ANumberTakesAtMostOneSign)
{
    const struct {
        const char* text;
        bool read;
        double value;
    } cases[] = {
        {"+1", true, 1},   {"-1", true, -1},  {"+-1", false, 0}, {"-+1", false, 0},
        {"--1", false, 0}, {"++1", false, 0}, {"+", false, 0},
    };
    for (const auto& c : cases) {
        double value = 0;
        EXPECT_EQ(ParseNumber(c.text, &value), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}
