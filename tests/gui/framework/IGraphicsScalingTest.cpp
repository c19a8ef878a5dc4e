// GUI size, control rescaling and the per-tick plug-in hook.
#include <gtest/gtest.h>

#include <vector>

#include "gui/framework/IGraphics.h"
#include "gui/framework/IPanelControl.h"
#include "tests/core/RecordingPlugin.h"
#include "tests/gui/framework/TestControl.h"

namespace {

// A plug-in whose editor-idle hook applies a pending GUI scale the way the editor's does: at most
// one resize per tick, to the last scale asked for.
class ScalingPlug : public RecordingPlugin {
public:
    ScalingPlug() : RecordingPlugin(1) {}
    // The thread must stop while this class's members still exist; by the time the base destructor
    // runs, mResizes is already gone.
    ~ScalingPlug() override { StopGraphicsThread(); }
    // Only records the request. A second call before the next EditorIdle overwrites the first, so
    // intermediate scales are dropped.
    void AskForScale(double scale)
    {
        mScale = scale;
        mPending = true;
    }
    void EditorIdle() override
    {
        if (!mPending)
            return;
        // Cleared before the resize, so a scale asked for while ResizeGUI runs stays pending for
        // the next tick.
        mPending = false;
        // The size always derives from the 836 by 740 design size, so successive scales do not
        // compound. The casts truncate; true keeps the controls.
        GetGUI()->ResizeGUI(static_cast<int>(836 * mScale), static_cast<int>(740 * mScale), true);
    }
    // Reached from within ResizeGUI. It logs the request, then passes the absolute scale on to the
    // controls, which is how a resize also moves them.
    bool RequestEditorResize(int width, int height, int mode) override
    {
        mResizes.push_back({width, height, mode});
        GetGUI()->RescaleControls(836, 740, mScale, mScale);
        return true;
    }
    struct Resize {
        int w, h, mode;
    };
    std::vector<Resize> mResizes;
    double mScale = 1.0;
    bool mPending = false;
};

// Asks for a rescale from inside its own rescale.
class NestingControl : public TestControl {
public:
    using TestControl::TestControl;
    void Rescale(double sx, double sy) override
    {
        TestControl::Rescale(sx, sy);
        ++mRescales;
        // The factor differs from the outer one, so a nested call that took effect would show in
        // the rectangles; it would also re-enter this method without end.
        GetGUI()->RescaleControls(836, 740, 3.0, 3.0);
    }
    int mRescales = 0;
};

} // namespace

TEST(IGraphicsScaling, RescaleGivesEveryTakingControlItsScaledRectangle)
{
    ScalingPlug plug;
    IGraphics* gui = new IGraphics(&plug, 836, 740, 60);
    plug.ConnectGraphics(gui);
    const IColor black(255, 0, 0, 0);
    TestControl* knob = new TestControl(&plug, 0, IRECT(10, 20, 40, 60));
    gui->AddControl(knob);
    gui->AddBackgroundPanel(&black);
    ASSERT_EQ(gui->GetControl(1), knob);
    // Clears the mark so that the NeedsRedraw check below can only be satisfied by the rescale.
    knob->ClearDirty();
    gui->RescaleControls(836, 740, 1.5, 1.5);
    EXPECT_EQ(knob->GetRECT(), IRECT(15, 30, 60, 90));
    EXPECT_EQ(knob->GetTargetRECT(), IRECT(15, 30, 60, 90));
    EXPECT_EQ(knob->ScaleX(), 1.5);
    EXPECT_TRUE(knob->NeedsRedraw());
    // Scales the original rectangle, not the 1.5 result. Position and size are truncated
    // separately: left 7.5 becomes 7, width 22.5 becomes 22, so the right edge is 29 rather than
    // 30.
    gui->RescaleControls(836, 740, 0.75, 0.75);
    EXPECT_EQ(knob->GetRECT(), IRECT(7, 15, 29, 45));
    // The panel takes no part: it keeps the window's rectangle.
    EXPECT_EQ(gui->GetControl(0)->GetRECT(), IRECT(0, 0, 836, 740));
}

TEST(IGraphicsScaling, ARescaleFromInsideARescaleDoesNothing)
{
    ScalingPlug plug;
    IGraphics* gui = new IGraphics(&plug, 836, 740, 60);
    plug.ConnectGraphics(gui);
    NestingControl* nesting = new NestingControl(&plug, 0, IRECT(10, 20, 40, 60));
    TestControl* after = new TestControl(&plug, 0, IRECT(10, 20, 40, 60));
    gui->AddControl(nesting);
    gui->AddControl(after);
    gui->RescaleControls(836, 740, 2.0, 2.0);
    EXPECT_EQ(nesting->mRescales, 1);
    EXPECT_EQ(after->GetRECT(), IRECT(20, 40, 80, 120));
    EXPECT_EQ(nesting->GetRECT(), IRECT(20, 40, 80, 120));
}

TEST(IGraphicsScaling, TwoScaleChangesBetweenTicksResizeOnceToTheLast)
{
    ScalingPlug plug;
    IGraphics* gui = new IGraphics(&plug, 836, 740, 60);
    plug.ConnectGraphics(gui);
    TestControl* knob = new TestControl(&plug, 0, IRECT(10, 20, 40, 60));
    gui->AddControl(knob);
    plug.AskForScale(1.25);
    plug.AskForScale(1.5);
    gui->CallPluginGUITick();
    // The first tick cleared mPending, so this one must add no second resize.
    gui->CallPluginGUITick();
    ASSERT_EQ(plug.mResizes.size(), 1u);
    EXPECT_EQ(plug.mResizes[0].w, 1254);
    EXPECT_EQ(plug.mResizes[0].h, 1110);
    EXPECT_EQ(gui->Width(), 1254);
    EXPECT_EQ(knob->GetRECT(), IRECT(15, 30, 60, 90));
    EXPECT_EQ(gui->GetControl(0), knob) << "the controls are kept";
}

TEST(IGraphicsScaling, ResizeWithoutKeepingControlsDeletesThemAndForgetsTheMouse)
{
    ScalingPlug plug;
    IGraphics* gui = new IGraphics(&plug, 836, 740, 60);
    plug.ConnectGraphics(gui);
    int deletions = 0;
    gui->AddControl(new TestControl(&plug, 0, IRECT(0, 0, 100, 100), &deletions));
    gui->SetMouseOverHandling(true);
    const IMouseMod left(true);
    gui->OnMouseHover(5, 5, &left);
    gui->OnMouseDown(5, 5, &left);
    // Establishes a hovered control first; otherwise the -1 checks after the resize would prove
    // nothing.
    EXPECT_EQ(gui->MouseOverIndex(), 0);
    gui->ResizeGUI(418, 370, false);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(gui->NControls(), 0);
    // An index kept past the deletion would refer to a control that no longer exists when the next
    // mouse event arrives.
    EXPECT_EQ(gui->MouseOverIndex(), -1);
    EXPECT_EQ(gui->MouseCapture(), -1);
    ASSERT_NE(gui->GetBackBuffer(), nullptr);
    EXPECT_EQ(plug.mResizes.back().mode, 0);
    // Mouse calls on the empty list find nothing.
    gui->OnMouseUp(5, 5, &left);
    gui->OnMouseHover(5, 5, &left);
}
