// Text and parameter popups.
#include "gui/controls/ITextControlExt.h"

#include <cstring>

#include "core/PluginBase.h"
#include "gui/controls/ValueGestures.h"
#include "gui/framework/IGraphics.h"

// Holds a styled text that needs no parameter, and two popups that only decide whether a press
// reaches the base class's OpenParamMenu. The text control keeps its unscaled style beside the one
// it draws with, so Rescale can start afresh each time. The routing chooser also sends its command
// ahead of the menu or the push.
ITextControlExt::ITextControlExt(PluginBase* plug, const IRECT& area, IText* style, const char* text)
    : IControl(plug, IRECTResize::Scaled(area), -1)
{
    if (style)
        mText = *style;
    mUnscaledText = mText;
    mStr.Set(text ? text : "");
}

void ITextControlExt::Rescale(double scaleX, double scaleY)
{
    IControl::Rescale(scaleX, scaleY);
    mText = mUnscaledText;
    // Computed from the unscaled size, so repeated rescales do not compound.
    mText.mSize = controls::ScaledTextSize(mUnscaledText.mSize, scaleY);
}

bool ITextControlExt::Draw(IGraphics* graphics)
{
    if (!mStr.Get()[0])
        return true;
    return graphics->DrawTextInRect(&mText, mStr.Get(), &mRECT);
}

bool ITextControlExt::SetText(const char* text)
{
    const char* next = text ? text : "";
    // Null compares as an empty text. No redraw is requested here; the result tells the caller
    // about the change.
    if (std::strcmp(mStr.Get(), next) == 0)
        return false;
    mStr.Set(next);
    return true;
}

IMyPopupMenuEmpty::IMyPopupMenuEmpty(PluginBase* plug, const IRECT& area, int paramIdx, bool rightOrShiftOnly)
    : ParamMenuControl(plug, IRECTResize::Scaled(area), paramIdx, nullptr, false, false),
      mRightOrShiftOnly(rightOrShiftOnly)
{
}

void IMyPopupMenuEmpty::OnMouseDown(int, int, IMouseMod* mod)
{
    const bool right = mod && mod->R;
    const bool shiftLeft = mod && mod->L && mod->S;
    // A null mod counts as neither click, so a restricted area ignores it and pushes nothing.
    if (mRightOrShiftOnly && !right && !shiftLeft)
        return;
    OpenParamMenu();
}

IMyPopupRoutingMenuOstrel::IMyPopupRoutingMenuOstrel(PluginBase* plug, int x, int y, int paramIdx,
                                                     int command, IBitmapRef* image, bool drawImage,
                                                     bool twoState, bool clickSendsCommand)
    : ParamMenuControl(plug, ImageLayout(x, y, image), paramIdx, image, drawImage, twoState),
      mCommand(command), mClickSendsCommand(clickSendsCommand)
{
}

void IMyPopupRoutingMenuOstrel::OnMouseDown(int, int, IMouseMod* mod)
{
    if (mCommand >= 0 && mPlug)
        mPlug->ParamChanged(mCommand);
    // A null mod counts as not the right button and takes the push path.
    if (mClickSendsCommand && !(mod && mod->R))
        PushUnchanged();
    else
        OpenParamMenu();
}
