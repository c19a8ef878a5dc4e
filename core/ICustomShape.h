// Piecewise-linear mapping between plain values and normalized positions, given as rising points.
#pragma once

#include "core/TypedBuf.h"
#include "core/ValPair.h"

class ICustomShape {
public:
    // Appends a point (callers add them rising in both value and position); low and high follow
    // component-wise. Answers the new point count.
    int AddPoint(double value, double normalized);
    // Removes every point.
    void Clear();

    int Count() const { return mPoints.GetSize(); }
    const ValPair& Point(int index) const { return mPoints[index]; }
    const ValPair& Low() const { return mLow; }
    const ValPair& High() const { return mHigh; }

    // Position of a value: clamped to the points' span, then the straight line through the segment
    // that holds it. No points: 0; one point: its position.
    double ToNormalized(double value) const;
    // Value of a position, the inverse of ToNormalized.
    double ToPlain(double normalized) const;

private:
    TypedBuf<ValPair> mPoints;
    ValPair mLow;
    ValPair mHigh;
};
