// Kaiser window read one value at a time, with the polynomial Bessel approximation the kernels rely on.
#pragma once

class KaiserWindow {
public:
    static constexpr double kBeta = 125.0;

    // The window runs over a = counter / divisor + offset, counter starting at 0.
    explicit KaiserWindow(double divisor, double beta = kBeta, double offset = 0.0);

    // The value at the current position, then one step on: I0(beta sqrt(1 - a^2)) / I0(beta),
    // 0 where |a| > 1.
    double Next();

    // Modified Bessel function of the first kind, order 0, by the Abramowitz and Stegun polynomial
    // approximations 9.8.1 (|x| < 3.75) and 9.8.2. An exact I0 would move the kernel taps.
    static double BesselI0(double x);

private:
    double mDivisor;
    int mCounter = 0;
    double mOffset;
    double mBeta;
    double mI0Beta;
};
