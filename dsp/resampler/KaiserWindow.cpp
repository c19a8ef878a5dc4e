// Kaiser window with the polynomial Bessel approximation.
#include "dsp/resampler/KaiserWindow.h"

#include <cmath>
#include <iterator>

namespace {

// Serves both as the switch point and as the scale of both series, so it cannot change without new
// coefficients.
constexpr double kSmallArgumentLimit = 3.75;
// Abramowitz and Stegun 9.8.1, coefficients of t^0, t^2, ..., t^12 with t = x / 3.75.
constexpr double kSmallCoefficients[] = {1.0,       3.5156229, 3.0899424, 1.2067492,
                                         0.2659732, 0.0360768, 0.0045813};
// Abramowitz and Stegun 9.8.2, coefficients of s^0 .. s^8 with s = 3.75 / |x|.
constexpr double kLargeCoefficients[] = {0.39894228,  0.01328592, 0.00225319,  -0.00157565, 0.00916281,
                                         -0.02057706, 0.02635537, -0.01647633, 0.00392377};

double Polynomial(const double* coefficients, int count, double x)
{
    double sum = 0.0;
    // Horner's scheme from the highest power down: coefficients {1, 2, 3} at x = 2 give 3, then 8,
    // then 17.
    for (int i = count - 1; i >= 0; --i)
        sum = sum * x + coefficients[i];
    return sum;
}

} // namespace

KaiserWindow::KaiserWindow(double divisor, double beta, double offset)
    : mDivisor(divisor), mOffset(offset), mBeta(beta), mI0Beta(BesselI0(beta))
{
}

double KaiserWindow::Next()
{
    // With divisor 10.5 and offset 0, a counter of 10 gives a = 0.952 and inside = 0.093; at 11
    // the position is past the window's edge, and the result is 0 instead of the root of a
    // negative number.
    const double a = mCounter / mDivisor + mOffset;
    ++mCounter;
    const double inside = 1.0 - a * a;
    if (inside < 0.0)
        return 0.0;
    return BesselI0(mBeta * std::sqrt(inside)) / mI0Beta;
}

double KaiserWindow::BesselI0(double x)
{
    const double ax = std::fabs(x);
    if (ax < kSmallArgumentLimit) {
        const double t = x / kSmallArgumentLimit;
        return Polynomial(kSmallCoefficients, static_cast<int>(std::size(kSmallCoefficients)), t * t);
    }
    // ax is at least 3.75 here, so s is at most 1 and neither division meets zero.
    const double s = kSmallArgumentLimit / ax;
    return std::exp(ax) / std::sqrt(ax) *
           Polynomial(kLargeCoefficients, static_cast<int>(std::size(kLargeCoefficients)), s);
}
