// Radio buttons: layout, choice by click, the two-button state table, right and option clicks.
#include <gtest/gtest.h>

#include "gui/controls/IRadioButtonsControl.h"
#include "tests/gui/controls/WidgetFixture.h"

using namespace widgets;

namespace {

// Checks two kinds of radio control: a row of five buttons that the control lays out itself, and a
// pair whose rectangles are passed in. Clicks go through the GUI object; the tests then read the
// control's value or sample pixels, where frame 2 of the image is a lit button and frame 1 a dark
// one. The five buttons stand for the values 0, 0.25, 0.5, 0.75 and 1, the pair for 0.5 and 1,
// with 0 when neither is lit.
class Radio : public Widgets {
protected:
    IRadioButtonsControl_5* AddFive()
    {
        image = Image(kSwitch2, 2); // 20 x 10 design units
        return Add(new IRadioButtonsControl_5(&plug, IRECT(575, 182, 690, 226), kMonitor, &image, &image,
                                              &image, &image, &image, IRadioButtonsControlN::kHorizontal,
                                              false));
    }
    IRadioButtonsControl_2* AddTwo()
    {
        image = Image(kSwitch2, 2);
        return Add(new IRadioButtonsControl_2(&plug, IRECT(596, 257, 648, 321), kOversampling,
                                              IRECT(596, 257, 616, 267), &image, IRECT(596, 289, 616, 299),
                                              &image));
    }
    IBitmapRef image;
};

TEST_F(Radio, FiveButtonsLieFlushLeftWithOneGapAfterEach)
{
    IRadioButtonsControl_5* radio = AddFive();
    // The row is 115 wide and the buttons take 5 * 20 = 100, so the remaining 15 gives a gap of 3
    // after each button and a pitch of 23.
    const int lefts[] = {575, 598, 621, 644, 667};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(*radio->ButtonRect(i), IRECT(lefts[i], 182, lefts[i] + 20, 192)) << i;
}

TEST_F(Radio, ClickChoosesAButtonAndTheValueLightsOne)
{
    IRadioButtonsControl_5* radio = AddFive();
    // x = 650 falls in button 3, which spans 644 to 664, and 3 / 4 = 0.75.
    gui->OnMouseDown(650, 185, &kLeft);
    gui->OnMouseUp(650, 185, &kLeft);
    EXPECT_EQ(radio->GetValue(), 0.75);
    // 0.6 lies between two buttons: 0.6 * 4 = 2.4 lights index 2, while the value itself is not
    // snapped to 0.5.
    radio->ApplyParamValue(0.6);
    DrawAll();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(FrameAt(radio->ButtonRect(i)->L + 5, 186, 2), i == 2 ? 2 : 1) << i;
    // Between buttons: the unchanged value is still sent.
    ClearEvents();
    gui->OnMouseDown(596, 185, &kLeft);
    gui->OnMouseUp(596, 185, &kLeft);
    EXPECT_EQ(radio->GetValue(), 0.6);
    EXPECT_EQ(plug.mEvents.size(), 4u) << "begin, send, changed, end";
    // The right button does nothing; option restores the default.
    gui->OnMouseDown(580, 185, &kRight);
    gui->OnMouseUp(580, 185, &kRight);
    EXPECT_EQ(radio->GetValue(), 0.6);
    // The click is on button 3, which a plain click would turn into 0.75, so 0.0 shows that the
    // default won.
    gui->OnMouseDown(650, 185, &kOption);
    gui->OnMouseUp(650, 185, &kOption);
    EXPECT_EQ(radio->GetValue(), 0.0);
}

TEST_F(Radio, TwoButtonsCycleThroughTheirStateTable)
{
    IRadioButtonsControl_2* radio = AddTwo();
    struct Case {
        double from;
        int x, y;
        IMouseMod mod;
        double to;
    };
    // A click on a dark button lights it and darkens the other; a click on the lit one goes back
    // to 0. The right button acts like the left here, unlike in the row of five. y = 280 is
    // between the buttons and changes nothing, and option gives the default 0 where a plain click
    // would give 0.5.
    const Case cases[] = {
        {0.0, 600, 260, kLeft, 0.5}, {0.5, 600, 260, kLeft, 0.0},   {0.5, 600, 292, kLeft, 1.0},
        {1.0, 600, 292, kLeft, 0.0}, {1.0, 600, 260, kLeft, 0.5},   {0.0, 600, 292, kRight, 1.0},
        {0.5, 600, 280, kLeft, 0.5}, {1.0, 600, 260, kOption, 0.0},
    };
    for (const Case& c : cases) {
        radio->ApplyParamValue(c.from);
        gui->OnMouseDown(c.x, c.y, &c.mod);
        gui->OnMouseUp(c.x, c.y, &c.mod);
        EXPECT_EQ(radio->GetValue(), c.to) << c.from << " at " << c.y;
    }
    radio->ApplyParamValue(1.0);
    DrawAll();
    EXPECT_EQ(FrameAt(605, 260, 2), 1);
    EXPECT_EQ(FrameAt(605, 292, 2), 2);
}

TEST_F(Radio, EveryButtonDrawsItsOwnImageAfterARescale)
{
    IRadioButtonsControl_5* radio = AddFive();
    Scale(1.5);
    radio->ApplyParamValue(1.0);
    DrawAll();
    // The last button is the farthest from the origin, so an error in the scaled gap or width adds
    // up most here.
    const IRECT* last = radio->ButtonRect(4);
    EXPECT_EQ(last->W(), 30);
    EXPECT_EQ(FrameAt((last->L + last->R) / 2, (last->T + last->B) / 2, 2), 2);
}

} // namespace
