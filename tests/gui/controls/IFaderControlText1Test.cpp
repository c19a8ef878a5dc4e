// Faders: handle placement, relative drags from the handle only, modifier clicks, the value box.
#include <gtest/gtest.h>

#include <cstring>

#include "gui/controls/IFaderControlText1.h"
#include "tests/gui/controls/WidgetFixture.h"

using namespace widgets;

namespace {

// Fixture for one fader in the editor's real layout. Tests take the handle's position from the
// control and press relative to it, because a drag counts only when it starts there.
class Fader : public Widgets {
protected:
    // The editor's volume fader: handle 30 x 30, travel 366 in a 379 high control at (512, 366).
    IFaderControlText1* AddFader()
    {
        image = Image(kFader, 1);
        IText style(11);
        return Add(new IFaderControlText1(&plug, 512, 366, 379, 366, kVolume, &image, &style,
                                          IRECT(512, 720, 568, 733), IColor(191, 36, 36, 36), true, false));
    }
    // AddFader passes this image's address to the control, so it belongs to the fixture and not to
    // that call.
    IBitmapRef image;
};

TEST_F(Fader, HandleSitsAlongTheFreeTravel)
{
    IFaderControlText1* fader = AddFader();
    EXPECT_EQ(fader->Travel(), 366);
    EXPECT_EQ(fader->HandleLength(), 30);
    // The handle takes 30 of the 366 pixels, leaving 336 to move in. The offset from the top is (1
    // - value) * 336, so 0.5 gives 168 and 0 gives 336.
    const std::pair<double, int> cases[] = {{0.5, 168}, {1.0, 0}, {0.0, 336}};
    for (const auto& [value, offset] : cases) {
        fader->ApplyParamValue(value);
        EXPECT_EQ(fader->HandleRect(), IRECT(512, 366 + offset, 542, 396 + offset)) << value;
        DrawAll();
        // Samples the middle of the handle, 15 pixels in from its left and top edges.
        EXPECT_EQ(FrameAt(527, 381 + offset, 1), 1);
    }
}

TEST_F(Fader, DragsMoveOnlyFromTheHandle)
{
    IFaderControlText1* fader = AddFader();
    struct Case {
        IMouseMod mod;
        double change;
    };
    // 33.6 pixels of 336 free: drag 336 / 10 in two steps that sum to 33.6 is not possible in whole
    // pixels, so check 168 pixels (0.5) and scale the expectation.
    const Case cases[] = {{kLeft, 0.5}, {kShift, 0.05}, {kControl, 1.0}};
    for (const Case& c : cases) {
        fader->ApplyParamValue(0.0);
        // At value 0 the handle's top is 366 + 336 = 702, so the press at 707 hits it.
        const int top = fader->HandleRect().T;
        gui->OnMouseDown(520, top + 5, &c.mod);
        gui->OnMouseDrag(520, top + 5 - 168, &c.mod);
        gui->OnMouseUp(520, top + 5 - 168, &c.mod);
        EXPECT_NEAR(fader->GetValue(), std::min(c.change, 1.0), 1e-12);
    }
    // A drag that starts off the handle moves nothing.
    fader->ApplyParamValue(0.0);
    ClearEvents();
    // The handle covers 702 to 732 here, so 400 lies on the bare track. The gesture still begins
    // and ends, but no change is sent between.
    gui->OnMouseDown(520, 400, &kLeft);
    gui->OnMouseDrag(520, 300, &kLeft);
    gui->OnMouseUp(520, 300, &kLeft);
    EXPECT_EQ(fader->GetValue(), 0.0);
    EXPECT_EQ(plug.mEvents, (Events{"begin 5", "end 5"}));
}

TEST_F(Fader, PressesOnTheHandle)
{
    IFaderControlText1* fader = AddFader();
    fader->ApplyParamValue(0.5);
    const IRECT handle = fader->HandleRect();
    ClearEvents();
    gui->OnMouseDown(handle.L + 5, handle.T + 5, &kLeft);
    gui->OnMouseUp(handle.L + 5, handle.T + 5, &kLeft);
    EXPECT_EQ(plug.mEvents, (Events{"begin 5", "end 5"})) << "a plain press sends nothing";
    gui->OnMouseDown(handle.L + 5, handle.T + 5, &kRight);
    gui->OnMouseUp(handle.L + 5, handle.T + 5, &kRight);
    EXPECT_EQ(gui->mEntryControl, fader);
    EXPECT_EQ(gui->mEntryArea, IRECT(512, 720, 568, 738)) << "the prompt reaches 5 below the box";
    gui->OnMouseDown(handle.L + 5, handle.T + 5, &kOption);
    gui->OnMouseUp(handle.L + 5, handle.T + 5, &kOption);
    // The option press sets the value that stands for 0.0 in the parameter's own units, wherever
    // that lies between 0 and 1.
    EXPECT_NEAR(fader->GetValue(), plug.GetParam(kVolume)->ToNormalized(0.0), 1e-12);
}

TEST_F(Fader, ValueBoxShowsMinusInfinityAtTheBottom)
{
    IFaderControlText1* fader = AddFader();
    char text[64];
    fader->ApplyParamValue(0.0);
    // The control's value and the parameter are set separately, so both are at the bottom before
    // the text is read.
    plug.GetParam(kVolume)->SetFromNormalized(0.0);
    ASSERT_TRUE(fader->BoxText(text, sizeof text));
    EXPECT_STREQ(text, "-INF");
    fader->ApplyParamValue(0.5);
    plug.GetParam(kVolume)->SetValue(-12.5);
    ASSERT_TRUE(fader->BoxText(text, sizeof text));
    EXPECT_STREQ(text, "-12.5");
    // AddFader passes size 11 but the control reports 10, and scaling starts from that 10: at 1.5
    // it becomes 15.
    EXPECT_EQ(fader->GetText().mSize, 10);
    Scale(1.5);
    EXPECT_EQ(fader->GetText().mSize, 15);
}

TEST_F(Fader, HoverEndRedrawsTheBoxOutsideTheFader)
{
    IFaderControlText1* fader = AddFader();
    gui->SetMouseOverHandling(true);
    fader->ApplyParamValue(0.5);
    DrawAll();
    // This point is inside the value box but to the right of the 30 pixel wide handle, so only the
    // box can change it.
    const RasterPixel before = At(560, 725);
    // At 0.5 the handle covers 534 to 564, so this hover is on it and brings up the box.
    gui->OnMouseHover(520, 540, &kLeft);
    IRECT dirty;
    ASSERT_TRUE(gui->CollectDirtyRect(&dirty));
    gui->DrawControls(&dirty);
    EXPECT_NE(At(560, 725), before) << "the box is drawn beyond the fader's right edge";
    gui->OnMouseHover(10, 10, &kLeft);
    // Cleared so that the second check sees only the area reported for the end of the hover.
    dirty = IRECT();
    ASSERT_TRUE(gui->CollectDirtyRect(&dirty));
    // 568 is the right edge of the box. Redrawing the fader's own area alone would leave part of
    // the box on screen.
    EXPECT_GE(dirty.R, 568);
    gui->DrawControls(&dirty);
    EXPECT_EQ(At(560, 725), before) << "no box pixels stay behind";
}

} // namespace
