// The automatic-release curve: short releases for light limiting, very long ones for heavy limiting.
#include "dsp/AutoReleaseTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Release seconds at 0, 1, ... 18 dB above the ceiling.
constexpr double kTableSeconds[AutoReleaseTable::kCount] = {
    0.011, 0.012, 0.015, 0.023, 0.045, 0.11, 0.27, 0.54, 0.95, 1.5,
    2.3,   3.5,   5.7,   9.0,   12.5,  16.0, 20.5, 26.0, 30.0,
};
// Release seconds at every level below 0 dB.
constexpr double kBelowZero = 0.01;
// The curve above the table: kCurveBase^(db / kCurveDivisor - kCurveOffset) seconds.
constexpr double kCurveBase = 1.57;
constexpr double kCurveDivisor = 3.0;
constexpr double kCurveOffset = -1.54;

} // namespace

double AutoReleaseTable::Seconds(double db) const
{
    // NaN counts as below the ceiling, so it never reaches the row index.
    if (!(db >= 0.0)) {
        return kBelowZero;
    }
    if (db >= kUpperBound) {
        return std::pow(kCurveBase, db / kCurveDivisor - kCurveOffset);
    }
    // 0 <= db < upper bound: row + 1 is at most the last row.
    const int row = std::min(static_cast<int>(db), kCount - 2);
    return kTableSeconds[row] + (kTableSeconds[row + 1] - kTableSeconds[row]) * (db - row);
}

double AutoReleaseTable::LevelWithin(double seconds) const
{
    if (!(seconds >= kBelowZero)) {
        return -std::numeric_limits<double>::infinity();
    }
    if (seconds < kTableSeconds[0]) {
        return 0.0;
    }
    // The rows rise strictly, so the row holding `seconds` inverts the interpolation.
    for (int row = 0; row + 1 < kCount; ++row) {
        if (seconds < kTableSeconds[row + 1]) {
            return row + (seconds - kTableSeconds[row]) / (kTableSeconds[row + 1] - kTableSeconds[row]);
        }
    }
    return kUpperBound;
}
