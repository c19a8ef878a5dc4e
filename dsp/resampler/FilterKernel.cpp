// Design of the oversampling low-pass kernels: fitted length and cutoff formulas, a Kaiser window
// raised to a fitted power, and the spectrum the FFT stages multiply by.
#include "dsp/resampler/FilterKernel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

#include "dsp/resampler/FftWorkspacePool.h"
#include "dsp/resampler/KaiserWindow.h"
#include "dsp/resampler/RealFft.h"

namespace {

// Transition bands (as fractions) that separate the narrow and the wide design. Only the debug check
// reads kWideFrom: the bands between the two have no fitted design.
constexpr double kNarrowBelow = 0.1;
[[maybe_unused]] constexpr double kWideFrom = 0.25;
constexpr double kNarrowCoefficient = -0.25;
constexpr double kWideCoefficient = -1.91;

// The correction axis: index 0 is 49 dB, index 264 is 225.25 dB.
constexpr double kAxisStartDb = 49.0;
constexpr double kAxisSpanDb = 176.25;
constexpr int kAxisLast = 264;

// The stretch of each correction row around the attenuations the oversampling asks for. The full
// rows cover 49 to 225.25 dB; only these entries are kept, so designs are limited to this stretch.
struct CorrectionRow {
    int firstIndex;
    double divisor;
    signed char entries[10];
};
constexpr CorrectionRow kNarrowRow{17, 196.0, {-4, -1, 1, 3, 4, 5, 6, 7, 9, 9}};
constexpr CorrectionRow kWideRow{20, 101.0, {30, 32, 37, 44, 51, 57, 63, 67, 65, 50}};
constexpr int kRowEntries = 10;

// Fitted window power as a function of x = c - A - e.
double WindowPowerFit(double x)
{
    const double slow = std::cos(0.00785021930010397 * x);
    return 7.43932822146293e-08 * x * x +
           0.000102747434588003 * slow * std::cos(0.103208573657699 * x + 0.633854318781239) -
           0.00798132247867036 - 0.000903555213543865 * x -
           0.0969365532127236 * std::exp(0.0779275237937911 * x) - 1.37304948662012e-05 * x * slow;
}

void NarrowFit(double b, double l, double& u, double& m)
{
    const double theta =
        std::atan2(std::cosh(0.988861169868941 - 17.2201556280744 * l), 1.08340138240431 * l);
    u = (269.183679500541 * l * std::cos(theta + 5.73225668178813) + 2.45739657014937) / b;
    m = 2.291956939 * b + 0.01942450693 * b * b * u - 4.67538973161837 * l * b -
        1.668433124 * b * std::pow(l, l);
}

void WideFit(double b, double l, double x, double& u, double& m)
{
    const double asinhX = std::log(x + std::sqrt(x * x + 1.0));
    u = 300.547590563091 * std::atan(std::atan(2.68959772209918 * l)) /
            (5.5099277187035 * b - b * std::tanh(std::cos(asinhX))) +
        2.6778150875894 / b;
    const double uShifted = u - 1.14861472207245 / (u - 14.1821147585957);
    const double e = -6.19131357321578 * std::sqrt(l) - 0.321432067051302;
    const double q = std::pow(std::atan2(1.12018764830637, b), 2.10988901686912 * u - 20.9691278378345);
    const double v = std::pow(0.9521145021664, q);
    m = 1.00011788929851 * std::atan2(e, uShifted + v) + 0.987205355829873 * b;
}

} // namespace

FilterKernel::DesignFigures FilterKernel::Figures(double cutoff, double transitionBand, double attenuation)
{
    const double b = transitionBand * 0.01;
    assert(cutoff > 0.0 && cutoff <= 1.0 && "unsupported kernel cutoff");
    assert((b < kNarrowBelow || b >= kWideFrom) && "unsupported kernel transition band");
    assert(attenuation >= 60.0 && attenuation < 117.0 && "unsupported kernel attenuation");

    const bool narrow = b < kNarrowBelow;
    DesignFigures f;
    f.coefficient = narrow ? kNarrowCoefficient : kWideCoefficient;
    const int index = static_cast<int>(
        std::floor((attenuation - f.coefficient - kAxisStartDb) * kAxisLast / kAxisSpanDb + 0.5));
    f.correctionIndex = std::clamp(index, 0, kAxisLast);
    const CorrectionRow& row = narrow ? kNarrowRow : kWideRow;
    assert(f.correctionIndex >= row.firstIndex && f.correctionIndex < row.firstIndex + kRowEntries &&
           "attenuation outside the stored correction entries");
    const int entry = std::clamp(f.correctionIndex - row.firstIndex, 0, kRowEntries - 1);
    f.correction = row.entries[entry] / row.divisor;

    f.x = f.coefficient - attenuation - f.correction;
    const double l = WindowPowerFit(f.x);
    f.windowPower = std::fabs(l);
    if (narrow)
        NarrowFit(b, l, f.lengthFactor, f.cutoffShift);
    else
        WideFit(b, l, f.x, f.lengthFactor, f.cutoffShift);

    f.halfLengthReal = f.lengthFactor * 0.25 / cutoff;
    f.halfLength = static_cast<int>(std::floor(f.halfLengthReal));
    f.omega = (1.0 - f.cutoffShift) * std::numbers::pi * cutoff;
    return f;
}

void FilterKernel::Build(FilterKernel& kernel)
{
    assert(kernel.phaseKind == 0 && "only linear-phase kernels exist");
    const DesignFigures f = Figures(kernel.cutoff, kernel.transitionBand, kernel.attenuation);

    kernel.halfLength = f.halfLength;
    kernel.length = 2 * f.halfLength + 1;
    int k = 0;
    while ((1 << k) <= kernel.length - 1)
        ++k;
    kernel.blockExponent = k;
    const int fftSize = 2 << k;
    kernel.spectrum.assign(fftSize, 0.0);

    // Centre first, then both mirrored taps for n = 1, 2, ...; sin(omega n) by its recurrence.
    double* taps = kernel.spectrum.data();
    const int centre = f.halfLength;
    KaiserWindow window(f.halfLengthReal);
    taps[centre] = f.omega / std::numbers::pi * std::pow(window.Next(), f.windowPower);
    const double twoCos = 2.0 * std::cos(f.omega);
    double sinPrev = -std::sin(f.omega);
    double sinNow = 0.0;
    for (int n = 1; n <= f.halfLength; ++n) {
        const double sinNext = twoCos * sinNow - sinPrev;
        sinPrev = sinNow;
        sinNow = sinNext;
        const double tap = sinNow / (std::numbers::pi * n) * std::pow(window.Next(), f.windowPower);
        taps[centre + n] = tap;
        taps[centre - n] = tap;
    }

    // Taps summing to 1/B: with the factor B of the inverse transform the stages have unit DC gain.
    double sum = 0.0;
    for (int n = 0; n < kernel.length; ++n)
        sum += taps[n];
    const double scale = (2.0 / fftSize) / sum;
    for (int n = 0; n < kernel.length; ++n)
        taps[n] *= scale;

    FftWorkspace* workspace = FftWorkspacePool::Acquire(k + 1);
    RealFft(fftSize, +1, taps, *workspace);
    FftWorkspacePool::Release(workspace);
}
