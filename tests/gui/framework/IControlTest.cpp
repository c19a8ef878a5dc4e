// The value half of the control base.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gui/framework/FrameForValue.h"
#include "tests/core/RecordingPlugin.h"
#include "tests/gui/framework/TestControl.h"

namespace {

// Checks how a control keeps its value in step with a parameter, its dirty state and its text
// displays. Values arrive by two routes: ApplyUserValue clamps and pushes them into the parameter,
// which shows up in mEvents, while ApplyParamValue comes from the plug-in side and sends nothing
// back. Two parameters, a range of 0 to 10 and a choice of three, give the numbers the tests
// convert to and from the control's 0 to 1 scale; index -1 leaves a control unbound.
class Plug : public RecordingPlugin {
public:
    Plug() : RecordingPlugin(2)
    {
        GetParam(0)->DefineDouble("Gain", 2.0, 0.0, 10.0, 0.1, "dB");
        GetParam(1)->DefineEnum("Mode", 1, 3);
    }
};

} // namespace

TEST(IControl, DefaultComesFromTheBoundParameter)
{
    Plug plug;
    TestControl bound(&plug, 0), unbound(&plug, -1);
    // Defaults are normalized: 2.0 in a range of 0 to 10 is 0.2. The unbound control reports -1.0,
    // outside the value range, as its mark for having none yet.
    EXPECT_DOUBLE_EQ(bound.DefaultValue(), 0.2);
    EXPECT_EQ(unbound.DefaultValue(), -1.0);
    // An unbound control's first value from the plug-in side becomes its default too.
    unbound.ApplyParamValue(0.7);
    EXPECT_EQ(unbound.DefaultValue(), 0.7);
    EXPECT_EQ(unbound.GetValue(), 0.7);
}

TEST(IControl, PushedValuesAreClampedBeforeThePlugInSeesThem)
{
    Plug plug;
    TestControl control(&plug, 0);
    control.ApplyUserValue(1.3);
    EXPECT_EQ(control.GetValue(), 1.0);
    EXPECT_EQ(plug.GetParam(0)->Value(), 10.0);
    control.ApplyUserValue(-0.2);
    EXPECT_EQ(plug.GetParam(0)->Value(), 0.0);
    control.SetClamp(0.25, 0.75);
    control.ApplyUserValue(0.9);
    // The control's own clamp acts before the conversion: 0.9 is cut to 0.75, which is 7.5 of 10.
    EXPECT_EQ(plug.GetParam(0)->Value(), 7.5);
    EXPECT_EQ(plug.mEvents.back(), "changed 0");
}

TEST(IControl, UserValuesThatChangeNothingAreNotPushed)
{
    Plug plug;
    TestControl control(&plug, 0);
    control.ApplyUserValue(0.5);
    plug.mEvents.clear();
    control.ApplyUserValue(0.5);
    // NaN compares unequal to everything, so a plain test for a changed value would let it through
    // to the parameter.
    control.ApplyUserValue(std::nan(""));
    EXPECT_TRUE(plug.mEvents.empty());
    EXPECT_EQ(control.GetValue(), 0.5);
}

TEST(IControl, ParamValuesMarkDirtyOnlyOnAChangeAndAreDrawnOnceMore)
{
    Plug plug;
    TestControl control(&plug, 0);
    // One clear is enough for a new control, whereas the changed value further down needs two.
    control.ClearDirty();
    EXPECT_FALSE(control.NeedsRedraw());
    control.ApplyParamValue(control.GetValue());
    EXPECT_FALSE(control.NeedsRedraw());
    EXPECT_FALSE(control.WantsRedraw());
    control.ApplyParamValue(0.4);
    EXPECT_TRUE(control.NeedsRedraw());
    control.ClearDirty(); // the pass that drew it
    EXPECT_TRUE(control.NeedsRedraw());
    control.ClearDirty(); // the one extra pass
    EXPECT_FALSE(control.NeedsRedraw());
    EXPECT_TRUE(plug.mEvents.empty());
    control.ApplyParamValue(std::nan(""));
    EXPECT_EQ(control.GetValue(), 0.4);
}

TEST(IControl, HiddenAndGreyedFlags)
{
    Plug plug;
    TestControl control(&plug, 0, IRECT(10, 10, 20, 20));
    control.GreyOut(true);
    EXPECT_TRUE(control.IsGreyed());
    EXPECT_EQ(control.GetBlend().mWeight, 0.25f);
    control.GreyOut(false);
    EXPECT_EQ(control.GetBlend().mWeight, 1.0f);
    control.Hide(true);
    // Two clears use up whatever redraws are still pending, so the dirty state seen below can only
    // come from showing the control again.
    control.ClearDirty();
    control.ClearDirty();
    control.Hide(false);
    EXPECT_FALSE(control.IsHidden());
    EXPECT_TRUE(control.NeedsRedraw());
    // The right and bottom edges are exclusive: 19 is still inside 10 to 20, and 20 is not.
    EXPECT_TRUE(control.HitTest(10, 19));
    EXPECT_FALSE(control.HitTest(20, 15));
}

TEST(IControl, SyncValueWithParamSendsNothing)
{
    Plug plug;
    TestControl control(&plug, 1);
    // The last of three choices, 2 of 0 to 2, is 1.0 on the control's scale.
    plug.GetParam(1)->SetValue(2.0);
    control.ClearDirty();
    control.SyncValueWithParam();
    EXPECT_EQ(control.GetValue(), 1.0);
    EXPECT_FALSE(control.NeedsRedraw());
    EXPECT_TRUE(control.WantsRedraw());
    EXPECT_TRUE(plug.mEvents.empty());
}

namespace {

// A text control stand-in that counts how often its text really changed.
class TextDisplay : public TestControl {
public:
    explicit TextDisplay(PluginBase* plug) : TestControl(plug, -1) {}
    bool SetText(const char* text) override
    {
        // Compares contents, not pointers, and returns false for equal text so that the caller can
        // leave the display undrawn. The text must not be null, as std::string reads it.
        if (mText == text)
            return false;
        mText = text;
        ++mChanges;
        return true;
    }
    std::string mText;
    int mChanges = 0;
};

} // namespace

TEST(IControl, ARequestToDrawDuringADrawIsNotLost)
{
    Plug plug;
    TestControl control(&plug, 0);
    control.BeginDraw();
    // Another thread asks for a redraw between the draw reading the control and the pass clearing it.
    control.MarkDirty(false);
    control.ClearDirty();
    EXPECT_TRUE(control.NeedsRedraw());
    // With no request between this draw and its clear, the control ends up clean.
    control.BeginDraw();
    control.ClearDirty();
    EXPECT_FALSE(control.NeedsRedraw());
}

TEST(IControl, TheFirstValueOfAnUnboundControlIsDrawn)
{
    Plug plug;
    TestControl control(&plug, -1);
    control.ClearDirty();
    control.ApplyParamValue(0.3);
    EXPECT_TRUE(control.NeedsRedraw());
    EXPECT_EQ(control.DefaultValue(), 0.3);
}

TEST(IControl, DoubleClickRestoresTheDefaultAndPushesIt)
{
    Plug plug;
    TestControl bound(&plug, 0);
    bound.ApplyUserValue(0.9);
    plug.mEvents.clear();
    IMouseMod mod(true);
    bound.OnMouseDoubleClick(0, 0, &mod);
    EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 2.0);
    EXPECT_EQ(plug.mEvents.back(), "changed 0");
    // An unbound control whose value never came from the plug-in side has no default.
    TestControl unbound(&plug, -1);
    plug.mEvents.clear();
    unbound.OnMouseDoubleClick(0, 0, &mod);
    // The -1.0 that stands for a missing default must not be taken as a value to restore.
    EXPECT_EQ(unbound.GetValue(), 0.0);
    EXPECT_TRUE(plug.mEvents.empty());
}

TEST(IControl, PushesRefreshTheValueAndNameDisplaysOnlyWhenTheirTextChanges)
{
    Plug plug;
    TestControl control(&plug, 0);
    TextDisplay value(&plug), name(&plug);
    control.SetValueDisplay(&value);
    control.SetNameDisplay(&name);
    control.ApplyUserValue(0.5);
    EXPECT_EQ(value.mText, "5.0 dB");
    EXPECT_EQ(name.mText, "Gain");
    value.ClearDirty();
    // Pushes the same value once more; the display gets an equal text and therefore stays clean.
    control.MarkDirty(true);
    EXPECT_EQ(value.mChanges, 1);
    EXPECT_FALSE(value.NeedsRedraw());
    control.ApplyParamValue(0.7); // from the plug-in side: no push, no display change
    EXPECT_EQ(value.mText, "5.0 dB");
}

TEST(IControl, TooltipsKeepTheirFirst79Characters)
{
    Plug plug;
    TestControl control(&plug, 0);
    control.SetTooltip(std::string(100, 'x').c_str());
    EXPECT_EQ(std::string(control.GetTooltip()), std::string(79, 'x'));
    control.SetTooltip("short");
    EXPECT_STREQ(control.GetTooltip(), "short");
}

TEST(IControl, LayoutGivesTheUnscaledRectanglesUntilTheFirstRescale)
{
    Plug plug;
    TestControl control(&plug, 0, IRECT(10, 20, 40, 60));
    EXPECT_EQ(control.GetRECT(), IRECT(10, 20, 40, 60));
    EXPECT_EQ(control.GetTargetRECT(), IRECT(10, 20, 40, 60));
    EXPECT_TRUE(control.TakesPartInRescale());
    EXPECT_EQ(control.ScaleX(), 1.0);
}

TEST(FrameForValue, LimitsTheValueFirst)
{
    struct Case {
        double value;
        int frames;
        int frame;
    };
    // The expected frames count from 1 and match 1 + value * (frames - 1), with halves rounded up:
    // 0.5 of 6 frames gives 2.5, rounded to 3, so frame 4. NaN gives the first frame, and so does
    // a frame count of one, zero or less.
    const Case cases[] = {{0.5, 31, 16},         {1.0, 31, 31}, {1.7, 31, 31}, {-0.3, 31, 1},
                          {std::nan(""), 31, 1}, {0.4, 2, 1},   {0.5, 2, 2},   {0.5, 6, 4},
                          {4.0 / 12.0, 13, 5},   {0.7, 1, 1},   {0.7, 0, 1},   {0.7, -3, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(FrameForValue(c.value, c.frames), c.frame) << c.value << " of " << c.frames;
}
