// VCA/OPTO core: static curve, constant-rate ballistics, automatic release, window and mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/CompressorType.h"
#include "dsp/VcaCompressor.h"
#include "support/AllocationCounter.h"
#include "support/CompressorTestSignal.h"
#include "support/SameResult.h"

using ostrel::test::SameResult;

namespace {

// The core's decibels are 6 dB per doubling: an independent form of its conversion.
double SixDbGain(double db)
{
    return std::pow(2.0, db / 6.0);
}

double StandardDb(double gain)
{
    return 20.0 * std::log10(gain);
}

// Feeds a steady side-chain magnitude `n` times; returns the last current gain.
double Hold(VcaCompressor& vca, double side, int n)
{
    for (int i = 0; i < n; ++i) {
        vca.ProcessSample(0.0, 0.0, side, -side, 100.0);
    }
    return vca.CurrentGain();
}

struct CurveCase {
    double thresholdDb;
    double ratio;
    double level;
};

} // namespace

TEST(VcaCompressor, SteadyGainFollowsTheLinearRatioCurve)
{
    VcaCompressor vca;
    ASSERT_TRUE(vca.Setup(-20.0, 4.0, 0.0, 0.0, 0, 0.0, 0.0, 48000.0));
    // The headline figure: -20 dB, 4:1, level 1.0.
    EXPECT_NEAR(Hold(vca, 1.0, 1), 0.3244094, 1e-7);

    const CurveCase cases[] = {
        {-20.0, 4.0, 0.5}, {-20.0, 1.0, 1.0}, {-40.0, 10.0, 0.2}, {-6.0, 2.0, 0.9}, {-30.0, 50.0, 0.1},
    };
    for (const CurveCase& c : cases) {
        VcaCompressor v;
        ASSERT_TRUE(v.Setup(c.thresholdDb, c.ratio, 0.0, 0.0, 0, 0.0, 0.0, 48000.0));
        const double t = SixDbGain(c.thresholdDb);
        const double expected = (t + (c.level - t) / c.ratio) / c.level;
        EXPECT_NEAR(Hold(v, c.level, 1), expected, 1e-7) << c.thresholdDb << " dB, " << c.ratio << ":1";
    }

    // Below the threshold there is no reduction.
    VcaCompressor quiet;
    ASSERT_TRUE(quiet.Setup(-20.0, 4.0, 0.0, 0.0, 0, 0.0, 0.0, 48000.0));
    EXPECT_EQ(Hold(quiet, 0.05, 3), 1.0);
}

TEST(VcaCompressor, GainMovesAtTheThresholdDepthPerAttackAndReleaseTime)
{
    // -24 dB threshold, 10 ms attack at 48 kHz: the gain falls 24 "6-dB" decibels per 480 samples.
    const double rate = 48000.0;
    VcaCompressor vca;
    ASSERT_TRUE(vca.Setup(-24.0, 20.0, 10.0, 20.0, 0, 0.0, 0.0, rate));
    const double target = (SixDbGain(-24.0) + (1.0 - SixDbGain(-24.0)) / 20.0) / 1.0;
    int done = 0;
    for (int n : {1, 60, 240, 479, 2000}) {
        Hold(vca, 1.0, n - done);
        done = n;
        const double expected = std::max(SixDbGain(-24.0 * n / 480.0), target);
        EXPECT_NEAR(vca.CurrentGain(), expected, 1e-8 * n) << "attack sample " << n;
    }
    // Release: 24 dB per 960 samples upward from the target, clamped at 1.
    done = 0;
    for (int n : {1, 100, 500, 2000}) {
        Hold(vca, 0.0, n - done);
        done = n;
        const double expected = std::min(target * SixDbGain(24.0 * n / 960.0), 1.0);
        EXPECT_NEAR(vca.CurrentGain(), expected, 1e-8 * n) << "release sample " << n;
    }
    EXPECT_EQ(vca.CurrentGain(), 1.0);
}

TEST(VcaCompressor, ThresholdAtTheTopResetsTheGainOnEverySetup)
{
    VcaCompressor vca;
    ASSERT_TRUE(vca.Setup(-20.0, 4.0, 0.0, 100.0, 0, 0.0, 0.0, 48000.0));
    Hold(vca, 1.0, 10);
    ASSERT_LT(vca.CurrentGain(), 0.5);

    // Another ordinary set-up keeps the gain.
    ASSERT_TRUE(vca.Setup(-30.0, 4.0, 0.0, 100.0, 0, 0.0, 0.0, 48000.0));
    EXPECT_LT(vca.CurrentGain(), 0.5);

    for (double top : {-0.1, 0.0}) {
        Hold(vca, 4.0, 10);
        ASSERT_LT(vca.CurrentGain(), 1.0);
        ASSERT_TRUE(vca.Setup(top, 4.0, 0.0, 100.0, 0, 0.0, 0.0, 48000.0));
        EXPECT_EQ(vca.CurrentGain(), 1.0) << top;
    }
}

TEST(VcaCompressor, AutomaticReleaseFollowsTheAveragedReduction)
{
    // A steady 10 dB reduction: the release then runs at 10 dB / 100 = 0.1 s per e, which is
    // 8.6859 dB per 0.1 s = 86.9 dB/s.
    const double rate = 1000.0;
    const double ratio = 4.0;
    const double threshold = SixDbGain(-40.0);
    const double gain = std::pow(10.0, -10.0 / 20.0);
    const double level = threshold * (1.0 - 1.0 / ratio) / (gain - 1.0 / ratio);
    VcaCompressor vca;
    ASSERT_TRUE(vca.Setup(-40.0, ratio, 0.0, 5000.0, 1, 0.0, 0.0, rate));
    ASSERT_NEAR(Hold(vca, level, 20000), gain, 1e-6);
    const double before = vca.CurrentGain();
    const double after = Hold(vca, 0.0, 1);
    EXPECT_NEAR((StandardDb(after) - StandardDb(before)) * rate, 86.86, 0.05);

    // A new set-up restores the release of the setting (5 s for 40 dB).
    ASSERT_NEAR(Hold(vca, level, 100), gain, 1e-6);
    ASSERT_TRUE(vca.Setup(-40.0, ratio, 0.0, 5000.0, 1, 0.0, 0.0, rate));
    const double slowBefore = vca.CurrentGain();
    const double slowAfter = Hold(vca, 0.0, 1);
    EXPECT_NEAR(std::log(slowAfter / slowBefore), 40.0 / (8.65617025 * 5000.0), 1e-9);
}

TEST(VcaCompressor, AutomaticReleaseStepNeverExceedsE)
{
    // At 2 Hz a 20 dB average asks for 0.4 samples per e: the step is held at e.
    VcaCompressor vca;
    const double ratio = 50.0;
    const double threshold = SixDbGain(-40.0);
    const double gain = 0.1;
    const double level = threshold * (1.0 - 1.0 / ratio) / (gain - 1.0 / ratio);
    ASSERT_TRUE(vca.Setup(-40.0, ratio, 0.0, 5000.0, 1, 0.0, 0.0, 2.0));
    const double before = Hold(vca, level, 200);
    ASSERT_NEAR(before, gain, 1e-8);
    EXPECT_NEAR(Hold(vca, 0.0, 1), before * std::numbers::e, 1e-12);
}

TEST(VcaCompressor, OptoAveragesTheMeanSquareOverItsWindow)
{
    struct WindowCase {
        double rate;
        double windowMs;
        int samples;
    };
    const WindowCase cases[] = {
        {44100.0, CompressorWindowMs(CompressorType::Opto), 352},
        {48000.0, CompressorWindowMs(CompressorType::Opto), 384},
        {4 * 44100.0, CompressorWindowMs(CompressorType::Opto), 1411},
        {44100.0, CompressorWindowMs(CompressorType::Vca), 1},
    };
    for (const WindowCase& c : cases) {
        VcaCompressor vca;
        ASSERT_TRUE(vca.Setup(-20.0, 4.0, 0.0, 0.0, 0, c.windowMs, 0.0, c.rate));
        EXPECT_EQ(vca.WindowLength(), c.samples) << c.rate;
    }

    // A step of 1.0 into an empty 352-sample window: the level after n samples is sqrt(n / 352).
    VcaCompressor opto;
    ASSERT_TRUE(opto.Setup(-40.0, 4.0, 0.0, 0.0, 0, 8.0, 0.0, 44100.0));
    const double t = SixDbGain(-40.0);
    int done = 0;
    for (int n : {1, 100, 351, 352, 1000}) {
        Hold(opto, 1.0, n - done);
        done = n;
        const double level = std::sqrt(std::min(n, 352) / 352.0);
        EXPECT_NEAR(opto.CurrentGain(), (t + (level - t) / 4.0) / level, 1e-9) << n;
    }
    // An alternating +-a side-chain has the RMS a: both side channels count by their magnitude.
    for (int i = 0; i < 352; ++i) {
        opto.ProcessSample(0.0, 0.0, (i % 2 ? 0.5 : -0.5), 0.0, 100.0);
    }
    EXPECT_NEAR(opto.CurrentGain(), (t + (0.5 - t) / 4.0) / 0.5, 1e-9);
}

TEST(VcaCompressor, WindowIsCappedToTheFirstAllocationWithoutAllocatingAgain)
{
    VcaCompressor vca;
    ASSERT_TRUE(vca.Setup(-20.0, 4.0, 1.0, 10.0, 0, 0.0, 0.0, 1000.0));
    ostrel::test::AllocationCounter counter;
    // 8 ms at 176.4 kHz would be 1411 samples; the buffer holds one second at 1 kHz.
    ASSERT_TRUE(vca.Setup(-20.0, 4.0, 1.0, 10.0, 0, 8.0, 0.0, 176400.0));
    EXPECT_EQ(vca.WindowLength(), 1000);
    Hold(vca, 1.0, 3000);
    EXPECT_EQ(counter.Count(), 0u);
}

TEST(VcaCompressor, RejectsAnUnusableRate)
{
    VcaCompressor vca;
    for (double rate : {0.0, -44100.0, std::nan(""), HUGE_VAL}) {
        EXPECT_FALSE(vca.Setup(-20.0, 4.0, 1.0, 10.0, 0, 8.0, 0.0, rate)) << rate;
    }
    EXPECT_EQ(vca.WindowLength(), 0);
}

TEST(VcaCompressor, RefusesNaNSettingsAndRecoversFromANaNSideChain)
{
    for (double windowMs : {0.0, 8.0}) {
        VcaCompressor vca;
        ASSERT_TRUE(vca.Setup(-20.0, 4.0, 0.0, 0.0, 0, windowMs, 0.0, 48000.0));
        const double settled = Hold(vca, 1.0, 1000);
        EXPECT_FALSE(vca.Setup(-20.0, std::nan(""), 0.0, 0.0, 0, windowMs, 0.0, 48000.0));
        EXPECT_FALSE(vca.Setup(std::nan(""), 4.0, 0.0, 0.0, 0, windowMs, 0.0, 48000.0));
        EXPECT_EQ(Hold(vca, 1.0, 1), settled); // the good settings stay in force

        // One NaN side-chain sample: the detector is back on the level within one window.
        vca.ProcessSample(0.5, 0.5, std::nan(""), 0.0, 100.0);
        EXPECT_EQ(Hold(vca, 1.0, vca.WindowLength() + 1), settled) << windowMs;
    }
}

TEST(VcaCompressor, MakeupActsOnTheWetPathOnly)
{
    struct MixCase {
        double mix;
        double expected; // output per unit input with makeup 12 dB (x4) and no reduction
    };
    const MixCase cases[] = {{0.0, 1.0}, {50.0, 2.5}, {100.0, 4.0}};
    for (const MixCase& c : cases) {
        VcaCompressor vca;
        // The engine's long form.
        ASSERT_TRUE(vca.Setup(-20.0, 4.0, 1.0, 0.0, 10.0, 0, 0.0, 0, 0, 12.0, 48000.0));
        vca.ProcessSample(0.01, -0.02, 0.0, 0.0, c.mix);
        EXPECT_NEAR(vca.OutputLeft(), 0.01 * c.expected, 1e-10) << c.mix;
        EXPECT_NEAR(vca.OutputRight(), -0.02 * c.expected, 1e-10) << c.mix;
    }
    // Mix 0 is the dry input exactly, even under heavy reduction.
    VcaCompressor vca;
    ASSERT_TRUE(vca.Setup(-40.0, 20.0, 0.0, 100.0, 0, 0.0, 6.0, 48000.0));
    Hold(vca, 1.0, 5);
    vca.ProcessSample(0.123456789, -0.987654321, 1.0, 1.0, 0.0);
    EXPECT_EQ(vca.OutputLeft(), 0.123456789);
    EXPECT_EQ(vca.OutputRight(), -0.987654321);
    // Mix 100 is the reduced, made-up signal.
    vca.ProcessSample(0.5, 0.25, 1.0, 1.0, 100.0);
    EXPECT_NEAR(vca.OutputLeft(), 0.5 * SixDbGain(6.0) * vca.CurrentGain(), 1e-9);
    EXPECT_NEAR(vca.OutputRight(), 0.25 * SixDbGain(6.0) * vca.CurrentGain(), 1e-9);
}

TEST(VcaCompressor, ProcessSampleAllocatesNothing)
{
    VcaCompressor vca;
    ASSERT_TRUE(vca.Setup(-20.0, 4.0, 1.0, 50.0, 1, 8.0, 3.0, 48000.0));
    ostrel::test::AllocationCounter counter;
    for (int i = 0; i < 1000; ++i) {
        vca.ProcessSample(0.3, -0.3, std::sin(i * 0.01), 0.2, 70.0);
    }
    EXPECT_EQ(counter.Count(), 0u);
}

namespace {

// The core written out plainly from its definition, one step after the other, for a bit-for-bit
// comparison: running mean square, linear-ratio target, constant-rate ballistics, automatic
// release from the averaged reduction, mix.
class PlainVca {
public:
    PlainVca(double thresholdDb, double ratio, double attackMs, double releaseMs, int autoRelease,
             double windowMs, double makeupDb, double rate)
        : mRate(rate), mAutoRelease(autoRelease)
    {
        const double kv = 8.65617025;
        mThresholdDb = std::min(thresholdDb, -0.1);
        mThreshold = std::exp(mThresholdDb / kv);
        mInverseRatio = 1.0 / std::max(ratio, 0.0001);
        const double attackSamples = attackMs * rate / 1000.0;
        const double releaseSamples = releaseMs * rate / 1000.0;
        mInverseAttack =
            attackSamples > 0.0 ? 1.0 / std::exp(std::fabs(mThresholdDb) / (kv * attackSamples)) : 0.0;
        mRelease =
            releaseSamples > 0.0 ? std::exp(std::fabs(mThresholdDb) / (kv * releaseSamples)) : HUGE_VAL;
        mLength = std::min(std::max(static_cast<int>(windowMs / 1000.0 * rate), 1), static_cast<int>(rate));
        mSquares.assign(static_cast<size_t>(mLength), 0.0);
        mMakeup = std::exp(makeupDb / kv);
        mAverageCoeff = std::exp(-1.0 / (0.5 * rate));
    }

    void Process(double inLeft, double inRight, double sideLeft, double sideRight, double mix)
    {
        const double x = std::max(std::fabs(sideLeft), std::fabs(sideRight));
        double square = x * x;
        if (!std::isfinite(square)) {
            square = 0.0;
        }
        mSum = std::max(mSum - mSquares[mIndex], 0.0) + square;
        mSquares[mIndex] = square;
        mIndex = (mIndex + 1) % mLength;
        const double level = std::sqrt(mSum * (1.0 / mLength));
        const double target =
            level > mThreshold ? (mThreshold + (level - mThreshold) * mInverseRatio) / level : 1.0;
        mGain =
            mGain > target ? std::max(mGain * mInverseAttack, target) : std::min(mGain * mRelease, target);
        if (mAutoRelease == 1) {
            const double reduction = std::max(std::fabs(8.685889638065037 * std::log(mGain)), 0.1);
            mAverage = reduction + (mAverage - reduction) * mAverageCoeff;
            const double samples = mAverage / 100.0 * mRate;
            mRelease = samples > 1.0 ? std::exp(1.0 / samples) : std::numbers::e;
        }
        const double wet = mix / 100.0;
        const double wetGain = wet * mMakeup * mGain;
        outLeft = (1.0 - wet) * inLeft + wetGain * inLeft;
        outRight = (1.0 - wet) * inRight + wetGain * inRight;
    }

    double Gain() const { return mGain; }
    double outLeft = 0.0;
    double outRight = 0.0;

private:
    double mRate;
    int mAutoRelease;
    double mThresholdDb = 0.0;
    double mThreshold = 1.0;
    double mInverseRatio = 1.0;
    double mInverseAttack = 1.0;
    double mRelease = 1.0;
    int mLength = 1;
    std::vector<double> mSquares;
    double mSum = 0.0;
    int mIndex = 0;
    double mMakeup = 1.0;
    double mAverageCoeff = 0.0;
    double mAverage = 0.0;
    double mGain = 1.0;
};

} // namespace

TEST(VcaCompressor, EverySampleEqualsThePlainDefinitionToTheLastBit)
{
    // VCA and OPTO windows, automatic release on and off, instant and slow ballistics; noise with
    // loud and quiet stretches and silence, a sine, steps, a NaN side-chain sample and changing mix.
    struct Case {
        double thresholdDb, ratio, attackMs, releaseMs;
        int autoRelease;
        double windowMs, makeupDb;
    };
    const Case cases[] = {
        {-24.0, 4.0, 10.0, 200.0, 1, 0.0, 3.0}, {-24.0, 4.0, 10.0, 200.0, 1, 8.0, 3.0},
        {-40.0, 50.0, 0.0, 5.0, 1, 8.0, -6.0},  {-12.0, 2.0, 1.0, 1000.0, 0, 0.0, 0.0},
        {-30.0, 0.5, 0.1, 0.0, 1, 8.0, 12.0},   {-6.0, 20.0, 100.0, 50.0, 0, 8.0, 0.0},
    };
    for (const Case& c : cases) {
        for (double rate : {48000.0, 1000.0}) {
            VcaCompressor vca;
            ASSERT_TRUE(vca.Setup(c.thresholdDb, c.ratio, c.attackMs, c.releaseMs, c.autoRelease, c.windowMs,
                                  c.makeupDb, rate));
            PlainVca plain(c.thresholdDb, c.ratio, c.attackMs, c.releaseMs, c.autoRelease, c.windowMs,
                           c.makeupDb, rate);
            ostrel::test::CompressorTestSignal signal(5u);
            for (int i = 0; i < 30000; ++i) {
                const ostrel::test::CompressorTestSample x = signal.Next(i);
                vca.ProcessSample(x.main, -0.5 * x.main, x.side, 0.5 * x.side, x.mixPercent);
                plain.Process(x.main, -0.5 * x.main, x.side, 0.5 * x.side, x.mixPercent);
                ASSERT_PRED2(SameResult, vca.CurrentGain(), plain.Gain()) << i;
                ASSERT_PRED2(SameResult, vca.OutputLeft(), plain.outLeft) << i;
                ASSERT_PRED2(SameResult, vca.OutputRight(), plain.outRight) << i;
            }
        }
    }
}
