// The warnings that name a file's damaged places: the byte, the time and the audio each cost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/reader/DamageReport.h"

namespace {

TEST(DamageReport, NamesEachPlaceByItsByteTimeAndFrames)
{
    DamageReport report;
    report.Add({FileOffset(20480), 81920, 4096});
    report.Add({FileOffset(90001), 44100, 1, false});
    EXPECT_EQ(report.Warnings(44100),
              (std::vector<std::string>{
                  " is damaged at byte 20480: the 4096 frames from 1.858 s on were rendered as silence",
                  " is damaged at byte 90001: the 1 frame from 1.000 s on was left out"}));
    EXPECT_EQ(report.Frames(), 4097);
}

// Frames damaged one after the other are one place, named from its first byte.
TEST(DamageReport, ARunOfDamagedFramesIsOnePlace)
{
    DamageReport report;
    report.Add({FileOffset(1000), 0, 1152});
    report.Add({FileOffset(1417), 1152, 1152});
    report.Add({FileOffset(5000), 4608, 1152});
    EXPECT_EQ(report.Warnings(48000),
              (std::vector<std::string>{
                  " is damaged at byte 1000: the 2304 frames from 0.000 s on were rendered as silence",
                  " is damaged at byte 5000: the 1152 frames from 0.096 s on were rendered as silence"}));
}

// Frames rendered as silence and frames left out right after them are two places, each of its own fate.
TEST(DamageReport, FramesOfTwoFatesAreTwoPlaces)
{
    DamageReport report;
    report.Add({FileOffset(1000), 0, 1152});
    report.Add({FileOffset(1417), 1152, 1152, false});
    EXPECT_EQ(report.Warnings(48000),
              (std::vector<std::string>{
                  " is damaged at byte 1000: the 1152 frames from 0.000 s on were rendered as silence",
                  " is damaged at byte 1417: the 1152 frames from 0.024 s on were left out"}));
}

// Past the places named one by one, one warning counts the rest from where they begin.
TEST(DamageReport, PlacesPastTheNamedOnesAreCountedTogether)
{
    DamageReport report;
    for (std::int64_t k = 0; k < std::int64_t(DamageReport::kNamedPlaces) + 3; ++k) {
        report.Add({FileOffset(100 * k), 2 * k * 10, 10});
    }
    const std::vector<std::string> warnings = report.Warnings(8000);
    ASSERT_EQ(warnings.size(), DamageReport::kNamedPlaces + 1);
    EXPECT_EQ(warnings.back(),
              " is damaged at 3 more places from byte 1600 on: their 30 frames were rendered as silence");
}

} // namespace
