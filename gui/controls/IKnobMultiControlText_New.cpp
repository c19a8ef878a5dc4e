// The rotary control with its value box.
#include "gui/controls/IKnobMultiControlText_New.h"

#include "core/PluginBase.h"
#include "gui/controls/ValueGestures.h"
#include "gui/framework/FrameForValue.h"
#include "gui/framework/IGraphics.h"

namespace {

// Shift makes the drag ten times finer; control or command twice as coarse.
constexpr double kFineGearing = 10.0;
constexpr double kCoarseGearing = 0.5;

// Without an image the control gets a layout of zero size, so there is no frame size to read from
// a null pointer.
IRECTResize KnobLayout(int x, int y, const IBitmapRef* image)
{
    return image ? IRECTResize::Scaled(x, y, image->FrameWidth(), image->FrameHeight())
                 : IRECTResize::Scaled(x, y, 0, 0);
}

} // namespace

IKnobMultiControlText_New::IKnobMultiControlText_New(PluginBase* plug, int x, int y, int paramIdx,
                                                     IBitmapRef* image, IText* style, IColor* boxColor,
                                                     bool showUnit, int direction, double gearing)
    : IKnobControlExt(plug, KnobLayout(x, y, image), paramIdx, direction, gearing),
      mBoxColor(boxColor ? *boxColor : IColor()), mImage(image ? *image : IBitmapRef()),
      mUnscaledImage(mImage), mShowUnit(showUnit)
{
    mDisablePrompt = false;
    if (style)
        mText = *style;
    mUnscaledText = mText;
    const IRECT r = mRECT;
    const int s = mUnscaledText.mSize;
    // The box is a strip along the bottom edge, one unit taller than the text. With a text size of
    // 12 and a bottom at 100 it spans 87 to 100, while the prompt reaches down to 106.
    mUnscaledBoxRECT = IRECT(r.L, r.B - s - 1, r.R, r.B);
    mUnscaledImageRECT = r;
    mUnscaledPromptRECT = IRECT(r.L, r.B - s - 1, r.R, r.B + s / 2);
    mBoxRECT = mUnscaledBoxRECT;
    mImageRECT = mUnscaledImageRECT;
    mPromptRECT = mUnscaledPromptRECT;
}

void IKnobMultiControlText_New::Rescale(double scaleX, double scaleY)
{
    IKnobControlExt::Rescale(scaleX, scaleY);
    IGraphics* gui = GetGUI();
    if (gui)
        mImage = gui->GetRescaledBitmap(&mUnscaledImage, scaleX, scaleY);
    // The three rectangles are scaled from their design copies, never from the previous result, so
    // repeated rescaling does not drift.
    mBoxRECT = controls::ScaleByGui(mUnscaledBoxRECT, gui);
    mImageRECT = controls::ScaleByGui(mUnscaledImageRECT, gui);
    mPromptRECT = controls::ScaleByGui(mUnscaledPromptRECT, gui);
    mText = mUnscaledText;
    mText.mSize = controls::ScaledTextSize(mUnscaledText.mSize, scaleY);
}

void IKnobMultiControlText_New::OnMouseDown(int x, int y, IMouseMod* mod)
{
    if (mod && (mod->A || mod->R)) {
        PromptForValue(&mPromptRECT);
        return;
    }
    // A drag of zero distance keeps the value but still marks the control dirty with true, as a
    // real movement does.
    OnMouseDrag(x, y, 0, 0, mod);
}

void IKnobMultiControlText_New::OnMouseDrag(int, int, int dX, int dY, IMouseMod* mod)
{
    double gearing = mGearing;
    if (mod && mod->S)
        gearing *= kFineGearing;
    else if (mod && mod->C)
        gearing *= kCoarseGearing;
    const int extent = mDirection == kVertical ? mRECT.H() : mRECT.W();
    // Protects the divisions below from a control without extent and from a zero or negative
    // gearing. Written as a negated comparison, the test also rejects NaN.
    if (extent <= 0 || !(gearing > 0.0))
        return;
    const int movement = mDirection == kVertical ? -dY : -dX;
    // The cast prevents integer division, which would drop movements shorter than the extent. On a
    // vertical knob 50 high with a gearing of 4, 10 pixels up add 10 / 50 / 4 = 0.05, or 0.005
    // with shift.
    SetValue(GetValue() + static_cast<double>(movement) / extent / gearing);
    MarkDirty(true);
}

void IKnobMultiControlText_New::OnMouseDoubleClick(int x, int y, IMouseMod*)
{
    // Only a double-click outside the value box resets to the default; inside, it opens the
    // prompt.
    if (mBoxRECT.Contains(x, y)) {
        PromptForValue(&mPromptRECT);
        return;
    }
    SetValue(DefaultValue());
    MarkDirty(true);
}

void IKnobMultiControlText_New::OnMouseWheel(int, int, IMouseMod* mod, int delta)
{
    controls::AsMouseGesture(GetGUI(), [&] {
        SetValue(GetValue() + delta * controls::WheelStep(mod));
        MarkDirty(true);
    });
}

void IKnobMultiControlText_New::OnMouseHover(int, int, IMouseMod*)
{
    // Draw shows the value box only while this is set, so entering and leaving both need a redraw;
    // the value itself does not change.
    mHovering = true;
    MarkDirty(false);
}

void IKnobMultiControlText_New::OnMouseLeave()
{
    mHovering = false;
    MarkDirty(false);
}

bool IKnobMultiControlText_New::Draw(IGraphics* graphics)
{
    const IChannelBlend blend = GetBlend();
    graphics->BlitBitmapFrame(&mImage, &mImageRECT, FrameForValue(GetValue(), mImage.N), &blend);
    if (!mHovering)
        return true;
    char text[128];
    controls::FormatParamValue(mPlug ? mPlug->GetParam(mParamIdx) : nullptr, mShowUnit, text, sizeof text);
    // An alpha of 255 gets rounded corners; a lower one is filled as a plain rectangle. The text
    // is drawn afterwards so that the fill does not cover it.
    if (mBoxColor.A > 254)
        graphics->FillRoundedRect(&mBoxColor, &mBoxRECT, &blend, controls::kBoxCornerRadius, true);
    else
        graphics->FillRect(&mBoxColor, &mBoxRECT, &blend);
    graphics->DrawTextInRect(&mText, text, &mBoxRECT);
    return true;
}
