// Automatic-release times: table rows, interpolation, the curve above the table.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/AutoReleaseTable.h"

TEST(AutoReleaseTable, TimesByLevelAboveTheCeiling)
{
    const AutoReleaseTable table;
    struct Case {
        double db;
        double seconds;
    };
    const Case cases[] = {
        {-3.0, 0.01},
        {0.0, 0.011},
        {4.0, 0.045},
        {6.0, 0.27},
        {9.5, 1.9},
        {12.0, 5.7},
        {17.0, 26.0},
        {17.5, 28.0},
        {18.0, std::pow(1.57, 18.0 / 3.0 + 1.54)},
        {21.0, std::pow(1.57, 8.54)},
        {std::nan(""), 0.01},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(table.Seconds(c.db), c.seconds, 1e-12) << c.db;
    }
    // The limiter divides by 4: 6 dB gives 67.5 ms, 21 dB 11.77 s.
    EXPECT_NEAR(table.Seconds(6.0) / 4.0, 0.0675, 1e-12);
    EXPECT_NEAR(table.Seconds(21.0) / 4.0, 11.77, 0.005);
    // The curve meets the last row (30 s) at 18 dB.
    EXPECT_NEAR(table.Seconds(18.0), 29.997, 0.0005);
    EXPECT_NEAR(table.Seconds(18.0), table.Seconds(18.0 - 1e-9), 0.005);
}

TEST(AutoReleaseTable, LevelWithinInvertsTheTable)
{
    const AutoReleaseTable table;
    EXPECT_EQ(table.LevelWithin(0.005), -HUGE_VAL); // even below the ceiling the time is longer
    EXPECT_EQ(table.LevelWithin(0.0105), 0.0);      // only levels below the ceiling qualify
    for (double seconds : {0.011, 0.02, 0.2, 1.9, 5.7, 20.0, 29.9}) {
        const double db = table.LevelWithin(seconds);
        EXPECT_NEAR(table.Seconds(db), seconds, 1e-12) << seconds;
        EXPECT_LE(table.Seconds(db - 1e-6), seconds) << seconds;
    }
    EXPECT_EQ(table.LevelWithin(30.0), 18.0);
    EXPECT_EQ(table.LevelWithin(1000.0), 18.0);
}
