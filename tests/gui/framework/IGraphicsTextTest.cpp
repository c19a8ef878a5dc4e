// Text in the back buffer: placement by the style's alignment, measuring, and
// the font cache.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/raster/RasterFont.h"
#include "tests/gui/framework/DrawingFixture.h"

TEST_F(Drawing, TextIsDrawnInsideItsRectangleAndMeasured)
{
    IText style(14, IColor(255, 255, 255, 255));
    IRECT empty(10, 10, 100, 40);
    EXPECT_TRUE(gui->DrawTextInRect(&style, "", &empty));
    EXPECT_TRUE(gui->DrawTextInRect(&style, nullptr, &empty));
    DrawAll();
    IRECT rect(40, 30, 160, 70);
    ASSERT_TRUE(gui->DrawTextInRect(&style, "Gain 12.5 dB", &rect));
    int lit = 0, left = 200, right = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (At(x, y) != kBlack.ToPixel()) {
                ++lit;
                left = std::min(left, x);
                right = std::max(right, x);
                EXPECT_TRUE(y >= 30 && y < 70) << x << "," << y;
            }
    EXPECT_GT(lit, 50);
    // Centred: the ink is balanced about the rectangle's middle.
    EXPECT_NEAR((left + right) / 2.0, 100.0, 3.0);
    IRECT measured(40, 30, 160, 70);
    ASSERT_TRUE(gui->MeasureText(&style, "Gain 12.5 dB", &measured));
    EXPECT_NEAR(measured.W(), right - left + 1, 4);
    EXPECT_NEAR(measured.H(), 14, 2);
    EXPECT_EQ(measured.L, 100 - measured.W() / 2);
    style.mAlign = IText::kAlignNear;
    IRECT near(40, 30, 160, 70);
    gui->MeasureText(&style, "Gain", &near);
    EXPECT_EQ(near.L, 40);
    style.mAlign = IText::kAlignFar;
    IRECT far(40, 30, 160, 70);
    gui->MeasureText(&style, "Gain", &far);
    EXPECT_EQ(far.R, 160);
    EXPECT_EQ(far.W(), near.W());
}

TEST_F(Drawing, AStylesFontIsMadeOnceAndDroppedWhenTheStyleChanges)
{
    IText first(13), second(13);
    RasterFont* font = gui->GetCachedFont(&first);
    ASSERT_NE(font, nullptr);
    // The asked size comes out as the line height, after at most one correction.
    EXPECT_NEAR(font->GetLineHeight(), 13, 1);
    EXPECT_EQ(gui->GetCachedFont(&second), font) << "the key keeps the asked size, so the lookup hits";
    EXPECT_EQ(second.mCached, font);
    second.mSize = 20;
    RasterFont* larger = gui->GetCachedFont(&second);
    EXPECT_NE(larger, font);
    EXPECT_NEAR(larger->GetLineHeight(), 20, 1);
    second.mStyle = IText::kStyleBold;
    EXPECT_NE(gui->GetCachedFont(&second), larger);
    second.mQuality = IText::kQualityAntiAliased;
    RasterFont* smooth = gui->GetCachedFont(&second);
    second.mQuality = 1;
    EXPECT_NE(gui->GetCachedFont(&second), smooth);
    // A face name that fills the whole field stays terminated.
    IText longFace;
    longFace.SetFace("A face name far longer than the thirty-one bytes kept");
    EXPECT_EQ(std::strlen(longFace.mFont), 31u);
    EXPECT_NE(gui->GetCachedFont(&longFace), nullptr) << "an unknown face falls back to the nearest one";
    // A font the layer cannot make (turned text) leaves the text undrawn.
    IText turned(12);
    turned.mOrientation = 90;
    IRECT rect(0, 0, 50, 20);
    EXPECT_FALSE(gui->DrawTextInRect(&turned, "x", &rect));
}

namespace {

// Translucent text centred in a rectangle narrower than the text, so that it spills over both sides.
class SpillingText : public IControl {
public:
    SpillingText(PluginBase* plug, IRECT rect)
        : IControl(plug, IRECTResize::Scaled(rect), -1), mStyle(16, IColor(128, 255, 255, 255))
    {
        SetBounds(rect);
    }
    bool Draw(IGraphics* graphics) override { return graphics->DrawTextInRect(&mStyle, "WWWWWW", &mRECT); }

private:
    IText mStyle;
};

} // namespace

TEST_F(Drawing, ARedrawOfPartOfTheTextLeavesTheWindowAsAFullRedrawDraws)
{
    // The text spills out of its control on both sides; a knob over its left end is redrawn alone.
    gui->AddControl(new SpillingText(&plug, IRECT(70, 40, 130, 60)));
    StripControl* knob = AddKnob(60, 30, 0.5);
    DrawAll();
    const RasterSysBitmap* buffer = gui->GetBackBuffer();
    const std::vector<RasterPixel> whole(buffer->GetBits(), buffer->GetBits() + buffer->GetRowSpan() * 100);
    int spilled = 0;
    for (int x = 130; x < 200; ++x)
        spilled += At(x, 50) != kBlack.ToPixel();
    ASSERT_GT(spilled, 0) << "the text must reach past its rectangle for this check";
    for (int pass = 0; pass < 3; ++pass) {
        knob->MarkDirty(false);
        IRECT dirty;
        ASSERT_TRUE(gui->CollectDirtyRect(&dirty));
        gui->DrawControls(&dirty);
    }
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(At(x, y), whole[std::size_t(y) * buffer->GetRowSpan() + x]) << x << "," << y;
}
