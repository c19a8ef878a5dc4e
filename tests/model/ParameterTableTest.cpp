// The parameter table applied to a bare set of parameters: counts, quirks, lists and shapes.
#include "model/ParameterTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/ICustomShape.h"
#include "core/IParam.h"
#include "model/ModuleId.h"
#include "model/ParamIndex.h"

namespace {

// Every parameter defined from its row, with the row's default standing in for the mirror.
struct DefinedParams {
    // The slot number is the parameter index, so any test can go from an index constant straight
    // to the defined parameter.
    std::array<IParam, kNumParams> params;
    DefinedParams()
    {
        // Each row lands in the slot its own index names, whatever its position in the table. An
        // index without a row would leave its slot as constructed, which the tests that walk all
        // indices would then read.
        for (const ParameterTable::Row& row : ParameterTable::Rows()) {
            ParameterTable::Define(params[row.index], row, row.defaultValue);
        }
    }
    const IParam& operator[](int index) const { return params[index]; }
};

// The set is built on the first call and shared by all tests after it. It is handed out as const
// so that one test can't leave a changed value behind for the next.
const DefinedParams& Params()
{
    static const DefinedParams defined;
    return defined;
}

// Walks the texts by position and pairs each with the value it stands for. The result keeps the
// order of definition, so comparing two such lists also compares their order.
std::vector<std::pair<int, std::string>> TextsOf(const IParam& p)
{
    std::vector<std::pair<int, std::string>> texts;
    for (int i = 0; i < p.DisplayTextCount(); ++i) {
        int value = 0;
        const char* text = p.DisplayTextAt(i, &value);
        texts.emplace_back(value, text);
    }
    return texts;
}

} // namespace

// The row count and the loop work together: with exactly kNumParams rows and every index finding a
// row of its own, there is no room for a duplicate or a stray row.
TEST(ParameterTable, EveryIndexFindsItsOwnRow)
{
    ASSERT_EQ(ParameterTable::Rows().size(), size_t(kNumParams));
    for (int index = 0; index < kNumParams; ++index) {
        // Must stop the test on null, because the next line reads through the pointer.
        ASSERT_NE(ParameterTable::Find(index), nullptr);
        EXPECT_EQ(ParameterTable::Find(index)->index, index);
    }
    // The nearest indices outside the range on either side must answer null, not the first or last
    // row.
    EXPECT_EQ(ParameterTable::Find(-1), nullptr);
    EXPECT_EQ(ParameterTable::Find(kNumParams), nullptr);
}

TEST(ParameterTable, KindAndShapeCounts)
{
    // Each comparison below adds 0 or 1. Kinds and custom shapes are read from the defined
    // parameters, while the decade count comes from the rows. A parameter added to the table
    // changes one of these totals, so the expected counts have to move with it.
    int enums = 0, ints = 0, doubles = 0, decades = 0, customs = 0;
    for (int index = 0; index < kNumParams; ++index) {
        const IParam& p = Params()[index];
        enums += p.Type() == IParam::kTypeEnum;
        ints += p.Type() == IParam::kTypeInt;
        doubles += p.Type() == IParam::kTypeDouble;
        customs += p.UsesCustomShape();
        decades += ParameterTable::Find(index)->shape == ParameterTable::Shape::Decade;
    }
    EXPECT_EQ(enums, 157);
    EXPECT_EQ(ints, 3);
    EXPECT_EQ(doubles, 105);
    EXPECT_EQ(decades, 60);
    EXPECT_EQ(customs, 4);
    // With the count of 3 above, these three are the only integer parameters.
    EXPECT_EQ(Params()[kFilter1HF_type].Type(), IParam::kTypeInt);
    EXPECT_EQ(Params()[kFilter1LF_type].Type(), IParam::kTypeInt);
    EXPECT_EQ(Params()[kSat_stages].Type(), IParam::kTypeInt);
}

TEST(ParameterTable, NamesAndIdentifiersAreUniqueAndFitTheirFields)
{
    std::set<std::string> names, ids;
    size_t longest = 0;
    for (int index = 0; index < kNumParams; ++index) {
        const std::string name = ParameterTable::Find(index)->name;
        const std::string id = ParameterTable::Find(index)->id;
        EXPECT_EQ(Params()[index].ParamName(), name);
        // The insertion reports false when the text is already in the set, so a duplicate is named
        // in the failure message.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_TRUE(ids.insert(id).second) << id;
        // Also fails for an empty id: reading index 0 of an empty std::string gives the
        // terminating zero, not 'k'.
        EXPECT_EQ(id[0], 'k') << id;
        longest = std::max(longest, name.size());
    }
    // An exact maximum, not an upper limit. A longer name fails here even if it is unique.
    EXPECT_EQ(longest, 30u);
}

// Both ends of the range count as inside: the routing position kRoutingPos12, for instance,
// defaults to its maximum of 12. Value and default can be compared exactly because Params() passes
// the row's default as the starting value.
TEST(ParameterTable, EveryDefaultLiesInItsRangeAndIsTheValue)
{
    for (int index = 0; index < kNumParams; ++index) {
        const IParam& p = Params()[index];
        EXPECT_GE(p.Default(), p.Min()) << p.ParamName();
        EXPECT_LE(p.Default(), p.Max()) << p.ParamName();
        EXPECT_EQ(p.Value(), p.Default()) << p.ParamName();
        EXPECT_TRUE(p.CanAutomate());
        EXPECT_FALSE(p.NegateDisplay());
    }
}

// Literals kept as they stand, and one row for each form the paired tables use.
struct QuirkCase {
    int index;
    const char* name;
    // One of the IParam type constants, compared with what Type() reports after definition.
    int type;
    double min;
    double max;
    // Signed: a negative step has to come through the definition unchanged.
    double step;
    double defaultValue;
    const char* label;
    int precision;
};

// Checks the parameter after Define, not the row, so a mistake in carrying a field over is caught
// too. Precision follows the size of the step in these cases: 1 gives 0 decimals, 0.1 gives 1,
// 0.01 gives 2, and the negative step -0.1 of kClip_ceiling also gives 1.
TEST(ParameterTable, QuirksAndPairedForms)
{
    constexpr int E = IParam::kTypeEnum, I = IParam::kTypeInt, D = IParam::kTypeDouble;
    const QuirkCase cases[] = {
        {kBypass_offon, "ByPass Off/On", E, 0, 1, 1, 0, "", 0},
        {kClip_ceiling, "Clip Ceiling", D, -60, 0, -0.1, -0.1, "", 1},
        {kDees0_SCLCHCLink, "Deess0 SC LC/HC Link", E, 0, 1, 1, 0, "", 0},
        {kDees1_SCLCHCLink, "Dees1 SC LC/HC Link", E, 0, 1, 1, 0, "", 0},
        {kDees0_MaxGr, "Dees0 Range", D, -24, 0, 0.1, -6, "db", 1},
        {kDees1_MaxGr, "Dees1 Range", D, -24, 0, 0.1, -6, "db", 1},
        {kDees0_Output, "Dees0 Output", D, -12, 12, 0.1, 0, "db", 1},
        {kDees1_Output, "Dees1 Output", D, -12, 12, 0.1, 0, "db", 1},
        {kFilter0HF_type, "Filter0 HF Type", E, 0, 1, 1, 0, "", 0},
        {kFilter1HF_type, "Filter1 HF Type", I, 0, 1, 1, 0, "", 0},
        {kFilter0LF_type, "Filter0 LF Type", E, 0, 1, 1, 0, "", 0},
        {kFilter1LF_type, "Filter1 LF Type", I, 0, 1, 1, 0, "", 0},
        {kGate0_hold, "Gate0 Hold", D, 0.1, 1000, 0.1, 50, "ms", 1},
        {kGate1_hold, "Gate1 Hold", D, 0.1, 1000, 0.1, 50, "ms", 1},
        {kComp1_release, "Comp1 Release", D, 0.01, 10, 0.01, 0.1, "s", 2},
        {kSat_stages, "Saturation Stages", I, 1, 5, 1, 1, "", 0},
        {kRoutingPos12, "Pos12", E, 0, 12, 1, 12, "", 0},
        {kModule_DisplayMode, "Module Display Mode", E, 0, 8, 1, 4, "", 0},
        // "a / b" defaults and one default for both instances.
        {kAllEQ0_offon, "Filter0 Off/On", E, 0, 1, 1, 1, "", 0},
        {kAllEQ1_offon, "Filter1 Off/On", E, 0, 1, 1, 0, "", 0},
        {kDees0_Freq, "Dees0 Frequency", D, 20, 20000, 1, 8000, "Hz", 0},
        {kDees1_Freq, "Dees1 Frequency", D, 20, 20000, 1, 10000, "Hz", 0},
        {kFilter1LP_freq, "Filter1 LP F", D, 20, 20000, 1, 20000, "Hz", 0},
        {kComp0_ModLink, "Comp0 Comp1 link", E, 0, 1, 1, 0, "", 0},
        {kLimit1_Ceiling, "Limit1 Ceiling", D, -60, 0, 0.1, -0.1, "dBFS", 1},
        {kInVolR, "In Volume R", D, -144, 12, 0.1, 0, "dB", 1},
    };
    for (const QuirkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const IParam& p = Params()[c.index];
        EXPECT_STREQ(p.ParamName(), c.name);
        EXPECT_EQ(p.Type(), c.type);
        EXPECT_DOUBLE_EQ(p.Min(), c.min);
        EXPECT_DOUBLE_EQ(p.Max(), c.max);
        EXPECT_DOUBLE_EQ(p.Step(), c.step);
        EXPECT_DOUBLE_EQ(p.Default(), c.defaultValue);
        EXPECT_STREQ(p.Label(), c.label);
        EXPECT_EQ(p.DisplayPrecision(), c.precision);
    }
}

// The expected exponent is the number of decades in the range, log10(max / min). Gate hold runs
// from 0.1 to 1000 ms, so log10(10000) = 4.0; a ratio of 50 gives 1.69897. The minimum has to be
// above zero, or the quotient has no finite value.
TEST(ParameterTable, DecadeExponentsSpanTheRangeAfterTheMinimumIsRaised)
{
    const std::pair<int, double> cases[] = {
        {kFilter0HP_freq, 3.0},  {kFilter1HMF_q, 2.0},      {kComp0_attack, 3.0}, {kComp0_release, 3.0},
        {kComp1_ratio, 1.69897}, {kGate0_attack, 3.30103},  {kGate1_hold, 4.0},   {kGate0_release, 4.69897},
        {kDees1_Attack, 2.0},    {kDees0_Release, 3.69897}, {kDees1_Ratio, 2.0},  {kLimit0_Release, 4.69897},
    };
    for (const auto& [index, exponent] : cases) {
        // The literals carry five decimals, so they may be off by up to 5e-6 from the exact
        // logarithm.
        EXPECT_NEAR(Params()[index].Shape(), exponent, 5e-6) << Params()[index].ParamName();
    }
    // Linear rows keep the exponent 1.
    EXPECT_EQ(Params()[kComp0_thres].Shape(), 1.0);
    EXPECT_EQ(Params()[kMeter_VURef].Shape(), 1.0);
}

// Whole lists are compared as ordered pairs, so the right texts in another order fail. Position
// and value are separate: the display list begins with value 4, which is also that parameter's
// default.
TEST(ParameterTable, NamedListsKeepTheirDefinitionOrder)
{
    using Texts = std::vector<std::pair<int, std::string>>;
    const Texts sw = {{0, "off"}, {1, "on"}};
    const Texts placement = {{0, "Stereo"}, {1, "Left"}, {2, "Right"}, {3, "Mid"}, {4, "Side"}};
    const Texts slope = {{0, "6dB"}, {1, "12dB"}, {2, "18dB"}, {3, "24dB"}, {4, "36dB"}, {5, "48dB"}};
    const Texts source = {{0, "internal"}, {1, "external"}};
    const Texts routing = {{0, "Input Meter"}, {4, "EQ1"},   {5, "EQ2"},      {8, "Comp1"},    {9, "Comp2"},
                           {1, "Gate1"},       {2, "Gate2"}, {6, "Deesser1"}, {7, "Deesser2"}, {11, "Limit1"},
                           {12, "Limit2"},     {10, "Sat"},  {3, "Noise"}};
    const Texts display = {{4, "Comp1"},    {5, "Comp2"},  {0, "Gate1"},  {1, "Gate2"}, {2, "Deesser1"},
                           {3, "Deesser2"}, {7, "Limit1"}, {8, "Limit2"}, {6, "Sat"}};
    EXPECT_EQ(TextsOf(Params()[kLimit1_Autorelease]), sw);
    EXPECT_EQ(TextsOf(Params()[kMonitor_mode0]), placement);
    EXPECT_EQ(TextsOf(Params()[kGate1_SCHCSlope]), slope);
    EXPECT_EQ(TextsOf(Params()[kDees1_SCMode]), source);
    EXPECT_EQ(TextsOf(Params()[kRoutingPos7]), routing);
    EXPECT_EQ(TextsOf(Params()[kModule_DisplayMode]), display);
    // Looks up by value, not by position: "Noise" has value 3 but stands last in the list, while
    // position 3 holds "Comp1".
    EXPECT_STREQ(Params()[kRoutingPos0].DisplayTextFor(3), "Noise");
    // These two are integer parameters, and they still need texts for their values.
    EXPECT_STREQ(Params()[kFilter1HF_type].DisplayTextFor(0), "high shelf");
    EXPECT_STREQ(Params()[kFilter1LF_type].DisplayTextFor(1), "bell");
}

// The expectations at -71.9 and 0.9 belong together. Cutting off the fraction towards zero
// satisfies both: -71.9 becomes -71 and misses the text at -72, while 0.9 becomes 0 and shows
// "Dry". Rounding to the nearest whole number would break both, giving "off" for the first and no
// "Dry" for the second.
TEST(ParameterTable, DisplayTextsReplaceNumbersOnlyWhereTheyMatch)
{
    char text[32];
    const IParam& range = Params()[kGate0_range];
    range.FormatValueText(-72.0, text, true);
    EXPECT_STREQ(text, "off");
    EXPECT_STREQ(range.UnitLabel(), "");
    range.FormatValueText(-71.9, text, true);
    EXPECT_STREQ(text, "-71.9");

    const IParam& mix = Params()[kComp0_mix];
    mix.FormatValueText(0.0, text, true);
    EXPECT_STREQ(text, "Dry");
    mix.FormatValueText(0.9, text, true);
    EXPECT_STREQ(text, "Dry");
    mix.FormatValueText(100.0, text, true);
    EXPECT_STREQ(text, "Wet");
    mix.FormatValueText(50.0, text, true);
    EXPECT_STREQ(text, "50");
}

TEST(ParameterTable, VolumeFaderPutsZeroDecibelsAtTwoThirdsOfItsTravel)
{
    for (int index : {kInVolL, kInVolR, kOutVolL, kOutVolR}) {
        const IParam& p = Params()[index];
        // The custom shape is read next, so a parameter without one has to end the test here.
        ASSERT_TRUE(p.UsesCustomShape());
        EXPECT_EQ(p.CustomShape().Count(), 7);
        // Positions on the fader are written in 366ths of its travel. 243 / 366 is about 0.664,
        // the two thirds of the test's name.
        EXPECT_NEAR(p.ToPlain(243.0 / 366.0), 0.0, 1e-9);
        // One sixty-first of the way from -6 dB to 0 dB.
        EXPECT_NEAR(p.ToPlain(0.5), -6.0 + 6.0 * (0.5 - 182.0 / 366.0) / (61.0 / 366.0), 1e-9);
        // The same point as a plain literal, so that a slip in the formula above can't hide. 0.5
        // is 183 / 366, one of the 61 steps past 182 / 366, hence -6 + 6 / 61 = -5.901639.
        EXPECT_NEAR(p.ToPlain(0.5), -5.901639, 1e-6);
        // The ends must be exact, with no rounding error from interpolation.
        EXPECT_EQ(p.ToPlain(0.0), -144.0);
        EXPECT_EQ(p.ToPlain(1.0), 12.0);
        // The way back from decibels to position has to agree with the same points.
        EXPECT_NEAR(p.ToNormalized(-12.0), 121.0 / 366.0, 1e-12);
    }
}

// Starts from a shape that already holds a point, so filling has to clear it first. Otherwise the
// old point would remain beside the 15 new ones.
TEST(ParameterTable, MeterNeedleShapeInterpolatesAndClamps)
{
    ICustomShape needle;
    IParam::AddShapePoint(needle, 50.0, 0.5); // replaced, not kept
    ParameterTable::FillMeterNeedleShape(needle);
    ASSERT_EQ(needle.Count(), 15);
    EXPECT_NEAR(needle.ToNormalized(-8.5), 0.2375, 1e-12);
    // Below the lowest point, at -100, the answer stays at that point's position of 0.0 and is not
    // extrapolated to a negative one.
    EXPECT_EQ(needle.ToNormalized(-150.0), 0.0);
    EXPECT_EQ(needle.ToNormalized(9.0), 1.0);
    EXPECT_NEAR(needle.ToNormalized(0.0), 0.745, 1e-12);
    EXPECT_EQ(needle.Low().value, -100.0);
    EXPECT_EQ(needle.High().normalized, 1.0);
}

// Finds each twin by changing the number in the row's id, then compares the two rows field by
// field. Defaults are left out because twins may start differently: the two de-esser frequencies
// begin at 8000 and 10000 Hz.
TEST(ParameterTable, TwinsDifferOnlyInTheirInstanceNumber)
{
    // Changes only the first 0, on a copy. A text without a 0 comes back as it was, so the row
    // then finds itself and is skipped below.
    auto toSecond = [](std::string text) {
        const size_t digit = text.find('0');
        if (digit != std::string::npos) {
            text[digit] = '1';
        }
        return text;
    };
    // Holds pointers to the table's own rows. The test for a row finding itself compares
    // addresses, so both loops must walk the same row objects.
    std::map<std::string, const ParameterTable::Row*> byId;
    for (const ParameterTable::Row& row : ParameterTable::Rows()) {
        byId[row.id] = &row;
    }
    int twins = 0;
    for (const ParameterTable::Row& row : ParameterTable::Rows()) {
        const auto found = byId.find(toSecond(row.id));
        // Rows of the whole strip are passed over even if the changed id happens to name another
        // row, since a number there does not mean a module instance.
        if (row.module == ParameterTable::kWholeStrip || found == byId.end() || found->second == &row) {
            continue;
        }
        const ParameterTable::Row& twin = *found->second;
        SCOPED_TRACE(row.id);
        ++twins;
        // The exception is in the spelling: "Deess0 SC LC/HC Link" would turn into "Deess1 SC
        // LC/HC Link", but the twin is called "Dees1 SC LC/HC Link".
        if (row.index != kDees0_SCLCHCLink) {
            EXPECT_EQ(toSecond(row.name), twin.name);
        }
        // The second equaliser's band types are integer parameters.
        if (row.index != kFilter0HF_type && row.index != kFilter0LF_type) {
            EXPECT_EQ(row.kind, twin.kind);
        }
        EXPECT_EQ(row.min, twin.min);
        EXPECT_EQ(row.max, twin.max);
        EXPECT_EQ(row.step, twin.step);
        EXPECT_STREQ(row.unit, twin.unit);
        // Compares addresses, so twins have to share one text list; an equal copy fails. The size
        // is checked as well because two views can begin at the same place and differ in length.
        EXPECT_EQ(row.texts.data(), twin.texts.data());
        EXPECT_EQ(row.texts.size(), twin.texts.size());
        EXPECT_EQ(row.shape, twin.shape);
        EXPECT_EQ(row.preset, twin.preset);
        EXPECT_EQ(row.part, twin.part);
        EXPECT_EQ(row.rule, twin.rule);
        EXPECT_EQ(row.nudge, twin.nudge);
        EXPECT_EQ(twin.module, PartnerOf(ModuleId(row.module)));
        // A link is written on the first instance and names its twin.
        EXPECT_EQ(twin.link, -1);
        if (row.link >= 0) {
            EXPECT_EQ(row.link, twin.index);
        }
    }
    // 36 equaliser settings, 20 compressor, 18 gate, 24 de-esser and 7 limiter settings.
    EXPECT_EQ(twins, 105);
}

// Each module's switches, as the handler and the routing column find them by module.
TEST(ParameterTable, EveryModuleHasItsSwitchesAndPanel)
{
    using Rule = ParameterTable::Rule;
    const IParam& routing = Params()[kRoutingPos0];
    // The routing texts are keyed by module id, so the text for m serves as the module's name.
    // Every id in this loop needs such a text, because a std::string can't be made from null.
    for (int m = kModGate1; m < kNumModuleIds; ++m) {
        const std::string name = routing.DisplayTextFor(m);
        SCOPED_TRACE(name);
        const int on = ParameterTable::ParamOf(m, Rule::ModuleOn);
        // Ends the test when no switch is found, before the result is used as an index.
        ASSERT_GE(on, 0);
        EXPECT_NE(std::string(Params()[on].ParamName()).find("Off/On"), std::string::npos);
        // Noise has neither a solo switch nor a panel. The loop has to move on here, because the
        // checks below use both lookups as parameter indices and -1 is none.
        if (m == kModNoise) {
            EXPECT_EQ(ParameterTable::ParamOf(m, Rule::ModuleSolo), -1);
            EXPECT_EQ(kModulePanels[m].param, -1);
            continue;
        }
        EXPECT_NE(
            std::string(Params()[ParameterTable::ParamOf(m, Rule::ModuleSolo)].ParamName()).find("Solo"),
            std::string::npos);
        EXPECT_NE(
            std::string(Params()[ParameterTable::ParamOf(m, Rule::Placement)].ParamName()).find("Placement"),
            std::string::npos);
        // The display-mode value that brings the module's panel to the front shows the module's name.
        EXPECT_EQ(Params()[kModulePanels[m].param].DisplayTextFor(kModulePanels[m].value), name);
        // A module without a twin is its own partner.
        const bool pair = PartnerOf(ModuleId(m)) != m;
        // The link belongs to the first module of a pair, with EQ1 as the one exception. Comparing
        // two truth values below also catches a link where none is expected.
        const bool first = pair && FirstOfPair(ModuleId(m)) == m && m != kModEQ1;
        EXPECT_EQ(ParameterTable::ParamOf(m, Rule::PairLink) >= 0, first);
    }
}

// The comparison respects case, so "dB" is not collected. Matching whole sets reports both a
// missing "db" and an extra one.
TEST(ParameterTable, LowerCaseDecibelUnitOnlyOnTheDeEsserRangeAndOutput)
{
    std::set<int> lowerCase;
    for (int index = 0; index < kNumParams; ++index) {
        if (std::strcmp(Params()[index].Label(), "db") == 0) {
            lowerCase.insert(index);
        }
    }
    EXPECT_EQ(lowerCase, (std::set<int>{kDees0_MaxGr, kDees0_Output, kDees1_MaxGr, kDees1_Output}));
}
