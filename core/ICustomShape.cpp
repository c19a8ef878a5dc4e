// Piecewise-linear shape used by the volume faders and the meter needles.
#include "core/ICustomShape.h"

#include <algorithm>

namespace {

// Picks the segment whose start is the last point at or below x (counting up to the second-to-last
// point) and answers the straight line through it at x. `in` reads the coordinate searched on,
// `out` the one answered.
template <class In, class Out> double Interpolate(const TypedBuf<ValPair>& points, double x, In in, Out out)
{
    const int count = points.GetSize();
    int k = 0;
    for (int i = 0; i <= count - 2; ++i)
        if (in(points[i]) <= x)
            k = i;
    const ValPair& p = points[k];
    const ValPair& q = points[k + 1];
    const double slope = (out(q) - out(p)) / (in(q)-in(p));
    return x * slope + (out(q) - in(q)*slope);
}

double ValueOf(const ValPair& p)
{
    return p.value;
}
double PositionOf(const ValPair& p)
{
    return p.normalized;
}

// Clamp that sends NaN to the low end, so a broken input never leaves the shape's span.
double ClampTo(double x, double low, double high)
{
    if (!(x >= low))
        return low;
    return std::min(x, high);
}

} // namespace

int ICustomShape::AddPoint(double value, double normalized)
{
    const ValPair point{value, normalized};
    if (mPoints.GetSize() == 0) {
        mLow = point;
        mHigh = point;
    } else {
        mLow.value = std::min(mLow.value, value);
        mLow.normalized = std::min(mLow.normalized, normalized);
        mHigh.value = std::max(mHigh.value, value);
        mHigh.normalized = std::max(mHigh.normalized, normalized);
    }
    return mPoints.Add(point) + 1;
}

void ICustomShape::Clear()
{
    mPoints.Clear();
    mLow = ValPair();
    mHigh = ValPair();
}

double ICustomShape::ToNormalized(double value) const
{
    if (Count() == 0)
        return 0.0;
    if (Count() == 1)
        return mPoints[0].normalized;
    return Interpolate(mPoints, ClampTo(value, mLow.value, mHigh.value), ValueOf, PositionOf);
}

double ICustomShape::ToPlain(double normalized) const
{
    if (Count() == 0)
        return 0.0;
    if (Count() == 1)
        return mPoints[0].value;
    return Interpolate(mPoints, ClampTo(normalized, mLow.normalized, mHigh.normalized), PositionOf, ValueOf);
}
