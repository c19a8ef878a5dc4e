// The two oversampling kernel designs: their figures, their taps and their spectra.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/resampler/FftWorkspace.h"
#include "dsp/resampler/FilterKernel.h"
#include "dsp/resampler/KaiserWindow.h"
#include "dsp/resampler/RealFft.h"

namespace {

// Checks two kernel designs in three steps: the intermediate figures against a table, the finished
// taps against the windowed sinc formula, and the frequency response of the narrow design. Each
// table row feeds the parameterised tests once. Designed builds a kernel from its three inputs,
// and Taps undoes the stored spectrum, because the kernel is examined through its transform. Tests
// that look at taps therefore also depend on RealFft and its scale.
struct DesignCase {
    double transitionBand;
    double coefficient;
    int correctionIndex;
    double correction;
    // Minus the attenuation, plus the coefficient, minus the correction. In the first row: -63.5 -
    // 0.25 - 5/196 = -63.7755.
    double x;
    double windowPower;
    double lengthFactor;
    double cutoffShift;
    // Half of lengthFactor: 253.227 / 2 = 126.614. Cut to a whole number it gives halfLength 126,
    // and length is 2 * 126 + 1 = 253.
    double halfLengthReal;
    int halfLength;
    int length;
    // The cutoff less half the shift: 0.5 - 0.032735 / 2 = 0.483633.
    double omegaOverPi;
    int blockExponent;
};

// The published checking values of both designs (cutoff 0.5, 63.5 dB).
const DesignCase kDesigns[] = {
    {4.0, -0.25, 22, 5.0 / 196.0, -63.775510204081634, 0.05012614828408166, 253.22721871836245,
     0.03273485562386747, 126.61360935918123, 126, 253, 0.48363257218806627, 8},
    {34.0, -1.91, 25, 57.0 / 101.0, -65.97435643564356, 0.052262637600815835, 30.83487043553623,
     0.279249946076669, 15.417435217768116, 15, 31, 0.3603750269616655, 5},
};

FilterKernel Designed(double transitionBand)
{
    FilterKernel kernel;
    kernel.cutoff = 0.5;
    kernel.transitionBand = transitionBand;
    kernel.attenuation = 63.5;
    // Build works from the three inputs set above, so they have to be in place before the call.
    FilterKernel::Build(kernel);
    return kernel;
}

// Taps recovered from the stored spectrum by the inverse transform.
std::vector<double> Taps(const FilterKernel& kernel)
{
    std::vector<double> data = kernel.spectrum;
    const int n = static_cast<int>(data.size());
    // The spectrum holds two blocks' worth of values, so the transform is one power of two above
    // the block: exponent 9, or 512 points, for a block of 256.
    FftWorkspace workspace(kernel.blockExponent + 1);
    RealFft(n, -1, data.data(), workspace);
    // A forward and an inverse transform together multiply by n / 2, and 2 / n takes that out
    // again.
    for (double& v : data)
        v *= 2.0 / n;
    return data;
}

} // namespace

class FilterKernelDesign : public ::testing::TestWithParam<DesignCase> {};

TEST_P(FilterKernelDesign, FiguresMatchTheCheckingValues)
{
    const DesignCase& d = GetParam();
    const FilterKernel::DesignFigures f = FilterKernel::Figures(0.5, d.transitionBand, 63.5);
    EXPECT_EQ(f.coefficient, d.coefficient);
    EXPECT_EQ(f.correctionIndex, d.correctionIndex);
    EXPECT_DOUBLE_EQ(f.correction, d.correction);
    EXPECT_NEAR(f.x, d.x, 1e-12);
    EXPECT_NEAR(f.windowPower, d.windowPower, 1e-13);
    EXPECT_NEAR(f.lengthFactor, d.lengthFactor, 1e-9);
    EXPECT_NEAR(f.cutoffShift, d.cutoffShift, 1e-12);
    EXPECT_NEAR(f.halfLengthReal, d.halfLengthReal, 1e-9);
    EXPECT_EQ(f.halfLength, d.halfLength);
    EXPECT_NEAR(f.omega / std::numbers::pi, d.omegaOverPi, 1e-13);
}

TEST_P(FilterKernelDesign, TapsAreSymmetricWindowedSincSummingToOneOverB)
{
    const DesignCase& d = GetParam();
    const FilterKernel kernel = Designed(d.transitionBand);
    EXPECT_EQ(kernel.halfLength, d.halfLength);
    EXPECT_EQ(kernel.length, d.length);
    EXPECT_EQ(kernel.blockExponent, d.blockExponent);
    const int b = 1 << d.blockExponent;
    ASSERT_EQ(kernel.spectrum.size(), static_cast<size_t>(2 * b));
    // Together these two lines say that the block is the smallest power of two above length - 1:
    // 256 for 252, and 32 for 30.
    EXPECT_GT(b, kernel.length - 1);
    EXPECT_LE(b / 2, kernel.length - 1);

    const std::vector<double> taps = Taps(kernel);
    double sum = 0.0;
    for (int n = 0; n < kernel.length; ++n)
        sum += taps[n];
    // A transform pair of 2b points multiplies its data by b. Taps that sum to 1 / b cancel this,
    // so filtering with the stored spectrum has unity gain at DC.
    EXPECT_NEAR(sum, 1.0 / b, 1e-15);
    EXPECT_NEAR(kernel.spectrum[0], 1.0 / b, 1e-15);
    for (int n = kernel.length; n < 2 * b; ++n)
        EXPECT_NEAR(taps[n], 0.0, 1e-16) << "padding " << n;
    // The taps fill positions 0 to 2c, so the centre tap and the axis of symmetry are at c.
    const int c = kernel.halfLength;
    for (int n = 1; n <= c; ++n)
        EXPECT_NEAR(taps[c + n], taps[c - n], 1e-16) << "tap " << n;

    // Shape: the sinc at the design's cutoff times the Kaiser window at n / o raised to the window
    // power, relative to the centre tap (the normalisation cancels).
    const FilterKernel::DesignFigures f = FilterKernel::Figures(0.5, d.transitionBand, 63.5);
    const double i0Beta = KaiserWindow::BesselI0(KaiserWindow::kBeta);
    for (int n = 1; n <= c; ++n) {
        // The divisor is the real half length, 126.61, and not the whole 126. Even the outermost
        // tap then has a below 1, which keeps the argument of the square root positive.
        const double a = n / f.halfLengthReal;
        const double window = KaiserWindow::BesselI0(KaiserWindow::kBeta * std::sqrt(1.0 - a * a)) / i0Beta;
        // At n = 0 the sinc tends to omega / pi and the window is 1, so the last division turns
        // the value into a ratio to the centre tap.
        const double expected = std::sin(f.omega * n) / (std::numbers::pi * n) *
                                std::pow(window, f.windowPower) / (f.omega / std::numbers::pi);
        EXPECT_NEAR(taps[c + n] / taps[c], expected, 1e-10) << "tap " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(BothDesigns, FilterKernelDesign, ::testing::ValuesIn(kDesigns));

TEST(FilterKernel, NarrowDesignPassesBelowAndStopsAboveHalfItsNyquist)
{
    // Frequency response of the taps straight from its definition, at fractions of the filter rate.
    const FilterKernel kernel = Designed(4.0);
    const std::vector<double> taps = Taps(kernel);
    const int b = kernel.BlockLength();
    auto gainDb = [&](double cyclesPerSample) {
        double re = 0.0, im = 0.0;
        for (int n = 0; n < kernel.length; ++n) {
            re += taps[n] * std::cos(2.0 * std::numbers::pi * cyclesPerSample * n);
            im -= taps[n] * std::sin(2.0 * std::numbers::pi * cyclesPerSample * n);
        }
        // The factor b offsets the tap sum of 1 / b and puts DC at 0 dB.
        return 20.0 * std::log10(std::hypot(re, im) * b);
    };
    // 20 kHz at 88.2 kHz passes within a few thousandths of a dB; its image at 24.1 kHz is stopped.
    for (double f : {0.0, 0.05, 0.15, 20000.0 / 88200.0})
        EXPECT_NEAR(gainDb(f), 0.0, 0.003) << "f = " << f;
    // 24.1 kHz is 44.1 - 20 kHz. As fractions of the filter rate the two edges are 0.2268 and
    // 0.2732, on either side of 0.25.
    for (double f : {24100.0 / 88200.0, 0.3, 0.4, 0.5})
        EXPECT_LT(gainDb(f), -63.0) << "f = " << f;
}

#ifndef NDEBUG
// Each statement must end a child process and leave the given text in its error output. A
// transition band of 15 lies between the two working designs of 4 and 34, so the accepted values
// do not form one continuous range.
TEST(FilterKernelDeathTest, DesignOutsideTheSupportedRegionIsRefused)
{
    EXPECT_DEATH(FilterKernel::Figures(0.5, 15.0, 63.5), "transition band");
    EXPECT_DEATH(FilterKernel::Figures(0.5, 4.0, 100.0), "correction");
}
#endif
