// The knob: relative drags with gearing, clicks, prompts, wheel gestures, value box and rescaling.
#include <gtest/gtest.h>

#include "gui/controls/IKnobMultiControlText_New.h"
#include "tests/gui/controls/WidgetFixture.h"

using namespace widgets;

namespace {

// Puts a knob through mouse gestures, then checks its value, the plug-in's event log, the
// text-entry prompt and the pixels drawn. The tests build the knob with AddKnob or by hand on the
// fixture's black panel, and most gestures go through the GUI object so that its mouse flags and
// gesture events take part. ApplyParamValue sets the starting value; where the log is compared,
// ClearEvents comes after that setup, so that just the gesture is judged.
class Knob : public Widgets {
protected:
    IKnobMultiControlText_New* AddKnob(int x = 100, int y = 200, IColor box = IColor(255, 36, 36, 36))
    {
        image = Image(kKnob40, 101);
        IText style(12);
        // The last argument is the gearing. A drag over the full range takes eight knob heights, 8
        // * 40 = 320 pixels at scale 1.
        return Add(new IKnobMultiControlText_New(&plug, x, y, kGain, &image, &style, &box, false, 0, 8.0));
    }
    IBitmapRef image;
};

TEST_F(Knob, DragUpAddsTravelOverHeightOverGearing)
{
    IKnobMultiControlText_New* knob = AddKnob();
    struct Case {
        IMouseMod mod;
        double change;
    };
    // The plain change is 32 / 40 / 8 = 0.1; shift makes the drag ten times finer and control
    // twice as coarse.
    const Case cases[] = {{kLeft, 0.1}, {kShift, 0.01}, {kControl, 0.2}};
    for (const Case& c : cases) {
        knob->ApplyParamValue(0.5);
        gui->OnMouseDown(120, 220, &c.mod);
        gui->OnMouseDrag(120, 188, &c.mod); // 32 pixels up on a 40 pixel knob
        gui->OnMouseUp(120, 188, &c.mod);
        EXPECT_NEAR(knob->GetValue(), 0.5 + c.change, 1e-12);
        // The same 32 pixels downwards must undo the first drag, whichever modifier is held.
        gui->OnMouseDown(120, 220, &c.mod);
        gui->OnMouseDrag(120, 252, &c.mod);
        gui->OnMouseDrag(150, 252, &c.mod); // sideways: nothing
        gui->OnMouseUp(150, 252, &c.mod);
        EXPECT_NEAR(knob->GetValue(), 0.5, 1e-12);
    }
}

TEST_F(Knob, PlainClickPushesTheUnchangedValueOncePromptsSendNothing)
{
    IKnobMultiControlText_New* knob = AddKnob();
    knob->ApplyParamValue(0.25);
    // Brings the parameter in step with the control: 0.25 of the range 0 to 10 is the 2.500
    // expected in the log.
    plug.GetParam(kGain)->SetFromNormalized(0.25);
    ClearEvents();
    gui->OnMouseDown(120, 210, &kLeft);
    gui->OnMouseUp(120, 210, &kLeft);
    EXPECT_EQ(plug.mEvents, (Events{"begin 0", "send 0 0.250 value 2.500", "changed 0", "end 0"}));
    for (const IMouseMod& mod : {kOption, kRight}) {
        ClearEvents();
        // Cleared in each round, so that the second modifier cannot pass on the entry left by the
        // first.
        gui->mEntryControl = nullptr;
        gui->OnMouseDown(120, 210, &mod);
        gui->OnMouseUp(120, 210, &mod);
        EXPECT_EQ(plug.mEvents, (Events{"begin 0", "end 0"}));
        EXPECT_EQ(gui->mEntryControl, knob);
        EXPECT_EQ(gui->mEntryArea, IRECT(100, 227, 140, 246)) << "the prompt rectangle";
    }
}

TEST_F(Knob, WheelStepsWithTheMouseDownFlagOnlyDuringThePush)
{
    IKnobMultiControlText_New* knob = AddKnob();
    struct Case {
        IMouseMod mod;
        int delta;
        double change;
    };
    // A notch is worth 0.01, or 0.001 with shift and 0.05 with control, so two notches down with
    // control give -0.1.
    const Case cases[] = {{kLeft, 1, 0.01}, {kShift, 1, 0.001}, {kControl, -2, -0.1}};
    for (const Case& c : cases) {
        knob->ApplyParamValue(0.5);
        ClearEvents();
        gui->OnMouseWheel(120, 220, &c.mod, c.delta);
        EXPECT_NEAR(knob->GetValue(), 0.5 + c.change, 1e-12);
        // One entry means one push, and true means that the mouse-down flag and the left button
        // were both set during it although no button was pressed.
        EXPECT_EQ(plug.mFlagsSeen, std::vector<bool>{true});
        EXPECT_FALSE(gui->mMouseIsDown.load());
    }
    // A notch from here would reach 1.005, so the value has to stop at exactly 1.
    knob->ApplyParamValue(0.995);
    gui->OnMouseWheel(120, 220, &kLeft, 1);
    EXPECT_EQ(knob->GetValue(), 1.0);
}

TEST_F(Knob, DoubleClickResetsAboveTheBoxAndPromptsInIt)
{
    IKnobMultiControlText_New* knob = AddKnob();
    knob->ApplyParamValue(0.8);
    // The value box starts at y = 227, so 205 is above it and the double click restores the gain's
    // default of 0.
    gui->OnMouseDoubleClick(120, 205, &kLeft);
    gui->OnMouseUp(120, 205, &kLeft);
    EXPECT_EQ(knob->GetValue(), 0.0);
    EXPECT_EQ(gui->mEntryControl, nullptr);
    gui->OnMouseDoubleClick(120, 235, &kLeft);
    gui->OnMouseUp(120, 235, &kLeft);
    EXPECT_EQ(gui->mEntryControl, knob);
}

TEST_F(Knob, RectanglesAndTextSizeFollowTheGuiScale)
{
    IKnobMultiControlText_New* knob = AddKnob();
    EXPECT_EQ(knob->ValueBox(), IRECT(100, 227, 140, 240));
    EXPECT_EQ(knob->PromptRect(), IRECT(100, 227, 140, 246));
    EXPECT_EQ(knob->ImageRect(), IRECT(100, 200, 140, 240));
    Scale(1.5);
    // Edges are scaled one by one and lose their fraction: 227 * 1.5 = 340.5 gives 340 and 240 *
    // 1.5 gives 360. Scaling the height of 13 instead would give 19 and a bottom of 359.
    EXPECT_EQ(knob->ValueBox(), IRECT(150, 340, 210, 360));
    EXPECT_EQ(knob->PromptRect(), IRECT(150, 340, 210, 369));
    EXPECT_EQ(knob->GetText().mSize, 18);
}

TEST_F(Knob, DrawsTheFrameOfItsValueAndTheBoxOnlyWhileHovered)
{
    IKnobMultiControlText_New* knob = AddKnob();
    gui->SetMouseOverHandling(true);
    // With 101 frames the frame is 1 + value * 100, so 0.5 shows frame 51.
    const std::pair<double, int> frames[] = {{0.5, 51}, {0.0, 1}, {1.0, 101}};
    for (const auto& [value, frame] : frames) {
        knob->ApplyParamValue(value);
        DrawAll();
        EXPECT_EQ(FrameAt(120, 210), frame);
        EXPECT_EQ(FrameAt(103, 230), frame) << "no box while the mouse is elsewhere";
    }
    gui->OnMouseHover(120, 210, &kLeft);
    EXPECT_TRUE(knob->Hovering());
    DrawAll();
    EXPECT_EQ(At(103, 230), IColor(255, 36, 36, 36).ToPixel()) << "the box covers the knob's bottom";
    gui->OnMouseHover(500, 500, &kLeft);
    EXPECT_FALSE(knob->Hovering());
}

TEST_F(Knob, AKnobOfNoHeightDoesNotMove)
{
    IText style(12);
    IColor box(255, 0, 0, 0);
    IBitmapRef missing = gui->LoadBitmap(99, "missing.png", 101);
    auto* knob =
        Add(new IKnobMultiControlText_New(&plug, 10, 10, kGain, &missing, &style, &box, false, 0, 8.0));
    knob->ApplyParamValue(0.5);
    // Sent straight to the control, with 30 pixels of upward travel. Travel counts relative to the
    // knob's height, which is zero here, so the value must stay finite and unchanged.
    knob->OnMouseDrag(10, 10, 0, -30, const_cast<IMouseMod*>(&kLeft));
    EXPECT_EQ(knob->GetValue(), 0.5);
}

} // namespace
