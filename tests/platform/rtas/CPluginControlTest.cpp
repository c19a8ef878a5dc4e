// Host control encodings: the 31-bit continuous encoding, discrete limits and texts, list texts and
// switches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtas/CPluginControl_Linear.h"
#include "platform/rtas/CPluginControl_OnOff.h"

namespace {
// Checks how plain numbers, integers, list entries and switch states become the host's integer
// values and return from them. Linear controls spread their range over 0 to 2147483647 and are
// compared with a separately computed result, while discrete, list and on/off controls carry small
// integers directly. Limits, NaN, empty ranges and missing texts are tested too, since a control
// must give a value inside its range for them. Each test builds its own controls, so no state
// passes between tests.
constexpr FourCC kCode = MakeFourCC("test");
// The largest 32-bit signed integer, which a double holds exactly.
constexpr double kFull = 2147483647.0;

// A range and a plain value that may lie outside it; Expected limits the value first.
struct LinearCase {
    double min, max, value;
};

// Independent oracle: the exact rounding the host boundary promises.
std::int64_t Expected(const LinearCase& c)
{
    const double v = std::fmin(std::fmax(c.value, c.min), c.max);
    // For -144 to 12 and the value 0 this is 144 / 156 * 2147483647, which rounds to 1982292597.
    return std::llround((v - c.min) / (c.max - c.min) * kFull);
}
} // namespace

TEST(CPluginControlLinear, EncodesAsPreciselyAs31BitsAllow)
{
    const LinearCase cases[] = {
        {-144.0, 12.0, -144.0},  {-144.0, 12.0, 12.0},  {-144.0, 12.0, 0.0},  {-144.0, 12.0, -3.1},
        {20.0, 20000.0, 1000.0}, {20.0, 20000.0, 5.0},  {20.0, 20000.0, 1e9}, {-60.0, 0.0, -0.1},
        {0.1, 10.0, 0.707},      {0.0, 100.0, 33.3333},
    };
    for (const auto& c : cases) {
        CPluginControl_Linear control(kCode, "x", c.min, c.max, 0.1, c.min, true);
        const std::int32_t encoded = control.ConvertContinuousToControl(c.value);
        EXPECT_EQ(encoded, Expected(c)) << c.min << ".." << c.max << " @ " << c.value;
        const double back = control.ConvertControlToContinuous(encoded);
        const double limited = std::fmin(std::fmax(c.value, c.min), c.max);
        // The tolerance is one encoding step; rounding to the nearest step loses about half of
        // that.
        EXPECT_NEAR(back, limited, (c.max - c.min) / kFull) << c.value;
    }
}

TEST(CPluginControlLinear, EndsOfTheEncodingAreTheEndsOfTheRangeExactly)
{
    CPluginControl_Linear control(kCode, "x", 20.0, 20000.0, 1.0, 1000.0, true);
    // Equality rather than nearness is meant: an end that came back slightly off would lie outside
    // the range or never be reached.
    EXPECT_EQ(control.ConvertControlToContinuous(0), 20.0);
    EXPECT_EQ(control.ConvertControlToContinuous(CPluginControl_Continuous::kFullScale), 20000.0);
    EXPECT_EQ(control.ConvertControlToContinuous(-5), 20.0);
}

TEST(CPluginControlLinear, BadNumbersAndRangesStayInside)
{
    CPluginControl_Linear control(kCode, "x", 12.0, -144.0, 0.1, 0.0, true); // upside down
    // Ends given in the wrong order are swapped, so the limiting works as usual.
    EXPECT_EQ(control.PlainMin(), -144.0);
    EXPECT_EQ(control.PlainMax(), 12.0);
    // NaN fails every comparison and would slip through a simple limit; it must land on the low
    // end.
    EXPECT_EQ(control.ConvertContinuousToControl(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(control.ConvertContinuousToControl(std::numeric_limits<double>::infinity()),
              CPluginControl_Continuous::kFullScale);

    // With equal ends the scaling would divide by zero, so every encoding must answer the single
    // value.
    CPluginControl_Linear empty(kCode, "x", 5.0, 5.0, 1.0, 5.0, true);
    EXPECT_EQ(empty.ConvertContinuousToControl(5.0), 0);
    EXPECT_EQ(empty.ConvertControlToContinuous(12345), 5.0);
}

TEST(CPluginControlLinear, KeepsNegativeStepAndStartsAtItsDefault)
{
    CPluginControl_Linear ceiling(kCode, "Clip Ceiling", -60.0, 0.0, -0.1, -0.3, true);
    EXPECT_EQ(ceiling.PlainStep(), -0.1);
    // -0.3 need not fall on an encoding step, hence a tolerance of one step of the 60-wide range.
    EXPECT_NEAR(ceiling.ToPlain(ceiling.Value()), -0.3, 60.0 / kFull);
    EXPECT_EQ(ceiling.Value(), ceiling.DefaultValue());
    EXPECT_EQ(ceiling.Kind(), ControlKind::Linear);
}

TEST(CPluginControlLinear, ValueTextUsesTheLargestFittingPrefix)
{
    CPluginControl_Linear freq(kCode, "F", 20.0, 20000.0, 1.0, 20.0, true, MetricPrefix::None,
                               MetricPrefix::Exa);
    // 12000 is shown as 12 with "k", whereas 20 is below 1000 and stays without a prefix.
    EXPECT_EQ(freq.ValueText(freq.FromPlain(12000.0)), "12.000k");
    EXPECT_EQ(freq.ValueText(freq.FromPlain(20.0)), "20.000");
    CPluginControl_Linear plain(kCode, "G", -18.0, 18.0, 0.1, 0.0, true);
    EXPECT_EQ(plain.ValueText(plain.FromPlain(-18.0)), "-18.000");
}

TEST(CPluginControlDiscrete, LimitsIntegersToItsRange)
{
    // The default of 9 lies above the maximum of 5.
    CPluginControl_Discrete stages(kCode, "Stages", 1, 5, 9, true);
    EXPECT_EQ(stages.Value(), 5); // default limited
    EXPECT_EQ(stages.ConvertIntToControl(0), 1);
    EXPECT_EQ(stages.ConvertIntToControl(3), 3);
    EXPECT_EQ(stages.ConvertControlToInt(77), 5);
    // Plain values are rounded rather than cut off, so 2.6 gives 3.
    EXPECT_EQ(stages.FromPlain(2.6), 3);
    EXPECT_EQ(stages.FromPlain(std::numeric_limits<double>::quiet_NaN()), 1);
    stages.StoreValue(-4);
    EXPECT_EQ(stages.Value(), 1);
}

// Texts name the range's values from its least one on, and only a text for every value is taken.
TEST(CPluginControlDiscrete, ShowsTheTextsOfItsValuesWhenEveryValueHasOne)
{
    CPluginControl_Discrete stages(kCode, "Stages", 1, 3, 1, true);
    // Two texts cannot cover the values 1 to 3, so the whole set is refused and value 2 keeps
    // showing its number.
    EXPECT_FALSE(stages.SetEntries({"one", "two"}));
    EXPECT_EQ(stages.ValueText(2), "2");
    EXPECT_TRUE(stages.SetEntries({"one", "two", "three"}));
    EXPECT_EQ(stages.Kind(), ControlKind::Discrete);
    // The range starts at 1, so value 1 takes the first text.
    EXPECT_EQ(stages.ValueText(1), "one");
    EXPECT_EQ(stages.ValueText(3), "three");
    EXPECT_EQ(stages.ValueText(9), "three"); // limited to the range, as the integer is
}

TEST(CPluginControlList, EntriesAreIndexedFromZero)
{
    CPluginControl_List mode(kCode, "Mode", {"clean", "warm", "crisp", "classic"}, 2, false);
    EXPECT_EQ(mode.Kind(), ControlKind::List);
    // Four entries have the indices 0 to 3, and an index beyond them, such as 99 below, shows the
    // last.
    EXPECT_EQ(mode.PlainMax(), 3.0);
    EXPECT_EQ(mode.Value(), 2);
    EXPECT_EQ(mode.ValueText(3), "classic");
    EXPECT_EQ(mode.ValueText(99), "classic");
    EXPECT_FALSE(mode.IsAutomatable());

    // An empty list still has a valid range, the single value 0, whose text is empty.
    CPluginControl_List none(kCode, "None", {}, 0, true);
    EXPECT_EQ(none.PlainMax(), 0.0);
    EXPECT_EQ(none.ValueText(0), "");
}

TEST(CPluginControlOnOff, OffAndOnWithTheLibraryTexts)
{
    CPluginControl_OnOff bypass(MakeFourCC("bypa"), "Master Bypass", false, true);
    EXPECT_EQ(bypass.Kind(), ControlKind::OnOff);
    EXPECT_EQ(bypass.Value(), 0);
    EXPECT_EQ(bypass.ValueText(0), "Off");
    EXPECT_EQ(bypass.ValueText(1), "On");
    EXPECT_TRUE(bypass.IsOn(1));
    EXPECT_FALSE(bypass.IsOn(0));
    EXPECT_EQ(FourCCText(bypass.Code()), "bypa");
}
