// Filter band: clamping, the bell's Nyquist correction, cascade lengths and the history rules.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/FilterBand.h"
#include "support/AllocationCounter.h"
#include "tests/dsp/FilterResponse.h"

using filtertest::BandMagnitudeDb;
using filtertest::MagnitudeDb;

namespace {

// Builds filter bands through SetParams and checks them from three sides. Stored fields show how
// arguments were clamped or adjusted. Magnitudes computed from the coefficients show the level at
// a chosen frequency without running audio. Impulse responses and a measured sine show that
// ProcessSample really runs those coefficients, in the expected number of sections. SetParams
// designs while sample history lives in the sections, so a test that compares outputs must start
// from a fresh band.
FilterBand Band(FilterBandType type, double f, double gain, double q, int extra, double rate,
                bool oversampled)
{
    FilterBand band;
    band.SetParams(type, f, gain, q, extra, rate, oversampled);
    return band;
}

// Running the impulse advances the band's own history, so a second call on the same band would
// start from the tail of the first.
std::vector<double> ImpulseResponse(FilterBand& band, int length)
{
    std::vector<double> out;
    for (int n = 0; n < length; ++n) {
        out.push_back(band.ProcessSample(n == 0 ? 1.0 : 0.0));
    }
    return out;
}

// The same chain built from stand-alone sections: the structural oracle for ProcessSample.
std::vector<double> ChainImpulseResponse(std::vector<BiquadSection> chain, int length)
{
    std::vector<double> out;
    for (int n = 0; n < length; ++n) {
        double y = n == 0 ? 1.0 : 0.0;
        // The reference matters: each section must carry its history to the next sample. The chain
        // itself is a by-value copy, so the caller's sections stay unrun.
        for (BiquadSection& s : chain) {
            y = s.Tick(y);
        }
        out.push_back(y);
    }
    return out;
}

BiquadSection Section(BiquadType type, double f, double gain, double q, double rate)
{
    BiquadSection s;
    s.Design(type, f, gain, q, rate);
    return s;
}

} // namespace

TEST(FilterBand, ClampsTheFrequency)
{
    EXPECT_EQ(Band(FilterBandType::HighPass, 5.0, 0.0, 0.7, 0, 48000.0, false).frequency, 10.0);
    // The upper limit scales with the rate: 0.495 * 48000 = 23760.
    EXPECT_DOUBLE_EQ(Band(FilterBandType::HighPass, 30000.0, 0.0, 0.7, 0, 48000.0, false).frequency, 23760.0);
    // NaN compares false with both limits, so a plain two-sided comparison would let it through
    // into the design. It has to land on the lower limit.
    EXPECT_EQ(Band(FilterBandType::HighPass, std::nan(""), 0.0, 0.7, 0, 48000.0, false).frequency, 10.0);
    EXPECT_EQ(Band(FilterBandType::HighPass, 1234.0, 0.0, 0.7, 0, 48000.0, false).frequency, 1234.0);
}

// The correction shelf has half its gain at the centre, so the corrected bell keeps the
// requested centre gain exactly.
TEST(FilterBand, CorrectedBellKeepsTheRequestedCentreGain)
{
    for (double rate : {44100.0, 48000.0}) {
        for (double f : {1000.0, 3000.0, 8000.0, 14000.0, 20000.0}) {
            for (double gain : {-18.0, -6.0, 6.0, 18.0}) {
                for (double q : {0.1, 0.7, 2.0, 10.0}) {
                    // With the oversampled flag false a bell gets its correction shelf, which is
                    // the case under test at both rates.
                    const FilterBand band = Band(FilterBandType::Bell, f, gain, q, 0, rate, false);
                    ASSERT_TRUE(band.correctionOn);
                    EXPECT_NEAR(BandMagnitudeDb(band, f, rate), gain, 1e-9) << f << " " << gain << " " << q;
                    // At 0 Hz the bell and the high shelf both have unity gain, so the gain added
                    // to the bell must leave no trace there.
                    EXPECT_NEAR(BandMagnitudeDb(band, 0.0, rate), 0.0, 1e-9);
                }
            }
        }
    }
}

TEST(FilterBand, CorrectionWorkedExample)
{
    const double rate = 44100.0;
    FilterBand band = Band(FilterBandType::Bell, 18000.0, 12.0, 1.0, 0, rate, false);
    // The stored gain is the raised one given to the bell. The shelf below takes off 1.10994 dB in
    // full and half of that at the centre, so the bell needs 12 + 0.55497 = 12.55497 dB.
    EXPECT_NEAR(band.gain, 12.55497, 1e-5);
    // A cookbook high shelf reaches its full gain at Nyquist.
    EXPECT_NEAR(MagnitudeDb(band.correction, rate / 2.0, rate), -1.10994, 1e-5);
    EXPECT_NEAR(BandMagnitudeDb(band, 18000.0, rate), 12.0, 1e-9);
    // 0.495 * 44100, just below Nyquist, where the bell at the host rate strays furthest from the
    // one designed at four times the rate.
    const double top = 21829.5;
    EXPECT_NEAR(BandMagnitudeDb(band, top, rate), 10.6, 0.05);
    // The three levels at this frequency show what the shelf buys: 11.2 dB without it, 10.6 dB
    // with it and 10.1 dB for the design at 4 * 44100 Hz. The error drops from about 1.1 dB to 0.5
    // dB.
    const double uncorrected =
        MagnitudeDb(Section(BiquadType::MatchedPeak, 18000.0, 12.0, 1.0, rate), top, rate);
    const double reference =
        MagnitudeDb(Section(BiquadType::MatchedPeak, 18000.0, 12.0, 1.0, 4.0 * rate), top, 4.0 * rate);
    EXPECT_NEAR(uncorrected, 11.2, 0.05);
    EXPECT_NEAR(reference, 10.1, 0.05);
    // The band really runs bell then shelf.
    const double measured =
        filtertest::MeasuredGainDb([&](double x) { return band.ProcessSample(x); }, 11025.0, rate, 4410, 400);
    // 11025 Hz is a quarter of the rate, so a period is exactly 4 samples, as the correlation
    // requires. The first 4410 samples (0.1 s) are discarded while the filters settle.
    EXPECT_NEAR(measured, BandMagnitudeDb(band, 11025.0, rate), 1e-6);
}

TEST(FilterBand, FlatBellAtTheHostRateIsTransparent)
{
    FilterBand band = Band(FilterBandType::Bell, 5000.0, 0.0, 1.0, 0, 44100.0, false);
    // Zero gain does not switch the correction off; the shelf runs with nothing to correct, and
    // the product must still be flat.
    EXPECT_TRUE(band.correctionOn);
    EXPECT_NEAR(band.gain, 0.0, 1e-12);
    for (double f : {0.0, 100.0, 5000.0, 21000.0}) {
        EXPECT_NEAR(BandMagnitudeDb(band, f, 44100.0), 0.0, 1e-9);
    }
}

TEST(FilterBand, OversampledBellIsNotCorrected)
{
    const FilterBand band = Band(FilterBandType::Bell, 18000.0, 12.0, 1.0, 0, 176400.0, true);
    EXPECT_FALSE(band.correctionOn);
    // Exact equality holds because no half-shelf amount is added to the gain when the shelf is
    // off.
    EXPECT_EQ(band.gain, 12.0);
    EXPECT_NEAR(BandMagnitudeDb(band, 18000.0, 176400.0), 12.0, 1e-9);
}

TEST(FilterBand, CascadeLengthFollowsTypeAndExtraStages)
{
    const double rate = 48000.0;
    struct Case {
        FilterBandType type;
        BiquadType section;
        int extra;
        // Expected length of the whole cascade: the base section plus the extra stages that
        // survive clamping.
        int sections;
    };
    // The requests of 9 and -2 extra stages show the limits: they run as 7 and 0 extras, giving 8
    // sections and 1. The shelves and the bell ignore their request of 5 and run one section.
    const Case cases[] = {
        {FilterBandType::HighPass, BiquadType::MatchedHighPass, 3, 4},
        {FilterBandType::HighPass, BiquadType::MatchedHighPass, 9, 8},
        {FilterBandType::LowPass, BiquadType::MatchedLowPass, -2, 1},
        {FilterBandType::BandPass, BiquadType::MatchedBandPass, 1, 2},
        {FilterBandType::FirstOrderHighPass, BiquadType::FirstOrderHighPass, 2, 3},
        {FilterBandType::FirstOrderLowPass, BiquadType::FirstOrderLowPass2x, 1, 2},
        {FilterBandType::HighShelf, BiquadType::HighShelf, 5, 1},
        {FilterBandType::LowShelf, BiquadType::LowShelf, 5, 1},
        {FilterBandType::Bell, BiquadType::MatchedPeak, 5, 1},
    };
    for (const Case& c : cases) {
        // Oversampled, so that the bell runs without its correction shelf here.
        FilterBand band = Band(c.type, 2000.0, 6.0, 0.9, c.extra, rate, true);
        const std::vector<BiquadSection> chain(c.sections, Section(c.section, 2000.0, 6.0, 0.9, rate));
        // The vectors are compared exactly, so ProcessSample must do the same arithmetic in the
        // same order as the stand-alone sections. A missing, surplus or differently designed
        // section shows up here.
        EXPECT_EQ(ImpulseResponse(band, 64), ChainImpulseResponse(chain, 64)) << static_cast<int>(c.type);
    }
}

TEST(FilterBand, BandPassCascadeIsUnityAtItsCentre)
{
    for (double rate : {44100.0, 768000.0}) {
        for (double f : {20.0, 1000.0, 20000.0}) {
            // One extra stage makes two sections in series, so any centre error of a single
            // section is doubled. Only the 768000 Hz pass is flagged as oversampled.
            const FilterBand band = Band(FilterBandType::BandPass, f, 0.0, 10.0, 1, rate, rate > 48000.0);
            EXPECT_NEAR(BandMagnitudeDb(band, f, rate), 0.0, 1e-6);
        }
    }
}

TEST(FilterBand, SetParamsKeepsHistoryAndResetKeepsCoefficients)
{
    // Seven extra stages run eight sections, so history builds up along the longest cascade before
    // the type changes.
    FilterBand band = Band(FilterBandType::HighPass, 300.0, 0.0, 0.7, 7, 48000.0, false);
    for (int n = 0; n < 32; ++n) {
        band.ProcessSample(std::sin(0.2 * n));
    }
    const FilterBand before = band;
    // The bell needs only one section, yet the histories of the sections that now stand idle must
    // survive as well. Clearing them on a parameter change would be caught here.
    band.SetParams(FilterBandType::Bell, 900.0, -4.0, 2.0, 0, 48000.0, false);
    for (int i = 0; i < FilterBand::kMaxSections; ++i) {
        EXPECT_EQ(band.cascade[i].x1, before.cascade[i].x1);
        EXPECT_EQ(band.cascade[i].y1, before.cascade[i].y1);
        EXPECT_EQ(band.cascade[i].x2, before.cascade[i].x2);
        EXPECT_EQ(band.cascade[i].y2, before.cascade[i].y2);
    }
    EXPECT_EQ(band.correction.y1, before.correction.y1);

    // Taken after the redesign, so the checks below compare Reset against the bell's coefficients
    // and not the high pass's.
    const FilterBand designed = band;
    band.Reset();
    // The loop runs one step past the cascade on purpose: the last index selects the correction
    // shelf, so it gets the same checks without a copy of them.
    for (int i = 0; i <= FilterBand::kMaxSections; ++i) {
        const BiquadSection& s = i < FilterBand::kMaxSections ? band.cascade[i] : band.correction;
        const BiquadSection& d = i < FilterBand::kMaxSections ? designed.cascade[i] : designed.correction;
        EXPECT_EQ(s.x1 + s.x2 + s.y1 + s.y2, 0.0);
        EXPECT_EQ(s.b0, d.b0);
        EXPECT_EQ(s.a1, d.a1);
        EXPECT_EQ(s.rawB2, d.rawB2);
    }
    EXPECT_TRUE(band.correctionOn);
    EXPECT_EQ(band.gain, designed.gain);
}

TEST(FilterBand, ProcessSampleAllocatesNothing)
{
    FilterBand band = Band(FilterBandType::Bell, 1000.0, 6.0, 1.0, 0, 44100.0, false);
    // Created after the band is set up, so only the processing loop is measured. An uncorrected
    // band would leave the shelf's path out, hence the bell at the host rate.
    ostrel::test::AllocationCounter counter;
    double sum = 0.0;
    for (int n = 0; n < 64; ++n) {
        sum += band.ProcessSample(n == 0 ? 1.0 : 0.0);
    }
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_NE(sum, 0.0);
}
