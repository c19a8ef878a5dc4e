// Linked module settings: capture, copy and follow-by-difference, driven the way the change handler does.
#include "plugin/LinkedParamPair.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "core/IParam.h"
#include "model/ParamIndex.h"
#include "model/ParameterTable.h"

namespace {

// Parameters as the table defines them; writing through stores the value and logs it.
class FakePlug : public LinkedParamPair::Owner {
public:
    FakePlug()
    {
        for (const ParameterTable::Row& row : ParameterTable::Rows()) {
            ParameterTable::Define(params[row.index], row, row.defaultValue);
        }
    }
    IParam* PairParam(int index) override { return &params[index]; }
    void WriteParamThrough(int index, double plainValue) override
    {
        writes.emplace_back(index, plainValue);
        params[index].SetClamped(plainValue);
    }

    std::array<IParam, kNumParams> params;
    std::vector<std::pair<int, double>> writes;
};

// A compressor pair with a few of its settings linked, in the order the handler walks them.
struct CompressorPairFixture : ::testing::Test {
    CompressorPairFixture()
    {
        links[0].SetUp(&plug, false, kComp0_thres, &thres[0], kComp1_thres, &thres[1]);
        links[1].SetUp(&plug, false, kComp0_attack, &attack[0], kComp1_attack, &attack[1]);
        links[2].SetUp(&plug, true, kComp0_type, &type[0], kComp1_type, &type[1]);
        links[3].SetUp(&plug, true, kComp0_autorelease, &autoRelease[0], kComp1_autorelease, &autoRelease[1]);
    }

    // Puts both instances' parameters and settings at the given values, as after earlier changes.
    void Start(int index, double value, double* setting)
    {
        plug.params[index].SetValue(value);
        *setting = value;
        for (LinkedParamPair& link : links) {
            link.CaptureValue(index);
        }
    }

    // The handler's order: capture on every record, then, for a gesture with the link on, follow on
    // every record with the changed parameter's index.
    void Change(int index, double value, bool gesture, bool linkOn)
    {
        plug.params[index].SetValue(value);
        bool changed = false;
        for (LinkedParamPair& link : links) {
            changed |= link.CaptureValue(index);
        }
        if (!changed || !gesture || !linkOn) {
            return;
        }
        for (LinkedParamPair& link : links) {
            if (link.mIsDouble) {
                link.FollowDouble(index);
            } else {
                link.FollowInt(index);
            }
        }
    }

    FakePlug plug;
    double thres[2] = {0.0, 0.0};
    double attack[2] = {10.0, 10.0};
    int type[2] = {0, 0};
    int autoRelease[2] = {0, 0};
    std::array<LinkedParamPair, 4> links;
};

} // namespace

TEST_F(CompressorPairFixture, ThresholdFollowsByTheSameDifferenceWithinTheRange)
{
    struct Case {
        double partnerBefore;
        double partnerAfter;
        double changedAfter;
        std::vector<std::pair<int, double>> writes;
    };
    const Case cases[] = {
        {-50.0, -54.0, -14.0, {{kComp1_thres, -54.0}}},
        {-56.0, -60.0, -14.0, {{kComp1_thres, -60.0}}},
        // -62 dB lies outside -60 to 0: the move is refused and "Comp0 Threshold" goes back.
        {-58.0, -58.0, -10.0, {{kComp0_thres, -10.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partnerBefore);
        Start(kComp0_thres, -10.0, &thres[0]);
        Start(kComp1_thres, c.partnerBefore, &thres[1]);
        plug.writes.clear();

        Change(kComp0_thres, -14.0, true, true);

        EXPECT_EQ(thres[1], c.partnerAfter);
        EXPECT_EQ(plug.params[kComp1_thres].Value(), c.partnerAfter);
        EXPECT_EQ(thres[0], c.changedAfter);
        EXPECT_EQ(plug.params[kComp0_thres].Value(), c.changedAfter);
        EXPECT_EQ(plug.writes, c.writes);
    }
}

TEST_F(CompressorPairFixture, TheSecondInstanceLeadsAsWell)
{
    Start(kComp0_thres, -20.0, &thres[0]);
    Start(kComp1_thres, -30.0, &thres[1]);
    Change(kComp1_thres, -25.0, true, true);
    EXPECT_EQ(thres[0], -15.0);

    Change(kComp1_type, 2.0, true, true);
    EXPECT_EQ(type[0], 2);
    EXPECT_EQ(plug.params[kComp0_type].Value(), 2.0);
}

TEST_F(CompressorPairFixture, OnlyThePairOfTheChangedParameterActs)
{
    type[0] = 2;
    plug.params[kComp0_type].SetValue(2.0);
    autoRelease[0] = 1;
    plug.params[kComp0_autorelease].SetValue(1.0);

    Change(kComp0_attack, 20.0, true, true);

    EXPECT_EQ(attack[1], 20.0);
    EXPECT_EQ(type[1], 0);
    EXPECT_EQ(autoRelease[1], 0);
    EXPECT_EQ(plug.writes, (std::vector<std::pair<int, double>>{{kComp1_attack, 20.0}}));
}

TEST_F(CompressorPairFixture, NothingMovesWithoutAGestureOrWithTheLinkOff)
{
    Change(kComp0_thres, -6.0, false, true);
    Change(kComp0_type, 1.0, false, true);
    Change(kComp0_attack, 30.0, true, false);
    EXPECT_EQ(thres[0], -6.0);
    EXPECT_EQ(thres[1], 0.0);
    EXPECT_EQ(type[1], 0);
    EXPECT_EQ(attack[1], 10.0);
    EXPECT_TRUE(plug.writes.empty());

    // The previous values kept tracking, so switching the link on follows from the next change only.
    Change(kComp0_thres, -8.0, true, true);
    EXPECT_EQ(thres[1], -2.0);
}

TEST_F(CompressorPairFixture, AnUnchangedValueMovesNoPartner)
{
    Start(kComp0_thres, -12.0, &thres[0]);
    Change(kComp0_thres, -12.0, true, true);
    EXPECT_TRUE(plug.writes.empty());
    EXPECT_EQ(links[0].mPrevDoubleA, -12.0);
}

TEST(LinkedParamPair, CaptureTruncatesIntegersAndKeepsThePreviousValue)
{
    FakePlug plug;
    int mode[2] = {0, 0};
    LinkedParamPair link;
    link.SetUp(&plug, true, kGate0_rangemode, &mode[0], kGate1_rangemode, &mode[1]);

    plug.params[kGate1_rangemode].SetValue(1.7);
    EXPECT_TRUE(link.CaptureValue(kGate1_rangemode));
    EXPECT_EQ(mode[1], 1);
    EXPECT_EQ(link.mPrevIntB, 0);
    EXPECT_FALSE(link.CaptureValue(kGate1_rangemode));
    EXPECT_EQ(link.mPrevIntB, 1);

    // Changing the second gate's mode sets the first's: one link switch serves both directions.
    EXPECT_TRUE(link.FollowInt(kGate1_rangemode));
    EXPECT_EQ(mode[0], 1);
    EXPECT_STREQ(plug.params[kGate0_rangemode].DisplayTextFor(int(plug.params[kGate0_rangemode].Value())),
                 "expander");
}

TEST(LinkedParamPair, ForeignIndicesAndUnsetPairsDoNothing)
{
    FakePlug plug;
    double freq[2] = {300.0, 300.0};
    LinkedParamPair unset;
    EXPECT_FALSE(unset.CaptureValue(kComp0_SCLCf));
    EXPECT_FALSE(unset.FollowDouble(kComp0_SCLCf));
    EXPECT_FALSE(unset.FollowInt(kComp0_SCLCf));

    LinkedParamPair link;
    link.SetUp(&plug, false, kComp0_SCLCf, &freq[0], kComp1_SCLCf, &freq[1]);
    plug.params[kComp0_SCHCf].SetValue(1000.0);
    EXPECT_FALSE(link.CaptureValue(kComp0_SCHCf));
    EXPECT_FALSE(link.FollowDouble(kComp0_SCHCf));
    // The integer operation on a double pair would reach for settings the pair does not have.
    EXPECT_FALSE(link.FollowInt(kComp0_SCLCf));
    EXPECT_EQ(freq[0], 300.0);
    EXPECT_EQ(freq[1], 300.0);
    EXPECT_TRUE(plug.writes.empty());
}
