// The Kaiser window's shape and the polynomial Bessel approximation it is built on.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/resampler/KaiserWindow.h"

TEST(KaiserWindow, BesselApproximationMatchesReferenceValues)
{
    // I0 from its power series, which converges quickly for moderate x.
    auto series = [](double x) {
        double term = 1.0, sum = 1.0;
        for (int k = 1; k < 200; ++k) {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }
        return sum;
    };
    // Abramowitz and Stegun give |error| < 1.6e-7 relative for 9.8.1 and 1.9e-7 for 9.8.2.
    for (double x : {0.0, 0.5, 1.0, 3.0, 3.7499, 3.75, 5.0, 10.0, 40.0}) {
        const double expected = series(x);
        EXPECT_NEAR(KaiserWindow::BesselI0(x) / expected, 1.0, 2e-7) << "x = " << x;
        EXPECT_DOUBLE_EQ(KaiserWindow::BesselI0(-x), KaiserWindow::BesselI0(x));
    }
    EXPECT_DOUBLE_EQ(KaiserWindow::BesselI0(0.0), 1.0);
}

TEST(KaiserWindow, CentreIsOneEdgeIsInverseI0AndBeyondIsZero)
{
    // Divisor 2: positions 0, 0.5, 1, 1.5.
    KaiserWindow window(2.0);
    EXPECT_DOUBLE_EQ(window.Next(), 1.0);
    const double half = window.Next();
    EXPECT_DOUBLE_EQ(half, KaiserWindow::BesselI0(125.0 * std::sqrt(0.75)) / KaiserWindow::BesselI0(125.0));
    EXPECT_DOUBLE_EQ(window.Next(), 1.0 / KaiserWindow::BesselI0(125.0));
    EXPECT_EQ(window.Next(), 0.0);
}

TEST(KaiserWindow, OffsetShiftsThePositions)
{
    KaiserWindow window(1.0, KaiserWindow::kBeta, -1.0);
    EXPECT_DOUBLE_EQ(window.Next(), 1.0 / KaiserWindow::BesselI0(125.0));
    EXPECT_DOUBLE_EQ(window.Next(), 1.0);
    EXPECT_DOUBLE_EQ(window.Next(), 1.0 / KaiserWindow::BesselI0(125.0));
    EXPECT_EQ(window.Next(), 0.0);
}
