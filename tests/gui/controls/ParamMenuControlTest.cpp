// Parameter popups, the routing-slot chooser and text controls: menu contents in value order,
// ticks, gesture flags around the push, wheel steps, commands and drawing.
#include <gtest/gtest.h>

#include "gui/controls/IMyPopupMenu.h"
#include "gui/controls/ITextControlExt.h"
#include "tests/gui/controls/WidgetFixture.h"

using namespace widgets;

namespace {

// Tests parameter popups, the routing-slot chooser and the text control on the shared widget
// fixture. mChoice scripts the menu's answer, with -1 for a dismissed menu, and the GUI double
// records the texts, the area and the mouse flag while the menu is open. The control holds a
// normalized value and the parameter an index, so with six choices index i is i / 5. Several tests
// set both by hand before the click, because ApplyParamValue is used here to set the control
// alone.
class Popups : public Widgets {
protected:
    IMyPopupMenu* AddChooser(bool twoState = false, bool leftOnly = false)
    {
        // A two-state popup gets a two-frame image for closed and open; otherwise there is one
        // frame for each of the six choices.
        image = Image(twoState ? kSwitch2 : kChooser6, twoState ? 2 : 6);
        return Add(new IMyPopupMenu(&plug, 10, 10, kChoice, &image, true, twoState, leftOnly));
    }
    IBitmapRef image;
};

TEST_F(Popups, MenuListsTextsInValueOrderWithTheCurrentTicked)
{
    IMyPopupMenu* chooser = AddChooser();
    plug.GetParam(kChoice)->SetValue(2);
    chooser->ApplyParamValue(0.4);
    // Index 5 is the last item, "Five", and 5 / 5 = 1.0 is the value expected below.
    gui->mChoice = 5;
    ClearEvents();
    gui->OnMouseDown(15, 15, &kRight);
    gui->OnMouseUp(15, 15, &kRight);
    EXPECT_EQ(gui->mMenuTexts, (Events{"Zero", "One", "Two*", "Three", "Four", "Five"}));
    EXPECT_EQ(gui->mMenuArea, chooser->GetRECT());
    EXPECT_FALSE(gui->mFlagWhileOpen) << "no gesture while the menu is open";
    EXPECT_EQ(chooser->GetValue(), 1.0);
    EXPECT_EQ(plug.mFlagsSeen, std::vector<bool>{true}) << "the push is a left-button gesture";
    EXPECT_FALSE(gui->mMouseIsDown.load());
    EXPECT_EQ(plug.GetParam(kChoice)->Value(), 5.0);
    EXPECT_TRUE(chooser->Menu().GetItem(5)->GetChecked());
    // Choosing the first sets 0.
    gui->mChoice = 0;
    // Item 0 is a real choice and must not be taken for a dismissed menu, which is -1.
    gui->OnMouseDown(15, 15, &kLeft);
    gui->OnMouseUp(15, 15, &kLeft);
    EXPECT_EQ(chooser->GetValue(), 0.0);
}

TEST_F(Popups, DismissingSendsTheUnchangedValueOnce)
{
    IMyPopupMenu* chooser = AddChooser();
    chooser->ApplyParamValue(0.4);
    plug.GetParam(kChoice)->SetValue(2);
    gui->mChoice = -1;
    ClearEvents();
    gui->OnMouseDown(15, 15, &kLeft);
    gui->OnMouseUp(15, 15, &kLeft);
    EXPECT_EQ(chooser->GetValue(), 0.4);
    // A dismissed menu still makes one complete gesture, which carries the old value: 0.4 is index
    // 2.
    EXPECT_EQ(plug.mEvents, (Events{"begin 1", "send 1 0.400 value 2.000", "changed 1", "end 1"}));
}

TEST_F(Popups, WheelStepsTowardsTheFirstAndStopsAtTheEnds)
{
    IMyPopupMenu* chooser = AddChooser();
    struct Case {
        int index, delta, expected;
    };
    // A positive delta moves towards index 0: 3 with delta 2 gives 1, and 2 with delta -1 gives 3.
    // Steps past either end stay on the end item.
    const Case cases[] = {{0, 1, 0}, {5, -1, 5}, {3, 2, 1}, {2, -1, 3}};
    for (const Case& c : cases) {
        // The parameter alone is set, so the step has to start from it. In the second round the
        // control still stands at 0 from the first, yet the result must be 5.
        plug.GetParam(kChoice)->SetValue(c.index);
        ClearEvents();
        gui->OnMouseWheel(15, 15, &kLeft, c.delta);
        EXPECT_EQ(plug.GetParam(kChoice)->Value(), c.expected);
        EXPECT_EQ(chooser->GetValue(), c.expected / 5.0);
        EXPECT_EQ(plug.mFlagsSeen, std::vector<bool>{false}) << "the wheel leaves the mouse flag alone";
    }
}

TEST_F(Popups, FramesFollowTheChoiceOrTheMenuState)
{
    IMyPopupMenu* chooser = AddChooser();
    // The value is spread over five steps and rounded: 0.5 * 5 = 2.5 goes up to 3, which is frame
    // 4 counting from 1.
    const std::pair<double, int> cases[] = {{0.5, 4}, {1.0, 6}, {0.0, 1}};
    for (const auto& [value, frame] : cases) {
        chooser->ApplyParamValue(value);
        DrawAll();
        EXPECT_EQ(FrameAtCentre(chooser, 6), frame);
    }
    // A two-state image shows frame 2 exactly while the menu is open.
    chooser->Hide(true);
    // Sits at the same position as the first chooser, which is hidden so that it neither takes the
    // clicks nor covers this one.
    IMyPopupMenu* theme = AddChooser(true);
    int frameWhileOpen = 0;
    // The menu is open just during the mouse call, so the frame has to be sampled from inside it.
    // The starting 0 stands for no frame and fails the check if this never runs.
    gui->mWhileOpen = [&] {
        DrawAll();
        frameWhileOpen = FrameAtCentre(theme, 2);
    };
    gui->OnMouseDown(15, 15, &kLeft);
    gui->OnMouseUp(15, 15, &kLeft);
    EXPECT_EQ(frameWhileOpen, 2);
    EXPECT_FALSE(theme->MenuOpen());
    DrawAll();
    EXPECT_EQ(FrameAtCentre(theme, 2), 1);
}

TEST_F(Popups, LeftButtonOnlyAndRightOrShiftOnly)
{
    IMyPopupMenu* chooser = AddChooser(false, true);
    gui->mChoice = 3;
    gui->OnMouseDown(15, 15, &kRight);
    gui->OnMouseUp(15, 15, &kRight);
    EXPECT_EQ(gui->mMenus, 0);
    chooser->Hide(true);
    // The last argument limits this popup to the right button or shift: the plain click opens
    // nothing, and the shift click picks index 3, which is 3 / 5 = 0.6.
    auto* label = Add(new IMyPopupMenuEmpty(&plug, IRECT(10, 10, 40, 20), kChoice, true));
    gui->OnMouseDown(15, 15, &kLeft);
    gui->OnMouseUp(15, 15, &kLeft);
    EXPECT_EQ(gui->mMenus, 0);
    gui->OnMouseDown(15, 15, &kShift);
    gui->OnMouseUp(15, 15, &kShift);
    EXPECT_EQ(gui->mMenus, 1);
    EXPECT_EQ(label->GetValue(), 0.6);
}

TEST_F(Popups, RoutingChooserSendsItsCommandFirst)
{
    IBitmapRef route = Image(kRoute13, 13);
    // 270 is the command; it lies beyond the fixture's six parameters and reaches the plug-in just
    // as a change notice.
    auto* slot = Add(new IMyPopupRoutingMenuOstrel(&plug, 10, 10, kChoice, 270, &route, true, false, true));
    plug.GetParam(kChoice)->SetValue(1);
    slot->ApplyParamValue(0.2);
    gui->mChoice = 4;
    ClearEvents();
    gui->OnMouseDown(15, 15, &kLeft);
    // The left click opens no menu. It announces the command inside the gesture, before the
    // unchanged value is sent.
    gui->OnMouseUp(15, 15, &kLeft);
    EXPECT_EQ(plug.mEvents,
              (Events{"begin 1", "changed 270", "send 1 0.200 value 1.000", "changed 1", "end 1"}));
    EXPECT_EQ(gui->mMenus, 0);
    ClearEvents();
    gui->OnMouseDown(15, 15, &kRight);
    gui->OnMouseUp(15, 15, &kRight);
    EXPECT_EQ(gui->mMenus, 1);
    // Entry 0 is the start of the gesture, so the command comes ahead of the chosen value on this
    // path too.
    EXPECT_EQ(plug.mEvents.at(1), "changed 270");
    EXPECT_EQ(slot->GetValue(), 0.8);
    // The image has 13 frames, so 4 / 12 is step 4 and shows frame 5, although the parameter has
    // six values.
    slot->ApplyParamValue(4.0 / 12);
    DrawAll();
    EXPECT_EQ(FrameAtCentre(slot, 13), 5);
}

TEST_F(Popups, PopupsWithoutAUsableParameterDoNothing)
{
    IBitmapRef route = Image(kRoute13, 13);
    Add(new IMyPopupMenu(&plug, 10, 10, -1, &route, true, false, false));
    Add(new IMyPopupMenu(&plug, 100, 10, kGain, &route, true, false, false)); // no display texts
    // A menu that did open would pick index 1, so the zero menu count and the unchanged gain below
    // have something to catch.
    gui->mChoice = 1;
    ClearEvents();
    for (int x : {15, 105}) {
        gui->OnMouseDown(x, 15, &kLeft);
        gui->OnMouseUp(x, 15, &kLeft);
        gui->OnMouseWheel(x, 15, &kLeft, 1);
    }
    EXPECT_EQ(gui->mMenus, 0);
    EXPECT_EQ(plug.GetParam(kGain)->Value(), 0.0);
}

TEST_F(Popups, TextControlDrawsItsTextAtTheScaledSize)
{
    IText style(12, IColor(255, 255, 255, 255));
    auto* text = Add(new ITextControlExt(&plug, IRECT(10, 10, 110, 30), &style, ""));
    DrawAll();
    EXPECT_EQ(At(60, 20), RasterColor(255, 0, 0, 0)) << "an empty text draws nothing";
    // True reports a changed text; setting the same text again returns false.
    EXPECT_TRUE(text->SetText("-18.0"));
    EXPECT_FALSE(text->SetText("-18.0"));
    Scale(1.25);
    EXPECT_EQ(text->GetText().mSize, 15);
    // A copy, because the measuring call writes its result into the rectangle it is given.
    IRECT measured = text->GetRECT();
    ASSERT_TRUE(gui->DrawTextInRect(const_cast<IText*>(&text->GetText()), text->Text(), &measured, true));
    EXPECT_GT(measured.W(), 0);
    DrawAll();
    int lit = 0;
    for (int y = text->GetRECT().T; y < text->GetRECT().B; ++y)
        for (int x = text->GetRECT().L; x < text->GetRECT().R; ++x)
            lit += RasterRed(At(x, y)) > 128;
    // The text is white on black, so bright pixels belong to it. The low limit proves that
    // something was drawn without fixing the exact glyph shapes.
    EXPECT_GT(lit, 20);
}

} // namespace
