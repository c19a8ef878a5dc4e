// Biquad designs checked against closed-form responses, and the section's history rules.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/BiquadSection.h"
#include "support/AllocationCounter.h"
#include "tests/dsp/FilterResponse.h"

using filtertest::MagnitudeDb;

namespace {

// Designs biquad sections over a grid of frequencies, gains, Qs and sample rates and checks their
// coefficients against known values of the response, mostly without running a signal. Separate
// tests send sines through Tick and compare the measured gain with the computed one, which ties
// the running filter to the formulas. The rest covers state: what a blank section puts out, what a
// redesign or a Reset keeps, and that Tick allocates no memory. The constant is the tiny offset
// that Tick adds, which the exact comparisons have to include.
constexpr double kGuard = 1e-24;

BiquadSection Designed(BiquadType type, double f, double gainDb, double q, double rate)
{
    BiquadSection s;
    s.Design(type, f, gainDb, q, rate);
    return s;
}

// Frequencies from 20 Hz to 20 kHz on a coarse logarithmic grid, kept below 0.99 x Nyquist.
std::vector<double> AudioFrequencies(double rate)
{
    std::vector<double> out;
    for (double f : {20.0, 31.0, 100.0, 440.0, 1000.0, 3300.0, 10000.0, 20000.0}) {
        // At 44100 Hz the limit is 0.99 x 22050 = 21829.5 Hz, so 20 kHz still passes; a rate of
        // 32000 Hz would drop it, since its limit is 15840 Hz.
        if (f < 0.99 * rate / 2.0) {
            out.push_back(f);
        }
    }
    return out;
}

const double kRates[] = {44100.0, 48000.0, 96000.0, 192000.0, 384000.0, 768000.0};
const double kQs[] = {0.1, 0.3, 0.5, 0.7071, 1.0, 3.0, 10.0};

} // namespace

TEST(BiquadSection, InitialStateOutputsOnlyTheGuard)
{
    BiquadSection s;
    for (double x : {0.0, 1.0, -3.5, 1e9}) {
        // With the numerator at zero neither the input nor its history reaches the output, so even
        // 1e9 leaves exactly the guard value.
        EXPECT_EQ(s.Tick(x), kGuard);
    }
    // A design with no coefficients (raw a0 of 0) keeps the normalised set (1, 0, 0, 0, 0, 0).
    s.Design(BiquadType::None, 1000.0, 0.0, 1.0, 48000.0);
    EXPECT_EQ(s.a0, 1.0);
    EXPECT_EQ(s.b0, 0.0);
    EXPECT_EQ(s.a1, 0.0);
    EXPECT_EQ(s.Tick(2.0), kGuard);
}

TEST(BiquadSection, PeakReachesItsGainAtTheCentreAndUnityAtDc)
{
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        for (double f : {1000.0, 5000.0, 20000.0}) {
            for (double gain : {-18.0, -6.0, 6.0, 18.0}) {
                for (double q : {0.1, 0.7, 10.0}) {
                    const BiquadSection s = Designed(BiquadType::MatchedPeak, f, gain, q, rate);
                    // The response is computed from the coefficients, so the tolerance covers
                    // rounding only. At 44100 Hz the 20 kHz case lies close to Nyquist (22050 Hz),
                    // where the peak must still reach its full gain.
                    EXPECT_NEAR(MagnitudeDb(s, f, rate), gain, 1e-9)
                        << f << " " << gain << " " << q << " " << rate;
                    EXPECT_NEAR(MagnitudeDb(s, 0.0, rate), 0.0, 1e-9);
                }
            }
        }
    }
    const BiquadSection s = Designed(BiquadType::MatchedPeak, 1000.0, 6.0, 0.7, 44100.0);
    EXPECT_NEAR(MagnitudeDb(s, 1000.0, 44100.0), 6.0, 1e-9);
    EXPECT_NEAR(MagnitudeDb(s, 0.0, 44100.0), 0.0, 1e-12);
}

TEST(BiquadSection, FlatDesignsAreTransparent)
{
    for (BiquadType type : {BiquadType::MatchedPeak, BiquadType::HighShelf, BiquadType::LowShelf}) {
        const BiquadSection s = Designed(type, 2500.0, 0.0, 0.8, 48000.0);
        // At 0 dB the numerator has to equal the denominator, which makes the response 1 at every
        // frequency. The leading denominator term is normalised to 1, hence b0 is compared with 1
        // and b1, b2 with a1, a2.
        EXPECT_NEAR(s.b0, 1.0, 1e-12);
        EXPECT_NEAR(s.b1, s.a1, 1e-12);
        EXPECT_NEAR(s.b2, s.a2, 1e-12);
    }
}

TEST(BiquadSection, ShelvesReachHalfTheirGainAtTheirFrequency)
{
    for (BiquadType type : {BiquadType::HighShelf, BiquadType::LowShelf}) {
        for (double rate : {44100.0, 192000.0}) {
            for (double gain : {-18.0, -6.0, 6.0, 18.0}) {
                for (double q : {0.3, 0.7, 2.0}) {
                    const BiquadSection s = Designed(type, 3000.0, gain, q, rate);
                    EXPECT_NEAR(MagnitudeDb(s, 3000.0, rate), gain / 2.0, 1e-9);
                    // The low shelf has its gain at DC and none at Nyquist, the high shelf the
                    // reverse. For 6 dB the pair (DC, Nyquist) is (6, 0) for the low shelf and (0,
                    // 6) for the high one, so gain - dcGain serves both.
                    const double dcGain = type == BiquadType::LowShelf ? gain : 0.0;
                    EXPECT_NEAR(MagnitudeDb(s, 0.0, rate), dcGain, 1e-9);
                    EXPECT_NEAR(MagnitudeDb(s, rate / 2.0, rate), gain - dcGain, 1e-9);
                }
            }
        }
    }
}

TEST(BiquadSection, FirstOrderHighPassIsHalfPowerAtItsFrequency)
{
    for (double rate : {44100.0, 768000.0}) {
        for (double f : {20.0, 1000.0, 15000.0}) {
            const BiquadSection s = Designed(BiquadType::FirstOrderHighPass, f, 0.0, 1.0, rate);
            // Half power is -10 log10(2), about -3.01 dB.
            EXPECT_NEAR(MagnitudeDb(s, f, rate), -10.0 * std::log10(2.0), 1e-9);
            EXPECT_NEAR(MagnitudeDb(s, rate / 2.0, rate), 0.0, 1e-9);
            // At DC z is 1 and the numerator becomes the plain sum of its coefficients. Exact
            // equality demands that they cancel without a rounding residue, so a constant input is
            // blocked completely.
            EXPECT_EQ(s.b0 + s.b1 + s.b2, 0.0);
        }
    }
}

TEST(BiquadSection, MatchedHighAndLowPassHaveMagnitudeQAtTheirFrequency)
{
    for (double rate : kRates) {
        for (double f : AudioFrequencies(rate)) {
            for (double q : kQs) {
                const BiquadSection hp = Designed(BiquadType::MatchedHighPass, f, 0.0, q, rate);
                const BiquadSection lp = Designed(BiquadType::MatchedLowPass, f, 0.0, q, rate);
                // Rounding in the design costs a few micro-dB at low frequencies and high rates.
                const double tolerance = 1e-4;
                // Q is read as a linear gain at the corner: 0.1 gives -20 dB, 0.7071 about -3 dB,
                // 1 gives 0 dB and 10 gives +20 dB.
                EXPECT_NEAR(MagnitudeDb(hp, f, rate), 20.0 * std::log10(q), tolerance)
                    << f << " " << q << " " << rate;
                EXPECT_NEAR(MagnitudeDb(lp, f, rate), 20.0 * std::log10(q), tolerance)
                    << f << " " << q << " " << rate;
                // Numerators: zero sum for the high-pass, exactly the denominator's sum for the low-pass.
                EXPECT_EQ(hp.b0 + hp.b1 + hp.b2, 0.0);
                // Equal sums mean a gain of 1 at DC. The tolerance is this small because both sums
                // shrink towards zero as the poles move close to z = 1, at low frequencies and
                // high rates, where a small absolute error is a large relative one.
                EXPECT_NEAR(lp.b0 + lp.b1 + lp.b2, 1.0 + lp.a1 + lp.a2, 1e-18);
            }
        }
    }
}

// The band-pass must hold 0 dB at its centre down to 20 Hz at a 768 kHz processing rate, where
// the straightforward evaluation of the design loses all precision.
TEST(BiquadSection, BandPassIsUnityAtItsCentreAtEveryRate)
{
    for (double rate : kRates) {
        for (double f : AudioFrequencies(rate)) {
            for (double q : kQs) {
                const BiquadSection s = Designed(BiquadType::MatchedBandPass, f, 0.0, q, rate);
                EXPECT_NEAR(MagnitudeDb(s, f, rate), 0.0, 1e-6) << f << " " << q << " " << rate;
                // A zero numerator sum keeps DC out of the band-pass.
                EXPECT_NEAR(s.b0 + s.b1 + s.b2, 0.0, 1e-18);
            }
        }
    }
}

// Stability of every design the filters use, over the whole frequency range they may be given.
TEST(BiquadSection, EveryPoleLiesInsideTheUnitCircle)
{
    const BiquadType types[] = {BiquadType::HighShelf,          BiquadType::LowShelf,
                                BiquadType::FirstOrderHighPass, BiquadType::FirstOrderLowPass2x,
                                BiquadType::MatchedPeak,        BiquadType::MatchedHighPass,
                                BiquadType::MatchedLowPass,     BiquadType::MatchedBandPass};
    for (BiquadType type : types) {
        for (double rate : {44100.0, 48000.0, 96000.0, 192000.0, 768000.0}) {
            const double top = 0.99 * rate / 2.0;
            for (double f : {10.0, 20.0, 200.0, 2000.0, 12000.0, 20000.0, top}) {
                if (f > top) {
                    continue;
                }
                for (double q : {0.1, 0.5, 0.7, 2.0, 10.0}) {
                    for (double gain : {-18.0, -3.0, 0.0, 3.0, 18.0}) {
                        const BiquadSection s = Designed(type, f, gain, q, rate);
                        // Jury's conditions for 1 + a1 z^-1 + a2 z^-2.
                        EXPECT_LT(std::abs(s.a2), 1.0);
                        // Both conditions are needed. With a2 = 0.9, a1 = -1.8 passes since 1.8 <
                        // 1.9, but a1 = -1.95 fails although |a2| is below 1: the poles are then
                        // 0.75 and 1.2, and the second lies outside the circle.
                        EXPECT_LT(std::abs(s.a1), 1.0 + s.a2)
                            << static_cast<int>(type) << " " << f << " " << q << " " << gain << " " << rate;
                        EXPECT_TRUE(std::isfinite(s.b0) && std::isfinite(s.b1) && std::isfinite(s.b2));
                    }
                }
            }
        }
    }
}

TEST(BiquadSection, DcGainsOfTheMatchedDesigns)
{
    // Exactly 0 dB requires a magnitude of exactly 1, so the numerator and denominator sums must
    // agree without any rounding difference here.
    EXPECT_EQ(MagnitudeDb(Designed(BiquadType::MatchedLowPass, 700.0, 0.0, 3.0, 44100.0), 0.0, 44100.0), 0.0);
    for (BiquadType type : {BiquadType::MatchedHighPass, BiquadType::MatchedBandPass}) {
        const BiquadSection s = Designed(type, 700.0, 0.0, 3.0, 44100.0);
        // Compared as a linear magnitude because a response of zero has no finite value in
        // decibels.
        EXPECT_NEAR(std::abs(filtertest::Response(s, 0.0, 44100.0)), 0.0, 1e-15);
    }
}

// Ties Tick's sign conventions and history to the transfer function the designs assume.
TEST(BiquadSection, TickFollowsTheTransferFunction)
{
    const double rate = 48000.0;
    for (BiquadType type : {BiquadType::MatchedPeak, BiquadType::LowShelf, BiquadType::MatchedBandPass}) {
        BiquadSection s = Designed(type, 1000.0, 12.0, 1.0, rate);
        for (double f : {1000.0, 3000.0, 6000.0}) {
            // The lambda runs this same section for each frequency, so without a Reset the tail of
            // the previous sine would leak into the next measurement.
            s.Reset();
            const double measured =
                filtertest::MeasuredGainDb([&](double x) { return s.Tick(x); }, f, rate, 4800, 100);
            EXPECT_NEAR(measured, MagnitudeDb(s, f, rate), 1e-6);
        }
    }
}

TEST(BiquadSection, TwiceSteppedLowPassRunsTwoStepsPerSample)
{
    BiquadSection s = Designed(BiquadType::FirstOrderLowPass2x, 1000.0, 0.0, 1.0, 44100.0);
    // One call makes two steps on the same held input. The history starts at zero, so the first
    // step gives b0 times the input plus the guard, which ends up in y2, while the second step's
    // output is both returned and kept in y1. Both input slots hold the same value.
    const double first = s.Tick(1.0);
    EXPECT_EQ(s.x1, 1.0 + kGuard);
    EXPECT_EQ(s.x2, 1.0 + kGuard);
    EXPECT_EQ(s.y2, s.b0 * (1.0 + kGuard) + kGuard);
    EXPECT_EQ(s.y1, first);
    for (int n = 0; n < 2000; ++n) {
        s.Tick(1.0);
    }
    // After 2000 constant samples the transient is gone and only the DC gain, which is 1, remains.
    EXPECT_NEAR(s.Tick(1.0), 1.0, 1e-12);
    // At twice the rate the bilinear low-pass is half power at its frequency; holding the input
    // for two steps only adds a slight droop, so a sine at that frequency comes out near -3 dB.
    s.Design(BiquadType::FirstOrderLowPass2x, 1050.0, 0.0, 1.0, 44100.0);
    for (double f : {1050.0, 11025.0}) {
        s.Reset();
        const double measured =
            filtertest::MeasuredGainDb([&](double x) { return s.Tick(x); }, f, 44100.0, 4410, 50);
        EXPECT_NEAR(measured, MagnitudeDb(s, f, 44100.0), 1e-6);
    }
    EXPECT_NEAR(MagnitudeDb(s, 1050.0, 44100.0), -3.0, 0.1);
}

TEST(BiquadSection, RedesignKeepsHistoryAndResetKeepsCoefficients)
{
    BiquadSection s = Designed(BiquadType::MatchedPeak, 1000.0, 6.0, 1.0, 48000.0);
    for (int n = 0; n < 10; ++n) {
        // Fills the history with nonzero values; with zeros, a redesign that cleared it would look
        // the same as one that kept it.
        s.Tick(std::sin(0.3 * n));
    }
    const BiquadSection before = s;
    // A change of type as well as frequency, so the history has to survive even when the
    // coefficients become those of a different kind of filter.
    s.Design(BiquadType::MatchedLowPass, 3000.0, 0.0, 0.7, 48000.0);
    EXPECT_EQ(s.x1, before.x1);
    EXPECT_EQ(s.x2, before.x2);
    EXPECT_EQ(s.y1, before.y1);
    EXPECT_EQ(s.y2, before.y2);

    const BiquadSection designed = s;
    s.Reset();
    EXPECT_EQ(s.x1 + s.x2 + s.y1 + s.y2, 0.0);
    EXPECT_EQ(s.type, designed.type);
    for (auto field :
         {&BiquadSection::rawA0, &BiquadSection::rawA1, &BiquadSection::rawA2, &BiquadSection::rawB0,
          &BiquadSection::rawB1, &BiquadSection::rawB2, &BiquadSection::a0, &BiquadSection::a1,
          &BiquadSection::a2, &BiquadSection::b0, &BiquadSection::b1, &BiquadSection::b2}) {
        // Raw and normalised coefficients are both compared exactly, since Reset may touch nothing
        // but the four history values.
        EXPECT_EQ(s.*field, designed.*field);
    }
}

TEST(BiquadSection, TickAllocatesNothing)
{
    BiquadSection s = Designed(BiquadType::FirstOrderLowPass2x, 1000.0, 0.0, 1.0, 44100.0);
    // Created after the design, so that only the calls to Tick are counted.
    ostrel::test::AllocationCounter counter;
    double sum = 0.0;
    for (int n = 0; n < 64; ++n) {
        sum += s.Tick(0.5);
    }
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_GT(sum, 0.0);
}
