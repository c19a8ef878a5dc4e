// Linear faders.
#include "gui/controls/IFaderControlText1.h"

#include <algorithm>
#include <cstdio>

#include "core/PluginBase.h"
#include "gui/controls/ValueGestures.h"
#include "gui/framework/IGraphics.h"

namespace {

// Converts mouse movement along a track into a value from 0 to 1 and draws a handle at the
// matching place; a second class adds a value box that shows while the mouse hovers. Geometry is
// held both in design units and scaled, and Rescale rebuilds the scaled copy that drawing, hit
// tests and drags read. HandleRect and the drag code both measure by FreeTravel, which keeps the
// handle in step with the mouse. In the text fader, drags count only after a press or double-click
// on the handle, until the release.
constexpr double kFineGearing = 10.0;
// Gearings divide the drag distance, so 10 leaves a tenth of the movement and 0.5 doubles it.
constexpr double kCoarseGearing = 0.5;
constexpr const char* kMinusInfinity = "-INF";

IRECTResize FaderLayout(int x, int y, int height, const IBitmapRef* image)
{
    return IRECTResize::Scaled(x, y, image ? image->FrameWidth() : 0, height);
}

IRECT Union(const IRECT& a, const IRECT& b)
{
    // An empty rectangle is left out, because its coordinates would otherwise stretch the result
    // to wherever it happens to lie.
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    return IRECT(std::min(a.L, b.L), std::min(a.T, b.T), std::max(a.R, b.R), std::max(a.B, b.B));
}

} // namespace

// Scaled and unscaled members start out equal and differ only once Rescale has run. mHandleImage
// must stay declared before mUnscaledHandleImage, which is initialized from it.
IFaderControl_New::IFaderControl_New(PluginBase* plug, int x, int y, int height, int travel, int paramIdx,
                                     IBitmapRef* handleImage, bool horizontal, bool handleOnly)
    : IControl(plug, FaderLayout(x, y, height, handleImage), paramIdx), mTravel(travel), mHandleLength(0),
      mUnscaledTravel(travel), mUnscaledHandleLength(0),
      mHandleImage(handleImage ? *handleImage : IBitmapRef()), mUnscaledHandleImage(mHandleImage),
      mHorizontal(horizontal ? 1 : 0), mHandleOnly(handleOnly)
{
    // A horizontal fader's handle extends along x: its frame width.
    mUnscaledHandleLength = mHorizontal ? mHandleImage.FrameWidth() : mHandleImage.FrameHeight();
    mHandleLength = mUnscaledHandleLength;
}

void IFaderControl_New::Rescale(double scaleX, double scaleY)
{
    IControl::Rescale(scaleX, scaleY);
    IGraphics* gui = GetGUI();
    if (gui)
        mHandleImage = gui->GetRescaledBitmap(&mUnscaledHandleImage, scaleX, scaleY);
    // The factor belongs to the axis the handle moves along, and is 1 without a GUI. Scaling from
    // the unscaled lengths keeps rounding from piling up over repeated calls.
    const double f = gui ? (mHorizontal ? gui->GUIScaleX() : gui->GUIScaleY()) : 1.0;
    mTravel = static_cast<int>(mUnscaledTravel * f);
    mHandleLength = static_cast<int>(mUnscaledHandleLength * f);
}

IRECT IFaderControl_New::HandleRect() const
{
    IRECT r(mRECT.L, mRECT.T, mRECT.L + mHandleImage.W, mRECT.T + mHandleImage.H);
    const double free = FreeTravel();
    const double v = GetValue();
    if (mHorizontal) {
        const int dx = static_cast<int>(v * free);
        r.L += dx;
        r.R += dx;
    } else {
        // Inverted because y grows downwards: with 80 pixels free, a value of 0.25 puts the handle
        // 60 below the top, and 1 puts it at the top.
        const int dy = static_cast<int>(free * (1.0 - v));
        r.T += dy;
        r.B += dy;
    }
    return r;
}

bool IFaderControl_New::IsInHandle(int x, int y) const
{
    return HandleRect().Contains(x, y);
}

bool IFaderControl_New::HitTest(int x, int y) const
{
    return mHandleOnly ? IsInHandle(x, y) : IControl::HitTest(x, y);
}

void IFaderControl_New::MoveHandleTo(int x, int y)
{
    // Without free travel the divisions below would divide by zero or reverse the direction.
    if (FreeTravel() <= 0)
        return;
    const double free = FreeTravel();
    // Taking off half the handle puts its centre, not its edge, at the point. With a travel of 100
    // and a handle of 20, a point 50 below the top gives 1 - 40 / 80 = 0.5.
    if (mHorizontal)
        SetValue((x - mRECT.L - mHandleLength / 2) / free);
    else
        SetValue(1.0 - (y - mRECT.T - mHandleLength / 2) / free);
    MarkDirty(true);
}

void IFaderControl_New::OnMouseDrag(int, int, int dX, int dY, IMouseMod* mod)
{
    double g = 1.0;
    if (mod && mod->S)
        g = kFineGearing;
    else if (mod && mod->C)
        g = kCoarseGearing;
    if ((dX == 0 && dY == 0) || FreeTravel() <= 0)
        return;
    const double free = FreeTravel();
    // Moving up gives a negative dY and so raises the value: with 80 pixels free, 8 pixels up add
    // 0.1, or 0.01 with shift.
    if (mHorizontal)
        SetValue(GetValue() + dX / free / g);
    else
        SetValue(GetValue() - dY / free / g);
    MarkDirty(true);
}

void IFaderControl_New::DrawHandle(IGraphics* graphics)
{
    const IChannelBlend blend = GetBlend();
    const IRECT handle = HandleRect();
    graphics->BlitBitmapFrame(&mHandleImage, &handle, 1, &blend);
}

bool IFaderControl_New::Draw(IGraphics* graphics)
{
    DrawHandle(graphics);
    return true;
}

IFaderControlText1::IFaderControlText1(PluginBase* plug, int x, int y, int height, int travel, int paramIdx,
                                       IBitmapRef* handleImage, IText* style, IRECT valueBox, IColor boxColor,
                                       bool showMinusInfinity, bool showUnit)
    : IFaderControl_New(plug, x, y, height, travel, paramIdx, handleImage, false, false),
      mShowMinusInfinity(showMinusInfinity), mBoxColor(boxColor), mShowUnit(showUnit)
{
    mDisablePrompt = false;
    if (style)
        mText = *style;
    // Reduced before the copy below, so that Rescale starts from the reduced size and does not
    // shrink it again. A style size of 13 becomes 12, and the prompt then reaches 6 below the
    // value box.
    mText.mSize -= 1;
    mUnscaledText = mText;
    mUnscaledBoxRECT = valueBox;
    mUnscaledPromptRECT = IRECT(valueBox.L, valueBox.T, valueBox.R, valueBox.B + mText.mSize / 2);
    mBoxRECT = mUnscaledBoxRECT;
    mPromptRECT = mUnscaledPromptRECT;
}

void IFaderControlText1::Rescale(double scaleX, double scaleY)
{
    IFaderControl_New::Rescale(scaleX, scaleY);
    mText = mUnscaledText;
    mText.mSize = controls::ScaledTextSize(mUnscaledText.mSize, scaleY);
    const IGraphics* gui = GetGUI();
    mBoxRECT = controls::ScaleByGui(mUnscaledBoxRECT, gui);
    mPromptRECT = controls::ScaleByGui(mUnscaledPromptRECT, gui);
}

void IFaderControlText1::OnMouseDown(int x, int y, IMouseMod* mod)
{
    // Remembered for OnMouseDrag, which ignores movement that began off the handle. A plain press
    // leaves the value alone.
    mHandlePressed = IsInHandle(x, y);
    if (!mHandlePressed)
        return;
    if (mod && mod->A) {
        // A negative default counts as none and leaves the value unchanged.
        if (DefaultValue() >= 0.0) {
            SetValue(DefaultValue());
            MarkDirty(true);
        }
    } else if (mod && mod->R) {
        PromptForValue(&mPromptRECT);
    }
}

void IFaderControlText1::OnMouseUp(int, int, IMouseMod*)
{
    mHandlePressed = false;
    MarkDirty(false);
}

void IFaderControlText1::OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* mod)
{
    if (mHandlePressed)
        IFaderControl_New::OnMouseDrag(x, y, dX, dY, mod);
}

void IFaderControlText1::OnMouseDoubleClick(int x, int y, IMouseMod*)
{
    // The box is tested first, so where it overlaps the handle a double-click opens the prompt
    // instead of resetting the value.
    if (mBoxRECT.Contains(x, y)) {
        PromptForValue(&mPromptRECT);
    } else if (IsInHandle(x, y)) {
        mHandlePressed = true;
        SetValue(DefaultValue());
        MarkDirty(true);
    } else {
        mHandlePressed = false;
    }
}

void IFaderControlText1::OnMouseWheel(int, int, IMouseMod* mod, int delta)
{
    if (FreeTravel() <= 0)
        return;
    controls::AsMouseGesture(GetGUI(), [&] {
        SetValue(GetValue() + delta * controls::WheelStep(mod));
        MarkDirty(true);
    });
}

void IFaderControlText1::OnMouseHover(int, int, IMouseMod*)
{
    mHovering = true;
    MarkDirty(false);
}

void IFaderControlText1::OnMouseLeave()
{
    mHovering = false;
    MarkDirty(false);
}

IRECT IFaderControlText1::GetDirtyRECT() const
{
    return Union(mRECT, mBoxRECT);
}

bool IFaderControlText1::BoxText(char* out, std::size_t outSize) const
{
    if (!out || outSize == 0)
        return false;
    // Emptied before the checks, so that each later return of false leaves an empty string.
    out[0] = '\0';
    const IParam* param = mPlug ? mPlug->GetParam(mParamIdx) : nullptr;
    if (!param)
        return false;
    char value[64];
    // Formatted only to learn whether the parameter has a text; what goes into out is built
    // separately below.
    param->FormatValueText(param->Value(), value, true);
    if (value[0] == '\0')
        return false;
    // Tests the control's own value, not the parameter's. With a unit label of "dB" the result is
    // "-INF dB" or, without showing units, "-INF".
    if (mShowMinusInfinity && GetValue() <= 0.0) {
        if (mShowUnit)
            std::snprintf(out, outSize, "%s %s", kMinusInfinity, param->UnitLabel());
        else
            std::snprintf(out, outSize, "%s", kMinusInfinity);
    } else {
        controls::FormatParamValue(param, mShowUnit, out, outSize);
    }
    return true;
}

bool IFaderControlText1::Draw(IGraphics* graphics)
{
    DrawHandle(graphics);
    char text[128];
    // BoxText runs only while hovering, and text is read only after it has succeeded.
    if (!mHovering || !BoxText(text, sizeof text))
        return true;
    const IChannelBlend blend = GetBlend();
    graphics->FillRoundedRect(&mBoxColor, &mBoxRECT, &blend, controls::kBoxCornerRadius, true);
    graphics->DrawTextInRect(&mText, text, &mBoxRECT);
    return true;
}
