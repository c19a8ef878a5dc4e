// The value half of the control base.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/core/RecordingPlugin.h"
#include "tests/gui/framework/TestControl.h"

namespace {

class Plug : public RecordingPlugin {
public:
    Plug() : RecordingPlugin(2)
    {
        GetParam(0)->DefineDouble("Gain", 2.0, 0.0, 10.0, 0.1);
        GetParam(1)->DefineEnum("Mode", 1, 3);
    }
};

} // namespace

TEST(IControl, DefaultComesFromTheBoundParameter)
{
    Plug plug;
    TestControl bound(&plug, 0), unbound(&plug, -1);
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
    control.ApplyUserValue(std::nan(""));
    EXPECT_TRUE(plug.mEvents.empty());
    EXPECT_EQ(control.GetValue(), 0.5);
}

TEST(IControl, ParamValuesMarkDirtyOnlyOnAChangeAndAreDrawnOnceMore)
{
    Plug plug;
    TestControl control(&plug, 0);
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
    control.ClearDirty();
    control.ClearDirty();
    control.Hide(false);
    EXPECT_FALSE(control.IsHidden());
    EXPECT_TRUE(control.NeedsRedraw());
    EXPECT_TRUE(control.HitTest(10, 19));
    EXPECT_FALSE(control.HitTest(20, 15));
}

TEST(IControl, SyncValueWithParamSendsNothing)
{
    Plug plug;
    TestControl control(&plug, 1);
    plug.GetParam(1)->SetValue(2.0);
    control.ClearDirty();
    control.SyncValueWithParam();
    EXPECT_EQ(control.GetValue(), 1.0);
    EXPECT_FALSE(control.NeedsRedraw());
    EXPECT_TRUE(control.WantsRedraw());
    EXPECT_TRUE(plug.mEvents.empty());
}
