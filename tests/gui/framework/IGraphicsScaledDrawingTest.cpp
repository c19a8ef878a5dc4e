// Drawing scaled images: the frame, scaled size and weight a control shows at a GUI scale, and
// clipping of scaled frames.
#include <gtest/gtest.h>

#include "tests/gui/framework/DrawingFixture.h"

TEST_F(Drawing, TheCentrePixelShowsTheFrameTheScaledSizeAndTheWeight)
{
    StripControl* knob = AddKnob(10, 10, 0.5);
    EXPECT_EQ(knob->GetRECT(), IRECT(10, 10, 30, 30));
    gui->RescaleControls(836, 740, 1.5, 1.5);
    EXPECT_EQ(knob->GetRECT(), IRECT(15, 15, 45, 45));
    EXPECT_EQ(knob->mBitmap.W, 30);
    EXPECT_EQ(knob->mBitmap.H, 150);
    DrawAll();
    EXPECT_EQ(At(30, 30), FrameColor(3));
    EXPECT_EQ(At(44, 44), FrameColor(3)) << "the frame fills the scaled rectangle";
    EXPECT_EQ(At(45, 45), kBlack.ToPixel());
    EXPECT_EQ(At(14, 30), kBlack.ToPixel());
    knob->SetFrameValue(1.0);
    knob->GreyOut(true);
    DrawAll();
    EXPECT_EQ(At(30, 30), Dimmed(5, 0.25f));
    knob->GreyOut(false);
    knob->SetFrameValue(0.0);
    DrawAll();
    EXPECT_EQ(At(30, 30), FrameColor(1));
}

TEST_F(Drawing, FramesOutsideTheStripShowItsEnds)
{
    StripControl* knob = AddKnob(10, 10, 0.0);
    gui->RescaleControls(836, 740, 2.0, 2.0);
    IRECT all(0, 0, 200, 100);
    gui->DrawControls(&all);
    const IChannelBlend blend;
    for (const auto& [frame, shown] : {std::pair{0, 1}, {1, 1}, {4, 4}, {5, 5}, {6, 5}, {99, 5}}) {
        gui->BlitBitmapFrame(&knob->mBitmap, &knob->GetRECT(), frame, &blend);
        EXPECT_EQ(At(40, 40), FrameColor(shown)) << frame;
        EXPECT_EQ(At(59, 59), FrameColor(shown)) << frame;
    }
    // A destination taller than a frame shows that frame only, never the next.
    const IRECT tall(100, 0, 140, 100);
    gui->BlitBitmapFrame(&knob->mBitmap, &tall, 2, &blend);
    EXPECT_EQ(At(120, 39), FrameColor(2));
    EXPECT_EQ(At(120, 40), kBlack.ToPixel());
}

TEST_F(Drawing, BlitsClipToTheRedrawnRegionAndTheBackBuffer)
{
    // Without the panel, which fills the whole window whatever the region.
    gui->ClearControls();
    StripControl* knob = AddKnob(10, 10, 0.25);
    gui->RescaleControls(836, 740, 1.0, 1.0);
    DrawAll();
    IRECT part(0, 0, 20, 20);
    knob->SetFrameValue(1.0);
    gui->DrawControls(&part);
    EXPECT_EQ(At(19, 19), FrameColor(5));
    EXPECT_EQ(At(20, 20), FrameColor(2)) << "outside the region the old frame stays";
    // Controls reaching past the window are clipped, not refused.
    StripControl* edge = AddKnob(190, 90, 0.0);
    edge->SetBounds(IRECT(190, 90, 210, 110));
    DrawAll();
    EXPECT_EQ(At(199, 99), FrameColor(1));
}
