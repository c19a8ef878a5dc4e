// GUI size, control rescaling and the per-tick plug-in hook.
#include "core/PluginBase.h"
#include "gui/framework/IGraphics.h"

bool IGraphics::ResizeGUI(int width, int height, bool keepControls)
{
    mWidth = width;
    mHeight = height;
    if (!keepControls) {
        ResetMouseState();
        mMouseOver = -1;
        DeleteAllControls();
    }
    CreateDrawSurfaces();
    // The new back buffer holds nothing yet: the next redraw covers every control.
    MarkAllControlsDirty(false);
    return mPlug ? mPlug->RequestEditorResize(width, height, keepControls) : false;
}

void IGraphics::RescaleControls(int refX, int refY, double scaleX, double scaleY)
{
    if (mRescaling)
        return;
    mRescaling = true;
    for (int i = 0; i < mControls.GetSize(); ++i) {
        IControl* control = mControls.Get(i);
        if (!control->TakesPartInRescale())
            continue;
        control->SetReference(refX, refY);
        control->SetScale(scaleX, scaleY);
        control->Rescale(scaleX, scaleY);
        control->SetBounds(control->GetScaledRect());
        control->MarkDirty(false);
    }
    mRescaling = false;
    // The controls hold what they show again: copies no control asked for go now.
    mRetiredScaled.clear();
}

void IGraphics::CallPluginGUITick()
{
    if (mPlug)
        mPlug->EditorIdle();
}
