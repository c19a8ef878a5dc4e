// Image controls, switches, command buttons and the colour-text parser, driven through the GUI
// object's dispatch and drawn into its back buffer.
#include <gtest/gtest.h>

#include "gui/controls/IBitmapControlExt.h"
#include "tests/gui/controls/WidgetFixture.h"

using namespace widgets;

namespace {

// Empty subclass that gives these tests their own suite name on top of the shared widget fixture.
// The tests add controls to the fixture's GUI, send mouse events through it, then check the
// control's value, the events the plug-in recorded and the frame drawn.
class BitmapControls : public Widgets {};

TEST_F(BitmapControls, SwitchStepsThroughItsFramesAndWraps)
{
    // Values expected after each successive click, starting from 0. N frames give a step of
    // 1/(N-1), so four frames go 1/3, 2/3, 1, and the click after 1 returns to 0.
    struct Case {
        int image, frames;
        std::vector<double> values;
    };
    const Case cases[] = {
        {kSwitch4, 4, {1.0 / 3, 2.0 / 3, 1.0, 0.0, 1.0 / 3}},
        {kSwitch3, 3, {0.5, 1.0, 0.0}},
        {kSwitch2, 2, {1.0, 0.0, 1.0}},
    };
    for (const Case& c : cases) {
        IBitmapRef image = Image(c.image, c.frames);
        auto* sw = Add(new ISwitchControl_Ext(&plug, 10, 10, kSwitch, &image));
        sw->ApplyParamValue(0.0);
        for (double expected : c.values) {
            gui->OnMouseDown(15, 12, &kLeft);
            gui->OnMouseUp(15, 12, &kLeft);
            EXPECT_NEAR(sw->GetValue(), expected, 1e-12) << c.frames << " frames";
            DrawAll();
            EXPECT_EQ(FrameAtCentre(sw, c.frames), FrameForValue(expected, c.frames));
        }
        // Every switch is placed at (10, 10), so the finished one is hidden before the next takes
        // the same spot.
        sw->Hide(true);
    }
}

TEST_F(BitmapControls, SwitchTakesAHostValueThenWrapsOnTheNextClick)
{
    IBitmapRef image = Image(kSwitch2, 2);
    auto* sw = Add(new ISwitchControl_Ext(&plug, 10, 10, kSwitch, &image));
    // A host value need not match a step. With two frames 0.4 still shows frame 1, and the next
    // click adds a full step of 1 to it, passing the top.
    sw->ApplyParamValue(0.4);
    DrawAll();
    EXPECT_EQ(FrameAtCentre(sw, 2), 1);
    // Drops whatever was recorded so far, so that the first and last events below belong to the
    // click.
    ClearEvents();
    gui->OnMouseDown(15, 12, &kLeft);
    gui->OnMouseUp(15, 12, &kLeft);
    EXPECT_EQ(sw->GetValue(), 0.0) << "1.4 wraps to 0";
    EXPECT_EQ(plug.mEvents.front(), "begin 2");
    EXPECT_EQ(plug.mEvents.back(), "end 2");
    // A double-click counts as one more click.
    gui->OnMouseDoubleClick(15, 12, &kLeft);
    gui->OnMouseUp(15, 12, &kLeft);
    EXPECT_EQ(sw->GetValue(), 1.0);
}

TEST_F(BitmapControls, FilmStripFrameFollowsTheValueLimitedToTheStrip)
{
    IBitmapRef image = Image(kBar31, 31);
    auto* bar = Add(new IBitmapControlExt(&plug, 100, 10, &image));
    // There are 30 steps between 31 frames, so 0.5 lands 15 steps after frame 1, on frame 16.
    // Values outside 0 to 1 stay on the last or first frame.
    const std::pair<double, int> cases[] = {{0.5, 16}, {1.0, 31}, {0.0, 1}, {1.7, 31}, {-0.3, 1}};
    for (const auto& [value, frame] : cases) {
        bar->ApplyParamValue(value);
        DrawAll();
        EXPECT_EQ(FrameAtCentre(bar, 31), frame) << value;
    }
}

TEST_F(BitmapControls, CommandButtonSendsOncePerClickAndLeavesItsValue)
{
    IBitmapRef image = Image(kButton, 2);
    auto* button = Add(new IClickControl1(&plug, 10, 10, 300, &image));
    auto* area = Add(new IInvisibleClickControl(&plug, IRECT(100, 10, 140, 30), 266));
    auto* silent = Add(new IClickControl1(&plug, 200, 10, -1, &image));
    // A value other than 0 would reveal a click that resets or toggles the button, and it also
    // selects frame 2 for the drawing check.
    button->ApplyParamValue(1.0);
    ClearEvents();
    gui->OnMouseDown(15, 15, &kLeft);
    gui->OnMouseUp(15, 15, &kLeft);
    gui->OnMouseDoubleClick(15, 15, &kLeft);
    gui->OnMouseUp(15, 15, &kLeft);
    gui->OnMouseWheel(15, 15, &kLeft, 1);
    gui->OnMouseDown(110, 15, &kRight);
    gui->OnMouseUp(110, 15, &kRight);
    gui->OnMouseDown(205, 15, &kLeft);
    gui->OnMouseUp(205, 15, &kLeft);
    // The press and the double-click on the button each send 300, and the right press on the area
    // sends 266. The wheel and the button with command -1 add nothing, and no begin or end events
    // surround a command.
    EXPECT_EQ(plug.mEvents, (Events{"changed 300", "changed 300", "changed 266"}));
    EXPECT_EQ(button->GetValue(), 1.0);
    EXPECT_EQ(area->GetValue(), 0.0);
    EXPECT_EQ(silent->GetValue(), 0.0);
    DrawAll();
    EXPECT_EQ(FrameAtCentre(button, 2), 2);
    EXPECT_EQ(At(120, 20), RasterColor(255, 0, 0, 0)) << "the invisible area draws nothing";
}

TEST_F(BitmapControls, BackgroundIgnoresEveryClick)
{
    IBitmapRef image = Image(kButton, 2);
    auto* background = Add(new IBackgroundControl(&plug, &image));
    background->ApplyParamValue(0.25); // the first value an unbound control gets is its default
    // Moves the value away from the default of 0.25, so a double-click that restored the default
    // would be noticed.
    background->ApplyParamValue(1.0);
    ClearEvents();
    gui->OnMouseDown(5, 5, &kRight);
    gui->OnMouseDoubleClick(5, 5, &kLeft);
    gui->OnMouseUp(5, 5, &kLeft);
    EXPECT_TRUE(plug.mEvents.empty());
    EXPECT_EQ(background->GetValue(), 1.0);
    // The right press above must open neither a text prompt nor a menu.
    EXPECT_EQ(gui->mEntryControl, nullptr);
    EXPECT_EQ(gui->mMenus, 0);
}

TEST(ParseHexColor, ReadsRedGreenBlueAfterTheFirstCharacter)
{
    struct Case {
        const char* text;
        int alpha;
        IColor expected;
    };
    // 1A, 2B and 3C are 26, 43 and 60. Short text fills from the low end, so "12" becomes blue 18,
    // and reading stops at the first character that is not a hex digit. Alpha keeps its low eight
    // bits: 300 - 256 = 44.
    const Case cases[] = {
        {"#FFFFFF", 128, {128, 255, 255, 255}},
        {"#1A2B3C", 255, {255, 26, 43, 60}},
        {"#1a2b3c", 255, {255, 26, 43, 60}},
        {"#12", 255, {255, 0, 0, 18}},
        {"#12zz", 255, {255, 0, 0, 18}},
        {"#", 10, {10, 0, 0, 0}},
        {"", 10, {10, 0, 0, 0}},
        {nullptr, 10, {10, 0, 0, 0}},
        {"#FFFFFFFFFF", 300, {44, 255, 255, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHexColor(c.text, c.alpha), c.expected) << (c.text ? c.text : "null");
}

} // namespace
