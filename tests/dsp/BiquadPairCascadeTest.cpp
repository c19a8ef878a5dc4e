// The two-lane series of biquad sections against the sections' own Tick, bit for bit.
#include "dsp/BiquadPairCascade.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "dsp/FilterBand.h"
#include "support/SameResult.h"

namespace {

using ostrel::test::BitPattern;

// Sends noise through a left and a right series of biquad sections at once and compares the result
// with copies of the same sections stepped one at a time. The cascade works on the originals
// through pointers while the copies advance by Tick or ProcessSample, so a difference in
// arithmetic, order or kept history shows up in the bits. A caller clears the series, appends
// matching left and right sections, then runs both buffers in place. A further test checks that
// Append takes a whole list or nothing.
struct Design {
    BiquadType type;
    double frequency;
    double gainDb;
    double q;
};

// Left and right differ in frequency, gain and Q, as component tolerances make them; one section
// steps twice per sample.
constexpr Design kLeft[] = {{BiquadType::MatchedHighPass, 80.0, 0.0, 0.7},
                            {BiquadType::MatchedPeak, 1000.0, 6.0, 1.4},
                            {BiquadType::FirstOrderLowPass2x, 12000.0, 0.0, 0.7},
                            {BiquadType::HighShelf, 8000.0, -4.5, 0.3}};
// The types must follow the same order as in kLeft, because Append refuses a pair in which only
// one section steps twice per sample; here both twice-stepped ones stand at index 2.
constexpr Design kRight[] = {{BiquadType::MatchedHighPass, 81.0, 0.0, 0.71},
                             {BiquadType::MatchedPeak, 990.0, 6.2, 1.3},
                             {BiquadType::FirstOrderLowPass2x, 12100.0, 0.0, 0.7},
                             {BiquadType::HighShelf, 8050.0, -4.4, 0.3}};
constexpr int kCount = 4;
constexpr double kRate = 48000.0;

std::vector<double> Noise(unsigned seed, std::size_t n)
{
    // A fixed seed repeats the same sequence on each run; callers pass different seeds for left
    // and right, so swapped lanes would show.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v) {
        x = u(rng);
    }
    return v;
}

TEST(BiquadPairCascade, EachLaneEqualsItsSectionsTickBitForBitAcrossRuns)
{
    std::array<BiquadSection, kCount> left, right, leftRef, rightRef;
    for (int k = 0; k < kCount; ++k) {
        left[k].Design(kLeft[k].type, kLeft[k].frequency, kLeft[k].gainDb, kLeft[k].q, kRate);
        right[k].Design(kRight[k].type, kRight[k].frequency, kRight[k].gainDb, kRight[k].q, kRate);
        // Copied after the design and before the first sample, so both sides start from equal
        // coefficients and equal history.
        leftRef[k] = left[k];
        rightRef[k] = right[k];
    }
    BiquadSection* ls[kCount];
    BiquadSection* rs[kCount];
    for (int k = 0; k < kCount; ++k) {
        ls[k] = &left[k];
        rs[k] = &right[k];
    }
    std::vector<double> x = Noise(1, 300), y = Noise(2, 300);
    std::vector<double> xRef = x, yRef = y;
    for (std::size_t n = 0; n < x.size(); ++n) {
        for (int k = 0; k < kCount; ++k) {
            xRef[n] = leftRef[k].Tick(xRef[n]);
            yRef[n] = rightRef[k].Tick(yRef[n]);
        }
    }
    BiquadPairCascade series;
    // Runs of several lengths: the histories go back to the sections in between.
    std::size_t at = 0;
    // The lengths add up to the whole buffer: 1 + 64 + 7 + 100 + 128 = 300.
    for (int frames : {1, 64, 7, 100, 128}) {
        // Without Clear the four pairs of the previous round would still be in the series, and the
        // new Append would add them a second time.
        series.Clear();
        ASSERT_TRUE(series.Append(ls, rs, kCount));
        series.Run(x.data() + at, y.data() + at, frames);
        at += std::size_t(frames);
    }
    ASSERT_EQ(at, x.size());
    for (std::size_t n = 0; n < x.size(); ++n) {
        ASSERT_EQ(BitPattern(x[n]), BitPattern(xRef[n])) << n;
        ASSERT_EQ(BitPattern(y[n]), BitPattern(yRef[n])) << n;
    }
    for (int k = 0; k < kCount; ++k) {
        EXPECT_EQ(BitPattern(left[k].y1), BitPattern(leftRef[k].y1));
        EXPECT_EQ(BitPattern(right[k].x2), BitPattern(rightRef[k].x2));
    }
}

TEST(BiquadPairCascade, RefusesWholeWhenOneLaneStepsTwiceOrTheSeriesIsFull)
{
    BiquadSection twice, once;
    twice.Design(BiquadType::FirstOrderLowPass2x, 1000.0, 0.0, 0.7, kRate);
    once.Design(BiquadType::FirstOrderHighPass, 1000.0, 0.0, 0.7, kRate);
    // The first pair matches and the second does not, so an Append that stored pairs while still
    // checking them would leave one behind and fail the Empty check.
    BiquadSection* ls[2] = {&once, &twice};
    BiquadSection* rs[2] = {&once, &once};
    BiquadPairCascade series;
    EXPECT_FALSE(series.Append(ls, rs, 2));
    EXPECT_TRUE(series.Empty());

    // One pointer can fill the whole list because nothing is run here and only the count matters:
    // one above the limit is refused, the limit itself is accepted, and then not even one more
    // fits.
    std::vector<BiquadSection*> many(BiquadPairCascade::kMaxSections + 1, &once);
    EXPECT_FALSE(series.Append(many.data(), many.data(), int(many.size())));
    EXPECT_TRUE(series.Empty());
    EXPECT_TRUE(series.Append(many.data(), many.data(), BiquadPairCascade::kMaxSections));
    EXPECT_FALSE(series.Append(many.data(), many.data(), 1));
}

TEST(BiquadPairCascade, FilterBandSectionsRunInProcessSampleOrder)
{
    struct Case {
        FilterBandType type;
        int extra;
        int sections;
    };
    // A corrected bell runs its section and then the correction; a pass type its whole cascade.
    for (const Case c : {Case{FilterBandType::Bell, 0, 2}, Case{FilterBandType::LowPass, 3, 4},
                         Case{FilterBandType::FirstOrderLowPass, 0, 1}}) {
        FilterBand left, right;
        left.SetParams(c.type, 15000.0, 9.0, 0.8, c.extra, kRate, false);
        right.SetParams(c.type, 14000.0, 8.0, 0.9, c.extra, kRate, false);
        // The references must be copied before Run, which advances the sections inside left and
        // right through the pointers in ls and rs.
        FilterBand leftRef = left, rightRef = right;
        BiquadSection* ls[FilterBand::kMaxRunSections];
        BiquadSection* rs[FilterBand::kMaxRunSections];
        ASSERT_EQ(left.RunSections(ls), c.sections);
        ASSERT_EQ(right.RunSections(rs), c.sections);
        BiquadPairCascade series;
        ASSERT_TRUE(series.Append(ls, rs, c.sections));
        std::vector<double> x = Noise(3, 64), y = Noise(4, 64);
        std::vector<double> xRef = x, yRef = y;
        series.Run(x.data(), y.data(), int(x.size()));
        for (std::size_t n = 0; n < x.size(); ++n) {
            ASSERT_EQ(BitPattern(x[n]), BitPattern(leftRef.ProcessSample(xRef[n]))) << n;
            ASSERT_EQ(BitPattern(y[n]), BitPattern(rightRef.ProcessSample(yRef[n]))) << n;
        }
    }
}

} // namespace
