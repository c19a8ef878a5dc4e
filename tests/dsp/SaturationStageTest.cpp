// Saturation: closed-form curves, harmonic symmetry by DFT, settling, pass-through and the decay of
// the worst-case cascade.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "dsp/SaturationStage.h"
#include "support/AllocationCounter.h"

namespace {

// Drives a SaturationStage sample by sample and checks its output against known curves, spectra
// and limits. MakeStage fills the stage's fields directly from percentages, and each test then
// feeds tones, constants or silence through ProcessSample. Harmonic measures single spectral lines
// of a recorded tail for the symmetry tests. MakeStage draws the starting fluctuation targets from
// std::rand, so both fixtures seed it in SetUp, before a test body builds a stage, to keep runs
// repeatable.
constexpr double kPi = std::numbers::pi;

// A stage as the engine's DSP set-up leaves it for these settings (percentages as the parameters give them).
SaturationStage MakeStage(SaturationMode mode, double evenPercent, double oddPercent,
                          double fluctuationPercent, int stages, double rate)
{
    SaturationStage st;
    st.p0 = 0.999;
    st.p1 = 1.0 - 0.999;
    st.classicDivisor = 200.0;
    st.classicDrive = oddPercent;
    // The odd percentage doubles as the classic drive. At 100 the angle is pi * 100 / 200 = pi / 2
    // and its sine is 1; at 0 both are 0.
    st.classicAngle = kPi * st.classicDrive / st.classicDivisor;
    st.classicNormaliser = std::sin(st.classicAngle);
    // The rate sits inside the exponent, so the time constant is 0.4 / (2 pi), about 64 ms, at
    // every sample rate. A and B sum to 1.
    st.oddSmootherA = st.evenSmootherA = std::exp(-2.0 * kPi / (0.4 * rate));
    st.oddSmootherB = st.evenSmootherB = 1.0 - st.oddSmootherA;
    st.fluctuationInterval = static_cast<int32_t>(0.2 * rate);
    st.rate = rate;
    // These two draws use up the std::rand sequence in this order, so swapping them changes which
    // target gets which value.
    st.evenTarget = std::rand() / 2147483647.0;
    st.oddTarget = std::rand() / 2147483647.0;
    st.fluctuation = fluctuationPercent;
    // The cubic taper keeps 0 and 100 fixed and lowers what lies between: 50 percent becomes 12.5
    // and 80 percent becomes 51.2.
    st.evenAmount = 100.0 * std::pow(evenPercent / 100.0, 3.0);
    st.oddAmount = 100.0 * std::pow(oddPercent / 100.0, 3.0);
    st.mode = static_cast<int32_t>(mode);
    st.stages = stages;
    return st;
}

// Magnitude of the k-th harmonic of a tone with an integer number of periods in `x`.
double Harmonic(const std::vector<double>& x, int periods, int k)
{
    // One DFT bin, number k * periods. Since the buffer holds whole periods, the other harmonics
    // cancel in the sum instead of leaking into this bin.
    std::complex<double> sum = 0.0;
    const double n = static_cast<double>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        sum += x[i] * std::polar(1.0, -2.0 * kPi * k * periods * static_cast<double>(i) / n);
    }
    // The factor 2 / n makes a sine of amplitude A read as A.
    return std::abs(sum) * 2.0 / n;
}

class SaturationStageTest : public ::testing::Test {
protected:
    void SetUp() override { std::srand(12345); }
};

TEST_F(SaturationStageTest, ClassicAtFullDriveIsTheSineCurve)
{
    SaturationStage st = MakeStage(SaturationMode::Classic, 0.0, 100.0, 100.0, 5, 48000.0);
    for (double x : {-1.0, -0.7, -0.2, 0.0, 0.33, 0.9, 1.0}) {
        EXPECT_NEAR(st.ProcessSample(x), std::sin(kPi * x / 2.0), 1e-15) << x;
    }
    // Past full scale the output must hold the end of the curve. The bare sine would fold back: at
    // x = 3 it gives sin(3 pi / 2) = -1.
    EXPECT_EQ(st.ProcessSample(3.0), 1.0);
    EXPECT_EQ(st.ProcessSample(-2.5), -1.0);
    // Classic neither shapes with fluctuation nor advances its counter.
    EXPECT_EQ(st.fluctuationCounter, 0);

    // With zero odd drive the angle and normaliser are both 0, so the input has to come back as
    // is, even above 1. The even amount of 100 must have no effect in this mode.
    SaturationStage off = MakeStage(SaturationMode::Classic, 100.0, 0.0, 0.0, 1, 48000.0);
    EXPECT_EQ(off.ProcessSample(1.7), 1.7);
}

TEST_F(SaturationStageTest, ZeroAmountsPassTheInputUnlimited)
{
    for (SaturationMode mode : {SaturationMode::Clean, SaturationMode::Warm, SaturationMode::Crisp}) {
        SaturationStage st = MakeStage(mode, 0.0, 0.0, 0.0, 3, 48000.0);
        for (double x : {1.7, -3.0, 0.25}) {
            EXPECT_EQ(st.ProcessSample(x), x);
        }
    }
}

struct SymmetryCase {
    SaturationMode mode;
    int stages;
};

class OddOnlySaturation : public ::testing::TestWithParam<SymmetryCase> {
protected:
    void SetUp() override { std::srand(12345); }
};

// A curve with odd symmetry cannot make even harmonics; the same settings with even amounts must.
TEST_P(OddOnlySaturation, AddsNoEvenHarmonics)
{
    const double rate = 48000.0;
    const int periodSamples = 128; // 375 Hz
    const int periods = 40;
    // Half a second, nearly eight smoother time constants, is discarded before recording. It is
    // 187.5 periods, so the tail starts mid-period, which changes the phase but not the magnitudes
    // that Harmonic returns.
    const std::size_t settle = 24000;
    auto run = [&](double evenPercent) {
        SaturationStage st = MakeStage(GetParam().mode, evenPercent, 100.0, 0.0, GetParam().stages, rate);
        std::vector<double> tail;
        for (std::size_t i = 0; i < settle + periodSamples * periods; ++i) {
            const double y =
                st.ProcessSample(0.8 * std::sin(2.0 * kPi * static_cast<double>(i) / periodSamples));
            if (i >= settle) {
                tail.push_back(y);
            }
        }
        return tail;
    };
    const std::vector<double> oddOnly = run(0.0);
    const double fundamental = Harmonic(oddOnly, periods, 1);
    // The third harmonic must be present, at least -60 dB from the fundamental; otherwise a stage
    // that did nothing would pass the even-harmonic check below.
    EXPECT_GT(Harmonic(oddOnly, periods, 3), 1e-3 * fundamental);
    for (int k : {2, 4, 6}) {
        EXPECT_LT(Harmonic(oddOnly, periods, k), 1e-6 * fundamental) << k;
    }
    const std::vector<double> withEven = run(100.0);
    EXPECT_GT(Harmonic(withEven, periods, 2), 1e-3 * Harmonic(withEven, periods, 1));
}

INSTANTIATE_TEST_SUITE_P(
    ModesAndStages, OddOnlySaturation,
    ::testing::Values(SymmetryCase{SaturationMode::Clean, 1}, SymmetryCase{SaturationMode::Clean, 5},
                      SymmetryCase{SaturationMode::Warm, 1}, SymmetryCase{SaturationMode::Warm, 5},
                      SymmetryCase{SaturationMode::Crisp, 1}, SymmetryCase{SaturationMode::Crisp, 5}));

// With nonzero amounts the limit does apply, so 1.7 must settle to 1.0, unlike in the zero-amount
// test. On a steady input the added shaping has to die away completely, leaving no offset.
TEST_F(SaturationStageTest, AConstantInputSettlesToTheLimitedInput)
{
    for (SaturationMode mode : {SaturationMode::Clean, SaturationMode::Warm, SaturationMode::Crisp}) {
        for (double x : {0.5, -0.3, 1.7}) {
            SaturationStage st = MakeStage(mode, 60.0, 80.0, 0.0, 3, 44100.0);
            double y = 0.0;
            for (int i = 0; i < 40000; ++i) {
                y = st.ProcessSample(x);
            }
            EXPECT_NEAR(y, std::clamp(x, -1.0, 1.0), 1e-9) << static_cast<int>(mode) << " " << x;
        }
    }
}

// The loudest cascade must not leave a thump: every stage's input is limited, so the term stays
// bounded and the post filter forgets it within a fraction of a second.
TEST_F(SaturationStageTest, WorstCaseCascadeFallsSilentWithin300Ms)
{
    const double rate = 44100.0;
    for (SaturationMode mode : {SaturationMode::Clean, SaturationMode::Warm, SaturationMode::Crisp}) {
        SaturationStage st = MakeStage(mode, 100.0, 100.0, 0.0, 5, rate);
        for (int i = 0; i < static_cast<int>(0.5 * rate); ++i) {
            const double x = std::sin(2.0 * kPi * 100.0 * i / rate);
            const double y = st.ProcessSample(x);
            ASSERT_TRUE(std::isfinite(y));
        }
        // The silence is fed through the stage because its filters only decay while samples are
        // processed. These outputs are dropped, and the peak is taken over the following 0.1 s.
        for (int i = 0; i < static_cast<int>(0.3 * rate); ++i) {
            st.ProcessSample(0.0);
        }
        double tail = 0.0;
        for (int i = 0; i < static_cast<int>(0.1 * rate); ++i) {
            tail = std::max(tail, std::fabs(st.ProcessSample(0.0)));
        }
        EXPECT_LT(tail, 1e-3) << static_cast<int>(mode);
    }
}

TEST_F(SaturationStageTest, ShapingIsFiniteAtTheCurvesSingularPoint)
{
    // v = u + 1e-8 is exactly 0 here, where the quotients of warm and crisp are 0/0.
    for (SaturationMode mode : {SaturationMode::Warm, SaturationMode::Crisp}) {
        SaturationStage st = MakeStage(mode, 100.0, 100.0, 0.0, 5, 48000.0);
        for (int i = 0; i < 64; ++i) {
            EXPECT_TRUE(std::isfinite(st.ProcessSample(-1e-8)));
        }
    }
}

TEST_F(SaturationStageTest, FluctuationDrawsNewTargetsOncePerInterval)
{
    SaturationStage st = MakeStage(SaturationMode::Clean, 50.0, 50.0, 100.0, 1, 44100.0);
    // 0.2 s at 44.1 kHz is 8820 samples. The counts below depend on this number, so a mismatch
    // ends the test here.
    ASSERT_EQ(st.fluctuationInterval, 8820);
    const double even = st.evenTarget;
    const double odd = st.oddTarget;
    // Starting at 1 makes this 8819 calls, one short of the interval, so the targets must still be
    // the ones MakeStage drew.
    for (int i = 1; i < 8820; ++i) {
        st.ProcessSample(0.1);
    }
    EXPECT_EQ(st.evenTarget, even);
    EXPECT_EQ(st.oddTarget, odd);
    // Call 8820 completes the interval and must replace both targets.
    st.ProcessSample(0.1);
    EXPECT_NE(st.evenTarget, even);
    EXPECT_NE(st.oddTarget, odd);
    EXPECT_GE(st.evenTarget, 0.0);
    EXPECT_LE(st.evenTarget, 1.0);
}

TEST_F(SaturationStageTest, ProcessSampleAllocatesNothing)
{
    // The interval at 48 kHz is 9600 samples, so the 20000 calls below also cover two redraws of
    // the targets. The counter is created after the stage, which leaves set-up out of the count.
    SaturationStage st = MakeStage(SaturationMode::Crisp, 50.0, 50.0, 50.0, 5, 48000.0);
    ostrel::test::AllocationCounter counter;
    for (int i = 0; i < 20000; ++i) {
        st.ProcessSample(std::sin(0.01 * i));
    }
    EXPECT_EQ(counter.Count(), 0u);
}

} // namespace
