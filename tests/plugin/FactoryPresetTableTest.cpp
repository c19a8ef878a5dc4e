// The factory preset values: every one a legal value of its parameter, whole numbers for switches.
#include "plugin/FactoryPresetTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "core/IParam.h"
#include "plugin/ParamIndex.h"
#include "plugin/ParameterTable.h"

TEST(FactoryPresetTable, SeventeenPresetsNameTheSameFortyFourParameters)
{
    ASSERT_EQ(FactoryPresetTable::Names().size(), 17u);
    EXPECT_EQ(std::string(FactoryPresetTable::Names().front()), "Kick Drum");
    EXPECT_EQ(std::string(FactoryPresetTable::Names()[11]), "Classical Guitar");
    EXPECT_EQ(std::string(FactoryPresetTable::Names().back()), "Analog fresh up");
    ASSERT_EQ(FactoryPresetTable::Rows().size(), 44u);
    std::set<int> indices;
    for (const FactoryPresetTable::Row& row : FactoryPresetTable::Rows()) {
        EXPECT_TRUE(indices.insert(row.index).second) << row.index;
    }
}

TEST(FactoryPresetTable, EveryValueLiesInItsParametersRange)
{
    for (const FactoryPresetTable::Row& row : FactoryPresetTable::Rows()) {
        const ParameterTable::Entry entry = ParameterTable::Find(row.index);
        ASSERT_NE(entry.row, nullptr);
        IParam param;
        ParameterTable::Define(param, *entry.row, entry.instance, entry.row->defaultValue[entry.instance]);
        for (double value : row.values) {
            EXPECT_GE(value, param.Min()) << param.ParamName();
            EXPECT_LE(value, param.Max()) << param.ParamName();
            if (param.IsStepped()) {
                EXPECT_EQ(value, std::trunc(value)) << param.ParamName();
            }
        }
    }
}
