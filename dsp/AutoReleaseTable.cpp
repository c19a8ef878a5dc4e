// The automatic-release curve: short releases for light limiting, very long ones for heavy limiting.
#include "dsp/AutoReleaseTable.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Release seconds at 0, 1, ... 18 dB above the ceiling.
constexpr double kTableSeconds[AutoReleaseTable::kCount] = {
    0.011, 0.012, 0.015, 0.023, 0.045, 0.11, 0.27, 0.54, 0.95, 1.5,
    2.3,   3.5,   5.7,   9.0,   12.5,  16.0, 20.5, 26.0, 30.0,
};

} // namespace

AutoReleaseTable::AutoReleaseTable()
    : mUpperBound(18.0), mBelowZero(0.01), mCount(kCount), mCurveBase(1.57), mCurveDivisor(3.0),
      mCurveOffset(-1.54), mCurveAddend(0.0)
{
    std::copy(std::begin(kTableSeconds), std::end(kTableSeconds), mTimes);
}

double AutoReleaseTable::Seconds(double db) const
{
    // NaN counts as below the ceiling, so it never reaches the row index.
    if (!(db >= 0.0)) {
        return mBelowZero;
    }
    if (db >= mUpperBound) {
        return std::pow(mCurveBase, db / mCurveDivisor - mCurveOffset) + mCurveAddend;
    }
    // 0 <= db < upper bound: row + 1 is at most the last row.
    const int row = std::min(static_cast<int>(db), mCount - 2);
    return mTimes[row] + (mTimes[row + 1] - mTimes[row]) * (db - row);
}

double AutoReleaseTable::LevelWithin(double seconds) const
{
    if (!(seconds >= mBelowZero)) {
        return -std::numeric_limits<double>::infinity();
    }
    if (seconds < mTimes[0]) {
        return 0.0;
    }
    // The rows rise strictly, so the row holding `seconds` inverts the interpolation.
    for (int row = 0; row + 1 < mCount; ++row) {
        if (seconds < mTimes[row + 1]) {
            return row + (seconds - mTimes[row]) / (mTimes[row + 1] - mTimes[row]);
        }
    }
    return mUpperBound;
}
