// The factory preset values: every one a legal value of its parameter, whole numbers for switches.
#include "plugin/FactoryPresetTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "core/IParam.h"
#include "model/ParamIndex.h"
#include "model/ParameterTable.h"

// A preset is a column here and a parameter a row, so one row holds that parameter's value for
// every preset. The names at 0, 11 and 16 pin the order, since presets are fetched by position.
TEST(FactoryPresetTable, SeventeenPresetsNameTheSameFortyFourParameters)
{
    ASSERT_EQ(FactoryPresetTable::Names().size(), 17u);
    EXPECT_EQ(std::string(FactoryPresetTable::Names().front()), "Kick Drum");
    EXPECT_EQ(std::string(FactoryPresetTable::Names()[11]), "Classical Guitar");
    EXPECT_EQ(std::string(FactoryPresetTable::Names().back()), "Analog fresh up");
    ASSERT_EQ(FactoryPresetTable::Rows().size(), 44u);
    std::set<int> indices;
    for (const FactoryPresetTable::Row& row : FactoryPresetTable::Rows()) {
        // The insert reports false for an index already in the set, so 44 rows passing means 44
        // different parameters.
        EXPECT_TRUE(indices.insert(row.index).second) << row.index;
    }
}

TEST(FactoryPresetTable, EveryValueLiesInItsParametersRange)
{
    for (const FactoryPresetTable::Row& row : FactoryPresetTable::Rows()) {
        const ParameterTable::Row* table = ParameterTable::Find(row.index);
        ASSERT_NE(table, nullptr);
        IParam param;
        // The limits come from a parameter defined by the model's own table, so a range changed
        // there is checked against the presets without touching this test.
        ParameterTable::Define(param, *table, table->defaultValue);
        for (double value : row.values) {
            EXPECT_GE(value, param.Min()) << param.ParamName();
            EXPECT_LE(value, param.Max()) << param.ParamName();
            if (param.IsStepped()) {
                EXPECT_EQ(value, std::trunc(value)) << param.ParamName();
            }
        }
    }
}

// Positions run from 0 to 43 in row order, and the cases include both ends. Values are compared
// exactly because they must arrive unrounded, such as 5572.6.
TEST(FactoryPresetTable, PairsAreTypedByTheParametersKind)
{
    const std::vector<PresetParamValue> kick = FactoryPresetTable::Pairs(0);
    ASSERT_EQ(kick.size(), 44u);
    struct Case {
        size_t position;
        int index;
        double value;
        bool isInteger;
    };
    const Case cases[] = {
        {0, kOS_mode, 0, true},         {11, kFilter0HP_freq, 30, false},
        {17, kFilter0HF_type, 1, true}, {18, kFilter0HF_freq, 5572.6, false},
        {36, kComp0_offon, 1, true},    {37, kComp0_thres, -15.1, false},
        {43, kComp0_mix, 100, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kick[c.position].mIndex, c.index);
        EXPECT_EQ(kick[c.position].mValue, c.value);
        EXPECT_EQ(kick[c.position].mIsInteger, c.isInteger);
    }
    // The last of the 17 presets has 1 where preset 0 has 0, which shows that the argument picks
    // the column. One past it, and below zero, the answer is an empty list.
    EXPECT_EQ(FactoryPresetTable::Pairs(16)[0].mValue, 1.0);
    EXPECT_TRUE(FactoryPresetTable::Pairs(17).empty());
    EXPECT_TRUE(FactoryPresetTable::Pairs(-1).empty());
}
