// The identifier rows: which parameters are preset parameters and how their values are printed.
#include "plugin/ParamKeyTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/ParamIndex.h"

// Checks the table that ParamKeyTable::Rows() returns from two sides. One test walks the whole
// table for its shape: rows in rising index order, no identifier twice, a closing row of zeros,
// and rows for exactly the parameters outside the global set. The other compares chosen rows field
// by field and counts the two-decimal formats.
TEST(ParamKeyTable, OneRowPerPresetParameterThenTheZeroRow)
{
    const auto rows = ParamKeyTable::Rows();
    // Fatal on a mismatch, because back() below needs a row to exist; 238 is 237 parameter rows
    // plus the closing one.
    ASSERT_EQ(rows.size(), 238u);
    const ParamKey& last = rows.back();
    EXPECT_EQ(last.id, nullptr);
    EXPECT_EQ(last.index, 0);
    EXPECT_EQ(last.kind, 0);
    EXPECT_EQ(last.format, nullptr);

    std::set<int> indices;
    std::set<std::string> ids;
    int previous = -1;
    // Stops before the closing row, whose index 0 would break the rising order and whose null id
    // cannot become a std::string.
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        EXPECT_GT(rows[i].index, previous);
        previous = rows[i].index;
        indices.insert(rows[i].index);
        EXPECT_TRUE(ids.insert(rows[i].id).second) << rows[i].id;
    }
    for (int index = 0; index < kNumParams; ++index) {
        const bool global = index <= kMonitor_mode1 || index == kEQ_DisplayMode ||
                            index == kModule_DisplayMode || index == kTheme;
        EXPECT_EQ(indices.count(index) == 0, global) << "index " << index;
    }
}

TEST(ParamKeyTable, RowsCarryIdentifierKindAndFormat)
{
    struct Case {
        int index;
        const char* id;
        int kind;
        const char* format;
    };
    const Case cases[] = {
        {kRoutingPos0, "kRoutingPos0", 2, "%d"},
        {kFilter0HP_freq, "kFilter0HP_freq", 4, "%.1lf"},
        {kFilter1HMF_gain, "kFilter1HMF_gain", 4, "%.1lf"},
        {kFilter1HF_type, "kFilter1HF_type", 2, "%d"},
        {kComp0_thres, "kComp0_thres", 4, "%.1lf"},
        {kComp0_release, "kComp0_release", 4, "%.2lf"},
        {kComp1_release, "kComp1_release", 4, "%.2lf"},
        {kComp1_type, "kComp1_type", 2, "%d"},
        {kDees0_SCLCHCLink, "kDees0_SCLCHCLink", 2, "%d"},
        {kSat_stages, "kSat_stages", 2, "%d"},
        {kEQ_Tolerances, "kEQ_Tolerances", 2, "%d"},
    };
    int hundredths = 0;
    for (const ParamKey& row : ParamKeyTable::Rows()) {
        hundredths += row.format != nullptr && std::string(row.format) == "%.2lf";
    }
    // Both compressor releases are in the cases with this format, so a count of 2 leaves it to no
    // other row.
    EXPECT_EQ(hundredths, 2);
    for (const Case& c : cases) {
        bool found = false;
        for (const ParamKey& row : ParamKeyTable::Rows()) {
            // The closing row has index 0 too; the null test keeps it from answering for a
            // parameter 0.
            if (row.id != nullptr && row.index == c.index) {
                found = true;
                EXPECT_STREQ(row.id, c.id);
                EXPECT_EQ(row.kind, c.kind) << c.id;
                EXPECT_STREQ(row.format, c.format) << c.id;
            }
        }
        EXPECT_TRUE(found) << c.id;
    }
}
