// Slope filter: the slope table, corner levels and asymptotic slopes of every choice.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/SlopeFilter.h"
#include "tests/dsp/FilterResponse.h"

using filtertest::BandMagnitudeDb;

namespace {

// Measures the designed filters in the frequency domain and compares them with what their order
// predicts, then checks sample processing directly. Designed sets a filter up, and this function
// adds the decibels of the parts that are switched on, since gains in series multiply; with
// neither on it answers 0 dB. The expected values come from kOrders, whose section count is one
// more than the extra stages in the layout table.
double SlopeMagnitudeDb(const SlopeFilter& f, double frequency, double rate)
{
    double db = 0.0;
    if (f.firstOn) {
        db += BandMagnitudeDb(f.firstOrder, frequency, rate);
    }
    if (f.secondOn) {
        db += BandMagnitudeDb(f.cascade, frequency, rate);
    }
    return db;
}

SlopeFilter Designed(SlopeFilter::Kind kind, int slope, double frequency, double rate)
{
    SlopeFilter f;
    // The last argument turns true above 48 kHz, so the corner test's rates of 44.1 and 192 kHz
    // cover both settings.
    f.Setup(kind, slope, frequency, rate, rate > 48000.0);
    return f;
}

// Second-order sections and first-order bands that each slope value runs.
struct Order {
    int slope;
    int sections;
    int firstOrder;
};
// The order is 2 * sections + firstOrder, so slopes 0 to 5 give orders 1, 2, 3, 4, 6 and 8, or 6
// to 48 dB per octave.
const Order kOrders[] = {{0, 0, 1}, {1, 1, 0}, {2, 1, 1}, {3, 2, 0}, {4, 3, 0}, {5, 4, 0}};

} // namespace

TEST(SlopeFilter, LayoutTable)
{
    struct Row {
        int slope;
        bool firstOn;
        bool secondOn;
        int extra;
    };
    const Row rows[] = {{0, true, false, 0},  {1, false, true, 0},  {2, true, true, 0},
                        {3, false, true, 1},  {4, false, true, 2},  {5, false, true, 3},
                        {6, false, false, 0}, {-1, false, false, 0}};
    for (const Row& r : rows) {
        const FilterSlopeLayout layout = LayoutOfSlope(r.slope);
        EXPECT_EQ(layout.firstOn, r.firstOn) << r.slope;
        EXPECT_EQ(layout.secondOn, r.secondOn) << r.slope;
        EXPECT_EQ(layout.extraStages, r.extra) << r.slope;
    }
}

// Each Q 0.7 section is 20 log10(0.7) = -3.10 dB at the corner, the first-order band -3.01 dB.
TEST(SlopeFilter, CornerLevelIsTheSumOfItsSections)
{
    const double sectionDb = 20.0 * std::log10(0.7);
    const double firstOrderDb = -10.0 * std::log10(2.0);
    for (double rate : {44100.0, 192000.0}) {
        for (SlopeFilter::Kind kind : {SlopeFilter::Kind::HighPass, SlopeFilter::Kind::LowPass}) {
            for (const Order& o : kOrders) {
                const SlopeFilter f = Designed(kind, o.slope, 1000.0, rate);
                // Slope 2, for example, expects -3.10 - 3.01 = -6.11 dB, and slope 5 expects 4 *
                // -3.10, about -12.39 dB.
                const double expected = o.sections * sectionDb + o.firstOrder * firstOrderDb;
                // The low-pass's first-order band holds its input for two steps: a small droop.
                const double tolerance = kind == SlopeFilter::Kind::LowPass && o.firstOrder ? 0.01 : 1e-6;
                EXPECT_NEAR(SlopeMagnitudeDb(f, 1000.0, rate), expected, tolerance) << o.slope << " " << rate;
            }
        }
    }
    EXPECT_NEAR(sectionDb, -3.10, 0.005);
}

TEST(SlopeFilter, AsymptoticSlopeIsSixDbPerOctavePerOrder)
{
    // The high rate keeps the low-pass probes at 3200 and 6400 Hz far below half the sample rate,
    // where a digital response departs from its straight slope.
    const double rate = 192000.0;
    for (const Order& o : kOrders) {
        const int order = 2 * o.sections + o.firstOrder;
        const SlopeFilter hp = Designed(SlopeFilter::Kind::HighPass, o.slope, 2000.0, rate);
        // The probes are 62.5 and 31.25 Hz, five and six octaves below the corner, where the curve
        // is nearly straight.
        const double hpOctave =
            SlopeMagnitudeDb(hp, 2000.0 / 32.0, rate) - SlopeMagnitudeDb(hp, 2000.0 / 64.0, rate);
        EXPECT_NEAR(hpOctave, 6.02 * order, 0.02 * order) << o.slope;
        const SlopeFilter lp = Designed(SlopeFilter::Kind::LowPass, o.slope, 200.0, rate);
        const double lpOctave =
            SlopeMagnitudeDb(lp, 200.0 * 16.0, rate) - SlopeMagnitudeDb(lp, 200.0 * 32.0, rate);
        EXPECT_NEAR(lpOctave, 6.02 * order, 0.02 * order) << o.slope;
    }
}

TEST(SlopeFilter, UnknownSlopesPassTheSignalUnchanged)
{
    for (int slope : {-1, 6, 1000}) {
        SlopeFilter f = Designed(SlopeFilter::Kind::HighPass, slope, 1000.0, 48000.0);
        for (double x : {0.0, 1.0, -0.3, 1e-30}) {
            EXPECT_EQ(f.ProcessSample(x), x);
        }
    }
}

TEST(SlopeFilter, RunsTheFirstOrderBandBeforeTheCascade)
{
    // Slope 2 is the one choice that runs both parts. Swapping linear filters changes little more
    // than rounding, so exact equality is what reveals the order.
    SlopeFilter f = Designed(SlopeFilter::Kind::LowPass, 2, 3000.0, 48000.0);
    // The copies are taken before the first sample, so they start from the same state as the
    // filter.
    FilterBand first = f.firstOrder;
    FilterBand second = f.cascade;
    for (int n = 0; n < 64; ++n) {
        const double x = n == 0 ? 1.0 : 0.0;
        EXPECT_EQ(f.ProcessSample(x), second.ProcessSample(first.ProcessSample(x)));
    }
}
