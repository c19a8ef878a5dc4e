// The parameter popups' menu, wheel and image.
#include "gui/controls/ParamMenuControl.h"

#include <algorithm>

#include "core/PluginBase.h"
#include "gui/framework/FrameForValue.h"
#include "gui/framework/IGraphics.h"

namespace {

// Links a parameter's display texts to a normalized value through the item index. The constructor
// fills the menu and fixes mItemCount; OpenParamMenu and OnMouseWheel then store index /
// (mItemCount - 1) and push it. Both refuse fewer than two items, which also keeps that divisor
// above zero.
constexpr int kClosedFrame = 1;
constexpr int kOpenFrame = 2;

} // namespace

// mUnscaledImage is copied from mImage, which works because mImage is declared first in the class.
ParamMenuControl::ParamMenuControl(PluginBase* plug, const IRECTResize& layout, int paramIdx,
                                   const IBitmapRef* image, bool drawImage, bool twoState)
    : IControl(plug, layout, paramIdx), mImage(image ? *image : IBitmapRef()), mUnscaledImage(mImage),
      mDrawImage(drawImage), mTwoState(twoState)
{
    const IParam* param = Param();
    if (!param)
        return;
    mItemCount = param->DisplayTextCount();
    for (int i = 0; i < mItemCount; ++i)
        mMenu.AddItem(param->DisplayTextFor(i));
    mMenu.CheckOnlyItem(static_cast<int>(param->Value()));
}

IRECTResize ParamMenuControl::ImageLayout(int x, int y, const IBitmapRef* image)
{
    return image ? IRECTResize::Scaled(x, y, image->FrameWidth(), image->FrameHeight())
                 : IRECTResize::Scaled(x, y, 0, 0);
}

const IParam* ParamMenuControl::Param() const
{
    return mPlug && mParamIdx >= 0 ? mPlug->GetParam(mParamIdx) : nullptr;
}

void ParamMenuControl::Rescale(double scaleX, double scaleY)
{
    IControl::Rescale(scaleX, scaleY);
    IGraphics* gui = GetGUI();
    // An empty image is left alone, so invisible areas ask for no bitmap.
    if (gui && !mUnscaledImage.Empty())
        mImage = gui->GetRescaledBitmap(&mUnscaledImage, scaleX, scaleY);
}

void ParamMenuControl::OpenParamMenu()
{
    IGraphics* gui = GetGUI();
    const IParam* param = Param();
    if (!gui || !param || mItemCount < 2)
        return;
    mMenu.CheckOnlyItem(static_cast<int>(param->Value()));
    mMenu.SetChosenItemIdx(-1);
    gui->mMouseIsDown.store(false);
    // Set only around the modal call, so a two-state image drawn meanwhile shows its open frame.
    mMenuOpen = true;
    IRECT area = mRECT;
    IPopupMenu* chosen = gui->CreateIPopupMenu(&mMenu, &area);
    mMenuOpen = false;
    gui->mMouseIsDown.store(true);
    IMouseMod mod = gui->mLastMouseMod.load();
    // Only the left flag is changed; the other modifiers stay as last recorded.
    mod.L = true;
    gui->mLastMouseMod.store(mod);
    const int index = chosen == &mMenu ? mMenu.GetChosenItemIdx() : -1;
    if (index >= 0 && index < mItemCount) {
        mMenu.CheckOnlyItem(index);
        // The third of five items gives 2 / 4 = 0.5.
        SetValue(static_cast<double>(index) / (mItemCount - 1));
    }
    // Pushes whatever value is now current, including one just set above. The mouse-down flag is
    // cleared only after MarkDirty, so the push still sees it set.
    PushUnchanged();
}

void ParamMenuControl::PushUnchanged()
{
    SetRedraw();
    MarkDirty(true);
    if (IGraphics* gui = GetGUI())
        gui->mMouseIsDown.store(false);
}

void ParamMenuControl::OnMouseWheel(int, int, IMouseMod*, int delta)
{
    const IParam* param = Param();
    if (!param || mItemCount < 2)
        return;
    // Starts from the parameter's own value, not the control's. At index 2 a delta of 1 gives 1;
    // past either end the index stays put, yet the value is still pushed.
    const int index = std::clamp(static_cast<int>(param->Value()) - delta, 0, mItemCount - 1);
    SetValue(static_cast<double>(index) / (mItemCount - 1));
    SetRedraw();
    MarkDirty(true);
}

bool ParamMenuControl::Draw(IGraphics* graphics)
{
    if (!mDrawImage)
        return true;
    const IChannelBlend blend = GetBlend();
    graphics->BlitBitmapFrame(&mImage, &mRECT, DisplayedFrame(), &blend);
    return true;
}

int ParamMenuControl::DisplayedFrame() const
{
    if (!mDrawImage)
        return 0;
    return mTwoState ? (mMenuOpen ? kOpenFrame : kClosedFrame) : FrameForValue(GetValue(), mImage.N);
}
