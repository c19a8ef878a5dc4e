// Parameter definitions, conversions and value texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/IParam.h"

namespace {

// From 20 to 20000 the range spans log10(20000 / 20) = 3 decades, which makes the shape exponent 3
// and the curve plain = 20 + 19980 * x^3.
IParam* Decade(IParam& p)
{
    p.DefineDouble("Freq", 1000.0, 20.0, 20000.0, 1.0, "Hz");
    p.SetDecadeShape();
    return &p;
}

// The volume fader's points, as the parameter table gives them.
void VolumeFader(IParam& p)
{
    // The range ends must agree with the first and last shape points below, -144 at position 0 and
    // 12 at position 1. Both columns rise from point to point, so the curve can be read in either
    // direction.
    p.DefineDouble("In Volume L", 0.0, -144.0, 12.0, 0.1, "dB");
    p.StartCustomShape();
    const double points[][2] = {{-144, 0},
                                {-24, 60.0 / 366},
                                {-12, 121.0 / 366},
                                {-6, 182.0 / 366},
                                {0, 243.0 / 366},
                                {6, 304.5 / 366},
                                {12, 1}};
    for (const auto& pt : points)
        p.AddShapePoint(pt[0], pt[1]);
}

// Formats v itself, not the parameter's current value; with useTexts false the display texts are
// passed over and the number is written.
std::string Text(const IParam& p, double v, bool useTexts = true)
{
    char buf[32];
    p.FormatValueText(v, buf, useTexts);
    return buf;
}

} // namespace

TEST(IParam, ConstructedStateIsUndefinedUnitRange)
{
    IParam p;
    EXPECT_EQ(p.Type(), IParam::kTypeNone);
    EXPECT_EQ(p.Min(), 0.0);
    EXPECT_EQ(p.Max(), 1.0);
    EXPECT_EQ(p.Step(), 1.0);
    EXPECT_TRUE(p.CanAutomate());
    EXPECT_TRUE(p.IsPresetParam());
    // Kind 0 converts like the stepped kinds.
    EXPECT_EQ(p.ToPlain(0.6), 1.0);
}

// A maximum that leaves no room above the minimum is raised by a step: one enum entry would give 0
// to 0 and becomes 0 to 1, the integer range 5 to 5 becomes 5 to 6, and 0.05 with step 0.1 becomes
// 0.1. A negative step counts by its size, so -0.1 leaves the maximum of 1 alone and still gives
// one decimal.
TEST(IParam, DefinitionsKeepTheRangeNonEmpty)
{
    IParam e1, e5, i55, d, neg;
    e1.DefineEnum("E", 0, 1);
    EXPECT_EQ(e1.Max(), 1.0);
    e5.DefineEnum("E", 2, 5);
    EXPECT_EQ(e5.Max(), 4.0);
    EXPECT_EQ(e5.Value(), 2.0);
    EXPECT_EQ(e5.Type(), IParam::kTypeEnum);
    i55.DefineInt("I", 5, 5, 5);
    EXPECT_EQ(i55.Max(), 6.0);
    d.DefineDouble("D", 0.0, 0.0, 0.05, 0.1, "", 0.0);
    EXPECT_DOUBLE_EQ(d.Max(), 0.1);
    EXPECT_EQ(d.DisplayPrecision(), 1);
    EXPECT_EQ(d.Shape(), 1.0);
    neg.DefineDouble("N", 0.0, 0.0, 1.0, -0.1);
    EXPECT_EQ(neg.Max(), 1.0);
    EXPECT_EQ(neg.DisplayPrecision(), 1);
}

TEST(IParam, ADefinedKindStaysAndTextsAreReplaced)
{
    IParam p;
    p.DefineInt("I", 0, 0, 3);
    p.AddDisplayText(0, "zero");
    // Defining the same parameter again as another kind is the point here: the first kind holds,
    // while the texts of the first definition are cleared.
    p.DefineEnum("E", 1, 3);
    EXPECT_EQ(p.Type(), IParam::kTypeInt);
    EXPECT_EQ(p.DisplayTextCount(), 0);
}

TEST(IParam, PrecisionFollowsTheStep)
{
    // The precision is the number of decimals needed to write the step, whatever its sign: 0.5
    // needs one and 0.25 needs two. 1/3 has no last decimal, so its count stops at 6.
    const struct {
        double step;
        int precision;
    } cases[] = {{1, 0},    {2, 0},    {0.1, 1},  {0.5, 1},   {0.3, 1},  {0.01, 2},
                 {0.05, 2}, {0.25, 2}, {0.15, 2}, {0.001, 3}, {-0.1, 1}, {1.0 / 3.0, 6}};
    for (const auto& c : cases) {
        IParam p;
        p.DefineDouble("D", 0.0, -10.0, 10.0, c.step);
        EXPECT_EQ(p.DisplayPrecision(), c.precision) << "step " << c.step;
    }
}

TEST(IParam, DecadeShapeIsAPowerCurveOverTheDecades)
{
    IParam p;
    Decade(p);
    EXPECT_DOUBLE_EQ(p.Shape(), 3.0);
    // Halfway, 0.5^3 = 0.125 and 20 + 19980 * 0.125 = 2517.5; at a quarter the cube is 1/64.
    // Positions outside 0 to 1 are clamped to the range ends.
    const struct {
        double x, plain;
    } cases[] = {{0.0, 20.0},  {0.5, 2517.5},  {1.0, 20000.0},
                 {-0.2, 20.0}, {1.3, 20000.0}, {0.25, 20.0 + 19980.0 / 64}};
    for (const auto& c : cases)
        EXPECT_NEAR(p.ToPlain(c.x), c.plain, 1e-9) << "x " << c.x;
    EXPECT_NEAR(p.ToNormalized(2517.5), 0.5, 1e-12);
    EXPECT_EQ(p.ToNormalized(5.0), 0.0);

    IParam q;
    q.DefineDouble("Q", 1.0, 0.01, 10.0, 0.01);
    q.SetDecadeShape();
    EXPECT_NEAR(q.Shape(), 3.0, 1e-12);

    IParam hold;
    // A minimum of 0 has no logarithm, so the decade shape raises it to 0.1, and 1000 / 0.1 then
    // gives four decades.
    hold.DefineDouble("Hold", 10.0, 0.0, 1000.0, 0.1, "ms");
    hold.SetDecadeShape();
    EXPECT_DOUBLE_EQ(hold.Min(), 0.1);
    EXPECT_NEAR(hold.Shape(), 4.0, 1e-12);
}

TEST(IParam, SteppedKindsRoundHalfWayUp)
{
    IParam p;
    p.DefineEnum("E", 0, 3);
    // Three entries span 0 to 2, so the position is doubled and then rounded: 0.25 gives 0.5 and
    // goes up to 1, while 0.2499 gives 0.4998 and stays at 0.
    const struct {
        double x, plain;
    } cases[] = {{0.74, 1}, {0.75, 2}, {0.25, 1}, {0.2499, 0}, {0.6, 1}, {1.0, 2}, {-1.0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(p.ToPlain(c.x), c.plain) << "x " << c.x;
    p.SetFromNormalized(0.6);
    EXPECT_EQ(p.Value(), 1.0);
    // NaN is ignored, so the value set just before stays.
    p.SetFromNormalized(std::nan(""));
    EXPECT_EQ(p.Value(), 1.0);
}

TEST(IParam, CustomShapeFollowsTheVolumeFaderPoints)
{
    IParam p;
    VolumeFader(p);
    EXPECT_NEAR(p.ToNormalized(0.0), 243.0 / 366, 1e-12);
    EXPECT_NEAR(p.ToPlain(243.0 / 366), 0.0, 1e-9);
    EXPECT_EQ(p.ToPlain(0.0), -144.0);
    EXPECT_EQ(p.ToPlain(1.0), 12.0);
    EXPECT_EQ(p.ToPlain(-0.5), -144.0);
    // Values below the first point clamp to its position instead of extending the first segment.
    EXPECT_EQ(p.ToNormalized(-200.0), 0.0);
    // Position 0.5 lies one sixty-first of the way from -6 dB to 0 dB.
    EXPECT_NEAR(p.ToPlain(0.5), -6.0 + 6.0 / 61, 1e-9);
    EXPECT_NEAR(p.ToNormalized(-6.0 + 6.0 / 61), 0.5, 1e-12);
    // 3 dB lies midway between the points at 0 and 6 dB, so its position is the mean of theirs.
    EXPECT_NEAR(p.ToNormalized(3.0), (243.0 + 304.5) / 2 / 366, 1e-12);
    // The shape exponent is ignored while the custom shape is on.
    EXPECT_EQ(p.CustomShape().Low().value, -144.0);
    EXPECT_EQ(p.CustomShape().High().normalized, 1.0);
}

TEST(ICustomShape, DegenerateShapes)
{
    // With no points both directions answer 0; with a single point there is no segment to
    // interpolate, so each direction answers that point's own coordinate for whatever input.
    ICustomShape none;
    EXPECT_EQ(none.ToNormalized(3.0), 0.0);
    EXPECT_EQ(none.ToPlain(0.3), 0.0);
    ICustomShape one;
    // AddShapePoint returns the number of points the shape then holds.
    EXPECT_EQ(IParam::AddShapePoint(one, -10.0, 0.4), 1);
    EXPECT_EQ(one.ToNormalized(3.0), 0.4);
    EXPECT_EQ(one.ToPlain(0.9), -10.0);
    // Above the last point the value clamps to the span.
    EXPECT_EQ(IParam::AddShapePoint(one, 4.0, 1.0), 2);
    EXPECT_EQ(one.ToNormalized(50.0), 1.0);
    // NaN ends up at the lower end of the span, here position 0.4, and does not spread into the
    // result.
    EXPECT_NEAR(one.ToNormalized(std::nan("")), 0.4, 1e-12);
}

TEST(IParam, NumbersAreFormattedFromThePrecision)
{
    IParam two, zero;
    two.DefineDouble("D", 0.0, -10.0, 10.0, 0.01);
    zero.DefineDouble("Z", 0.0, -10.0, 10.0, 1.0);
    EXPECT_EQ(Text(two, 3.14159), "3.14");
    // With no decimals a half goes up, as in floor(v + 0.5): 2.5 gives 3 but -2.5 gives -2. Plain
    // "%.0f" would round 2.5 to the even 2.
    EXPECT_EQ(Text(zero, 2.5), "3");
    EXPECT_EQ(Text(zero, -2.5), "-2");
    EXPECT_EQ(Text(zero, -2.6), "-3");
}

TEST(IParam, TheDisplayedValueIsWhatTheNumberTextReads)
{
    IParam tenth, whole;
    tenth.DefineDouble("Ratio", 2.0, 0.1, 10.0, 0.1);
    whole.DefineDouble("Ref", 0.0, -36.0, 0.0, 1.0);
    const struct {
        const IParam* p;
        double plain;
        double shown;
    } cases[] = {
        {&tenth, 0.9999999992, 1.0}, // a host's 31-bit form of 1
        {&tenth, 0.96, 1.0},         {&tenth, 0.94, 0.9},    {&tenth, 1.04, 1.0},
        {&tenth, 0.95, 0.9}, // 0.95 lies just below its decimal text, so "%.1f" reads 0.9
        {&whole, -2.5, -2.0},        {&whole, -17.6, -18.0},
    };
    // The comparisons are exact on purpose: DisplayedValue must return the very double that
    // reading the shown text back gives, not one a rounding error away.
    for (const auto& c : cases) {
        EXPECT_EQ(c.p->DisplayedValue(c.plain), c.shown) << c.plain;
        // The same number the value text shows.
        char text[32];
        c.p->FormatValueText(c.plain, text, false);
        EXPECT_EQ(std::stod(text), c.shown) << text;
    }
    // Display texts are not numbers: the number under them is rounded all the same.
    IParam mix;
    mix.DefineDouble("Mix", 50.0, 0.0, 100.0, 1.0);
    mix.AddDisplayText(100, "Wet");
    EXPECT_EQ(mix.DisplayedValue(99.7), 100.0);
}

TEST(IParam, DisplayTextsMatchTheValueTruncatedTowardZero)
{
    IParam p;
    p.DefineEnum("Switch", 0, 2);
    p.AddDisplayText(0, "off");
    p.AddDisplayText(1, "on");
    // Truncation picks the text, so 1.9 still reads "on" and -0.5 reads "off". A value without a
    // text falls back to the number: -1.5 truncates to -1, finds nothing, and its half then rounds
    // up to "-1".
    const struct {
        double v;
        const char* text;
    } cases[] = {{1, "on"}, {1.9, "on"}, {-0.5, "off"}, {0.7, "off"}, {3, "3"}, {-1.5, "-1"}};
    for (const auto& c : cases)
        EXPECT_EQ(Text(p, c.v), c.text) << "v " << c.v;
    EXPECT_EQ(Text(p, 1, false), "1");
}

TEST(IParam, EmptyDisplayTextFallsBackToNumberAndLabel)
{
    IParam p;
    p.DefineInt("Stages", 1, 0, 5, "st");
    p.AddDisplayText(0, "none");
    p.AddDisplayText(1, "");
    // UnitLabel goes by the current value, unlike the formatter, which is handed one; hence the
    // SetValue calls. At 0 the text "none" replaces the number, so the unit is hidden too.
    p.SetValue(1.0);
    EXPECT_EQ(Text(p, 1), "1");
    EXPECT_STREQ(p.UnitLabel(), "st");
    p.SetValue(0.0);
    EXPECT_STREQ(p.UnitLabel(), "");
}

TEST(IParam, DisplayTextLookups)
{
    IParam p;
    p.DefineEnum("Mode", 0, 3);
    // The texts are added out of value order to tell the two lookups apart: DisplayTextAt counts
    // in the order of adding, DisplayTextFor searches by value.
    p.AddDisplayText(2, "Comp1");
    p.AddDisplayText(0, "Gate1");
    p.AddDisplayText(1, "on");
    // -7 belongs to no text, so finding it afterwards proves that a failed lookup leaves the
    // output alone.
    int v = -7;
    EXPECT_STREQ(p.DisplayTextAt(0, &v), "Comp1");
    EXPECT_EQ(v, 2);
    v = -7;
    EXPECT_STREQ(p.DisplayTextAt(3, &v), "");
    EXPECT_STREQ(p.DisplayTextAt(-1, &v), "");
    EXPECT_EQ(v, -7);
    EXPECT_STREQ(p.DisplayTextFor(0), "Gate1");
    EXPECT_STREQ(p.DisplayTextFor(5), "");
    // The match is on the whole text and on case: "On" does not find "on", nor "Comp" find
    // "Comp1".
    EXPECT_FALSE(p.ValueForDisplayText("On", &v));
    EXPECT_FALSE(p.ValueForDisplayText("Comp", &v));
    EXPECT_EQ(v, -7);
    EXPECT_TRUE(p.ValueForDisplayText("Gate1", &v));
    EXPECT_EQ(v, 0);
}

TEST(IParam, FormattingStaysInsideTheBuffer)
{
    IParam p;
    p.DefineDouble("D", 0.0, -1e9, 1e9, 0.000001);
    char small[6];
    std::memset(small, 'x', sizeof small);
    // The size passed is 4 although the array has 6, so three digits and the terminator fit, and
    // the last byte must keep its 'x'.
    p.FormatValueText(123456.789, small, 4, false);
    EXPECT_STREQ(small, "123");
    EXPECT_EQ(small[5], 'x');
}

TEST(IParam, LongTextsAreCutTo31Characters)
{
    IParam p;
    const std::string longName(40, 'n');
    p.DefineEnum(longName.c_str(), 0, 2, "label");
    p.AddDisplayText(0, longName.c_str());
    EXPECT_EQ(std::string(p.ParamName()), std::string(31, 'n'));
    EXPECT_EQ(std::string(p.DisplayTextAt(0)), std::string(31, 'n'));
}

TEST(IParam, SetClampedRefusesNaNAndDoesNotSnap)
{
    IParam p;
    p.DefineEnum("E", 1, 3);
    // 1.4 is kept as it is even for an enum; only the range is enforced. Clamping still counts as
    // success, so 9 answers true and stores 2, and just NaN is refused, with the old value kept.
    EXPECT_TRUE(p.SetClamped(1.4));
    EXPECT_EQ(p.Value(), 1.4);
    EXPECT_TRUE(p.SetClamped(9.0));
    EXPECT_EQ(p.Value(), 2.0);
    EXPECT_TRUE(p.SetClamped(-9.0));
    EXPECT_EQ(p.Value(), 0.0);
    EXPECT_FALSE(p.SetClamped(std::nan("")));
    EXPECT_EQ(p.Value(), 0.0);
}
