// The image controls without drag logic.
#include "gui/controls/IBitmapControlExt.h"

#include "core/PluginBase.h"
#include "gui/framework/FrameForValue.h"
#include "gui/framework/IGraphics.h"

namespace {

// Shows parameter or editor values as frames of an image and turns clicks into a new value or a
// command. The base class keeps the image twice, unscaled and at the current GUI scale, and
// drawing picks the frame from the control's value. A switch changes that value itself on a click,
// while the command controls leave it alone and pass their number to the plug-in's change handler.
// The colour parser at the end stands apart from the controls.
IRECTResize FrameLayout(int x, int y, const IBitmapRef* image)
{
    return image ? IRECTResize::Scaled(x, y, image->FrameWidth(), image->FrameHeight())
                 : IRECTResize::Scaled(x, y, 0, 0);
}

// Runs a GUI command in the plug-in's change handler; negative commands send nothing.
void SendCommand(PluginBase* plug, int command)
{
    // 0 is a valid command; only negative numbers mean that there is none.
    if (plug && command >= 0)
        plug->ParamChanged(command);
}

} // namespace

IBitmapControlExt::IBitmapControlExt(PluginBase* plug, int x, int y, IBitmapRef* image, int blendMode)
    : IBitmapControlExt(plug, x, y, -1, image, blendMode)
{
}

IBitmapControlExt::IBitmapControlExt(PluginBase* plug, int x, int y, int paramIdx, IBitmapRef* image,
                                     int blendMode)
    : IControl(plug, FrameLayout(x, y, image), paramIdx, IChannelBlend(blendMode, 1.0f)),
      mImage(image ? *image : IBitmapRef()), mUnscaledImage(mImage)
{
}

void IBitmapControlExt::Rescale(double scaleX, double scaleY)
{
    IControl::Rescale(scaleX, scaleY);
    // Scales from the unscaled copy each time, so repeated changes of size do not add up their
    // losses. Without a GUI the image stays as it was.
    if (IGraphics* gui = GetGUI())
        mImage = gui->GetRescaledBitmap(&mUnscaledImage, scaleX, scaleY);
}

int IBitmapControlExt::DisplayedFrame() const
{
    return FrameForValue(GetValue(), mImage.N);
}

bool IBitmapControlExt::Draw(IGraphics* graphics)
{
    const IChannelBlend blend = GetBlend();
    graphics->BlitBitmapFrame(&mImage, &mRECT, DisplayedFrame(), &blend);
    return true;
}

IRECT IBitmapControlExt::OpaqueArea(IGraphics* graphics, const IRECT& region) const
{
    if (mImage.Frames() != 1)
        return IRECT();
    const IChannelBlend blend = GetBlend();
    return graphics->OpaqueFrameArea(&mImage, &mRECT, 1, &blend, region);
}

IBackgroundControl::IBackgroundControl(PluginBase* plug, IBitmapRef* image)
    : IBitmapControlExt(plug, 0, 0, image, IChannelBlend::kBlendNone)
{
}

ISwitchControl_Ext::ISwitchControl_Ext(PluginBase* plug, int x, int y, int paramIdx, IBitmapRef* image)
    : IBitmapControlExt(plug, x, y, paramIdx, image, IChannelBlend::kBlendNone)
{
}

void ISwitchControl_Ext::OnMouseDown(int, int, IMouseMod*)
{
    // Slightly above 1 so that the last frame is still reached after rounding of the steps.
    constexpr double kWrapAbove = 1.001;
    const int n = Frames();
    // Spreads the frames evenly over 0 to 1. Three frames give steps of 0.5: 0, 0.5, 1, and then
    // 1.5 wraps to 0. With fewer than two frames the value toggles between 0 and 1.
    const double step = n >= 2 ? 1.0 / (n - 1) : 1.0;
    double value = GetValue() + step;
    if (value > kWrapAbove)
        value = 0.0;
    SetValue(value);
    MarkDirty(true);
}

IClickControl1::IClickControl1(PluginBase* plug, int x, int y, int command, IBitmapRef* image)
    : IBitmapControlExt(plug, x, y, image, IChannelBlend::kBlendNone), mCommand(command)
{
}

void IClickControl1::OnMouseDown(int, int, IMouseMod*)
{
    SendCommand(GetPlug(), mCommand);
    MarkDirty(false);
}

void IClickControl1::OnMouseUp(int, int, IMouseMod*)
{
    MarkDirty(false);
}

IInvisibleClickControl::IInvisibleClickControl(PluginBase* plug, const IRECT& area, int command)
    : IControl(plug, IRECTResize::Scaled(area), -1), mCommand(command)
{
}

void IInvisibleClickControl::OnMouseDown(int, int, IMouseMod*)
{
    SendCommand(GetPlug(), mCommand);
}

IColor ParseHexColor(const char* text, int alpha)
{
    // Stays 0 for a null or empty text, which gives black with the wanted alpha.
    unsigned long v = 0;
    if (text && text[0]) {
        for (const char* p = text + 1; *p; ++p) {
            const char c = *p;
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                break;
            // Only the last six digits matter for the three channels; keep the number bounded.
            v = ((v << 4) | static_cast<unsigned long>(digit)) & 0xFFFFFFFFul;
        }
    }
    // Splits the number into bytes: "#FF8040" gives 255, 128 and 64. With more than six digits red
    // would exceed 255, and the mask below keeps its low byte.
    const int red = static_cast<int>(v / 65536);
    const int green = static_cast<int>(v / 256 - (v / 65536) * 256);
    const int blue = static_cast<int>(v % 256);
    return IColor(alpha & 0xFF, red & 0xFF, green & 0xFF, blue & 0xFF);
}
