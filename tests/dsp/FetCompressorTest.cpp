// FET core: scaled log-domain curve, one-pole envelope, limit-mode boost, automatic release and mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dsp/FetCompressor.h"
#include "support/AllocationCounter.h"
#include "support/CompressorTestSignal.h"
#include "support/SameResult.h"

using ostrel::test::SameResult;

namespace {

constexpr double kOverScale = 2.08136898;

double DbToAmplitude(double db)
{
    return std::pow(10.0, db / 20.0);
}

double ReductionDb(const FetCompressor& fet)
{
    return -20.0 * std::log10(fet.CurrentGain());
}

void Hold(FetCompressor& fet, double side, int n)
{
    for (int i = 0; i < n; ++i) {
        fet.ProcessSample(0.0, 0.0, -side, side * 0.5, 100.0);
    }
}

} // namespace

TEST(FetCompressor, StepResponseRisesAsOverTimesOneMinusAToTheN)
{
    // 10 dB above a -20 dB threshold, 4:1, 1 ms attack at 48 kHz.
    const double rate = 48000.0;
    const double a = std::exp(-1.0 / (0.001 * rate));
    const double over = kOverScale * 10.0;
    FetCompressor fet;
    ASSERT_TRUE(fet.Setup(-20.0, 4.0, 0.0, 1.0, 100.0, 0, rate));
    int done = 0;
    for (int n : {1, 10, 48, 200, 2000}) {
        Hold(fet, DbToAmplitude(-10.0), n - done);
        done = n;
        EXPECT_NEAR(ReductionDb(fet), over * (1.0 - std::pow(a, n)) * 0.75, 1e-9) << n;
    }
    // Settled: 15.61 dB of reduction, more than the 10 dB above the threshold.
    EXPECT_NEAR(ReductionDb(fet), 15.61, 0.005);

    // Release: the envelope decays by the release coefficient per sample towards 0.
    const double r = std::exp(-1.0 / (0.1 * rate));
    const double settled = ReductionDb(fet);
    Hold(fet, 0.0, 100);
    EXPECT_NEAR(ReductionDb(fet), settled * std::pow(r, 100), 1e-9);
}

TEST(FetCompressor, SettledReductionByRatio)
{
    struct RatioCase {
        double ratio;
        double reductionDb; // 10 dB above threshold
    };
    const RatioCase cases[] = {
        {0.5, 0.0},                     // below 1 acts as 1
        {1.0, 0.0},                     // no reduction at all
        {2.0, kOverScale * 10.0 * 0.5}, //
        {4.0, 15.6102674},              // the design's 15.61 dB
        {20.0, kOverScale * 10.0 * 19.0 / 20.0},
        {49.0, kOverScale * 10.0 * 48.0 / 49.0},
    };
    for (const RatioCase& c : cases) {
        FetCompressor fet;
        ASSERT_TRUE(fet.Setup(-30.0, c.ratio, 0.0, 0.0, 100.0, 0, 48000.0));
        Hold(fet, DbToAmplitude(-20.0), 3);
        EXPECT_NEAR(ReductionDb(fet), c.reductionDb, 1e-6) << c.ratio;
        EXPECT_EQ(fet.EffectiveRatio(), std::max(c.ratio, 1.0));
    }
}

TEST(FetCompressor, LimitModeBoostRisesOnAJumpAndOnlyConstructionResetsIt)
{
    const double rate = 48000.0;
    FetCompressor fet;
    // Ratios of 50 and above are limit mode.
    ASSERT_TRUE(fet.Setup(-20.0, 80.0, 0.0, 0.1, 50.0, 0, rate));

    // A rise of 2 dB (4.16 scaled) stays under the 5 dB jump: effective ratio 12.
    Hold(fet, DbToAmplitude(-18.0), 2000);
    EXPECT_EQ(fet.EffectiveRatio(), 12.0);
    EXPECT_NEAR(ReductionDb(fet), kOverScale * 2.0 * 11.0 / 12.0, 1e-9);

    // A jump to 0 dBFS: the boost approaches 4 within a few samples, so the ratio approaches 16.
    Hold(fet, 1.0, 2000);
    EXPECT_NEAR(fet.EffectiveRatio(), 16.0, 1e-7);
    EXPECT_NEAR(ReductionDb(fet), kOverScale * 20.0 * 15.0 / 16.0, 1e-6);

    // Neither silence nor a new set-up lowers it again.
    Hold(fet, 0.0, 48000);
    ASSERT_TRUE(fet.Setup(-20.0, 50.0, 0.0, 0.1, 50.0, 0, rate));
    Hold(fet, DbToAmplitude(-18.0), 2000);
    EXPECT_NEAR(fet.EffectiveRatio(), 16.0, 1e-7);

    // Leaving limit mode uses the set ratio; the boost waits for the next return.
    ASSERT_TRUE(fet.Setup(-20.0, 10.0, 0.0, 0.1, 50.0, 0, rate));
    Hold(fet, DbToAmplitude(-18.0), 1);
    EXPECT_EQ(fet.EffectiveRatio(), 10.0);
    ASSERT_TRUE(fet.Setup(-20.0, 50.0, 0.0, 0.1, 50.0, 0, rate));
    Hold(fet, DbToAmplitude(-18.0), 1);
    EXPECT_NEAR(fet.EffectiveRatio(), 16.0, 1e-7);
}

TEST(FetCompressor, AutomaticReleaseUsesTheAveragedReduction)
{
    // A steady 10 dB reduction: release time 10 / 100 = 0.1 s from the next sample on.
    const double rate = 1000.0;
    const double ratio = 4.0;
    const double overDb = 10.0 / (kOverScale * 0.75); // level above threshold giving 10 dB
    FetCompressor fet;
    ASSERT_TRUE(fet.Setup(-30.0, ratio, 0.0, 0.0, 2000.0, 1, rate));
    Hold(fet, DbToAmplitude(-30.0 + overDb), 20000);
    ASSERT_NEAR(ReductionDb(fet), 10.0, 1e-9);
    Hold(fet, 0.0, 1);
    EXPECT_NEAR(ReductionDb(fet), 10.0 * std::exp(-1.0 / (0.1 * rate)), 1e-6);

    // The set-up restores the release of the setting (2 s).
    Hold(fet, DbToAmplitude(-30.0 + overDb), 10);
    ASSERT_TRUE(fet.Setup(-30.0, ratio, 0.0, 0.0, 2000.0, 1, rate));
    const double before = ReductionDb(fet);
    Hold(fet, 0.0, 1);
    EXPECT_NEAR(ReductionDb(fet), before * std::exp(-1.0 / (2.0 * rate)), 1e-9);
}

TEST(FetCompressor, MakeupActsOnTheWetPathOnly)
{
    // 6 dB of makeup is a factor of 10^(6/20) here (the FET core uses the standard decibel).
    const double makeup = DbToAmplitude(6.0);
    for (double mix : {0.0, 25.0, 100.0}) {
        FetCompressor fet;
        // The engine's long form.
        ASSERT_TRUE(fet.Setup(-20.0, 4.0, 6.0, 1.0, 100.0, 0, 0, 48000.0));
        fet.ProcessSample(0.2, -0.4, 0.0, 0.0, mix);
        const double m = mix / 100.0;
        EXPECT_NEAR(fet.OutputLeft(), 0.2 * ((1.0 - m) + m * makeup), 1e-12) << mix;
        EXPECT_NEAR(fet.OutputRight(), -0.4 * ((1.0 - m) + m * makeup), 1e-12) << mix;
    }
    FetCompressor fet;
    ASSERT_TRUE(fet.Setup(-40.0, 8.0, 6.0, 0.0, 100.0, 0, 48000.0));
    Hold(fet, 1.0, 10);
    fet.ProcessSample(0.123456789, -0.987654321, 1.0, 1.0, 0.0);
    EXPECT_EQ(fet.OutputLeft(), 0.123456789);
    EXPECT_EQ(fet.OutputRight(), -0.987654321);
    fet.ProcessSample(0.5, 0.25, 1.0, 1.0, 100.0);
    EXPECT_NEAR(fet.OutputLeft(), 0.5 * makeup * fet.CurrentGain(), 1e-12);
}

TEST(FetCompressor, RejectsUnusableSettingsAndAllocatesNothingPerSample)
{
    FetCompressor fet;
    EXPECT_FALSE(fet.Setup(-20.0, 4.0, 0.0, 1.0, 100.0, 0, 0.0));
    EXPECT_FALSE(fet.Setup(-20.0, 4.0, 0.0, 1.0, 100.0, 0, std::nan("")));
    EXPECT_FALSE(fet.Setup(-20.0, std::nan(""), 0.0, 1.0, 100.0, 0, 48000.0));
    EXPECT_FALSE(fet.Setup(-20.0, 4.0, 0.0, std::nan(""), 100.0, 0, 48000.0));
    ASSERT_TRUE(fet.Setup(-20.0, 50.0, 0.0, 1.0, 100.0, 1, 48000.0));
    ostrel::test::AllocationCounter counter;
    for (int i = 0; i < 1000; ++i) {
        fet.ProcessSample(0.3, -0.3, std::sin(i * 0.01), 0.2, 70.0);
    }
    EXPECT_EQ(counter.Count(), 0u);
}

namespace {

// The core written out plainly from its definition for a bit-for-bit comparison: scaled level
// above threshold, boost, one-pole envelope, reduction, automatic release, mix.
class PlainFet {
public:
    PlainFet(double thresholdDb, double ratio, double makeupDb, double attackMs, double releaseMs,
             int autoRelease, double rate)
        : mRate(rate), mAutoRelease(autoRelease)
    {
        const double k = 0.11512925464970228;
        mThreshold = std::exp(k * thresholdDb);
        mMakeup = std::exp(k * makeupDb);
        mRatio = ratio < 1.0 ? 1.0 : std::min(ratio, 50.0);
        mLimit = mRatio == 50.0;
        mFast = Coefficient(0.00001);
        mSlow = Coefficient(0.5);
        mAttack = Coefficient(attackMs / 1000.0);
        mRelease = Coefficient(releaseMs / 1000.0);
    }

    void Process(double inLeft, double inRight, double sideLeft, double sideRight, double mix)
    {
        const double x = std::max(std::fabs(sideLeft), std::fabs(sideRight));
        const double over = std::max(0.0, kOverScale * 8.685889638065037 * std::log(x / mThreshold));
        if (over - mEnvelope > 5.0) {
            mBoost = 4.0 + (mBoost - 4.0) * mFast;
        }
        mEnvelope = over + (mEnvelope - over) * (over > mEnvelope ? mAttack : mRelease);
        const double ratio = mLimit ? 12.0 + mBoost : mRatio;
        const double reductionDb = -mEnvelope * (ratio - 1.0) / ratio;
        mGain = std::exp(0.11512925464970228 * reductionDb);
        if (mAutoRelease == 1) {
            mAverage = std::fabs(reductionDb) + (mAverage - std::fabs(reductionDb)) * mSlow;
            mRelease = Coefficient(mAverage / 100.0);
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
    double Coefficient(double seconds) const
    {
        const double samples = seconds * mRate;
        return samples > 0.0 ? std::exp(-1.0 / samples) : 0.0;
    }

    double mRate;
    int mAutoRelease;
    double mThreshold = 1.0;
    double mMakeup = 1.0;
    double mRatio = 1.0;
    bool mLimit = false;
    double mFast = 0.0;
    double mSlow = 0.0;
    double mAttack = 0.0;
    double mRelease = 0.0;
    double mEnvelope = 0.0;
    double mBoost = 0.0;
    double mAverage = 0.0;
    double mGain = 1.0;
};

} // namespace

TEST(FetCompressor, EverySampleEqualsThePlainDefinitionToTheLastBit)
{
    // Ratios from below 1 to limit mode, automatic release on and off, instant attack; noise with
    // loud, quiet and silent stretches, a sine, a NaN side-chain sample and changing mix.
    struct Case {
        double thresholdDb, ratio, makeupDb, attackMs, releaseMs;
        int autoRelease;
    };
    const Case cases[] = {
        {-24.0, 4.0, 3.0, 10.0, 200.0, 1}, {-24.0, 50.0, 0.0, 1.0, 50.0, 1},  {-40.0, 0.5, -6.0, 0.0, 5.0, 1},
        {-12.0, 8.0, 0.0, 0.1, 1000.0, 0}, {-6.0, 50.0, 12.0, 100.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        for (double rate : {48000.0, 1000.0}) {
            FetCompressor fet;
            ASSERT_TRUE(
                fet.Setup(c.thresholdDb, c.ratio, c.makeupDb, c.attackMs, c.releaseMs, c.autoRelease, rate));
            PlainFet plain(c.thresholdDb, c.ratio, c.makeupDb, c.attackMs, c.releaseMs, c.autoRelease, rate);
            ostrel::test::CompressorTestSignal signal(9u);
            for (int i = 0; i < 30000; ++i) {
                const ostrel::test::CompressorTestSample x = signal.Next(i);
                fet.ProcessSample(x.main, -0.5 * x.main, x.side, 0.5 * x.side, x.mixPercent);
                plain.Process(x.main, -0.5 * x.main, x.side, 0.5 * x.side, x.mixPercent);
                ASSERT_PRED2(SameResult, fet.CurrentGain(), plain.Gain()) << i;
                ASSERT_PRED2(SameResult, fet.OutputLeft(), plain.outLeft) << i;
                ASSERT_PRED2(SameResult, fet.OutputRight(), plain.outRight) << i;
            }
        }
    }
}
