// The control base: values from the plug-in and the user, dirty bookkeeping, prompts and displays.
#include "gui/framework/IControl.h"

#include <cmath>
#include <cstdio>

#include "core/PluginBase.h"
#include "gui/framework/IGraphics.h"

IControl::IControl(PluginBase* plug, const IRECTResize& layout, int paramIdx, IChannelBlend blend)
    : IResize(layout), mPlug(plug), mParamIdx(paramIdx), mBlendMethod(blend.mMethod),
      mBlendWeight(blend.mWeight)
{
    mRECT = IRECT(layout.x.value, layout.y.value, layout.x.value + layout.w.value,
                  layout.y.value + layout.h.value);
    mTargetRECT = mRECT;
    // Without a parameter the default stays at -1, which ApplyParamValue and OnMouseDoubleClick
    // read as "no default".
    const IParam* param = plug && paramIdx >= 0 ? plug->GetParam(paramIdx) : nullptr;
    if (param)
        mDefaultValue.store(param->ToNormalized(param->Default()));
}

IGraphics* IControl::GetGUI() const
{
    return mPlug ? mPlug->GetGUI() : nullptr;
}

void IControl::OnMouseDown(int, int, IMouseMod* mod)
{
    if (mod && mod->R)
        PromptForValue();
}

void IControl::OnMouseDoubleClick(int, int, IMouseMod*)
{
    const double defaultValue = DefaultValue();
    if (defaultValue >= 0.0) {
        SetValue(defaultValue);
        MarkDirty(true);
    }
}

void IControl::ApplyParamValue(double normalized)
{
    if (std::isnan(normalized))
        return;
    // This branch comes before the comparison with the current value, so a first value of 0, equal
    // to the initial one, still becomes the default.
    if (DefaultValue() < 0.0) {
        // The first value from the plug-in side is the default of an unbound control; it is drawn.
        SetValue(normalized);
        mDefaultValue.store(normalized);
        MarkDirty(false);
        return;
    }
    const double value = GetValue();
    if (normalized != value || std::isnan(value)) {
        SetValue(normalized);
        MarkDirty(false);
        // On top of the mark, this keeps the control dirty for one pass more after the next draw.
        SetRedraw();
    }
}

void IControl::ApplyUserValue(double normalized)
{
    // An unchanged value stops here, so the plug-in is not sent the same value again.
    if (std::isnan(normalized) || normalized == GetValue())
        return;
    SetValue(normalized);
    MarkDirty(true);
    SetRedraw();
}

void IControl::SetBounds(const IRECT& rect)
{
    mRECT = rect;
    mTargetRECT = rect;
}

void IControl::Hide(bool hide)
{
    mHidden.store(hide, std::memory_order_relaxed);
    SetRedraw();
    MarkDirty(false);
}

void IControl::SuppressDrawing(bool suppress)
{
    mDrawingSuppressed.store(suppress, std::memory_order_relaxed);
    SetRedraw();
    MarkDirty(false);
}

void IControl::GreyOut(bool grey)
{
    mGreyed.store(grey, std::memory_order_relaxed);
    mBlendWeight.store(grey ? IChannelBlend::kDimmedWeight : 1.0f);
    MarkDirty(false);
}

// Writes the same blend weight as GreyOut, so the later of the two calls decides it; the greyed
// flag is left alone.
void IControl::Dim(bool dim)
{
    mBlendWeight.store(dim ? IChannelBlend::kDimmedWeight : 1.0f);
    MarkDirty(false);
}

void IControl::MarkDirty(bool push)
{
    // Clamping comes first, so the plug-in gets a value within the range: with the limits 0 and 1,
    // a value of 1.2 is sent as 1. A NaN passes both comparisons unchanged.
    const double value = GetValue();
    if (value < mClampLow)
        SetValue(mClampLow);
    else if (value > mClampHigh)
        SetValue(mClampHigh);
    // Counted after the value is stored, so a draw that began at the older count cannot make the
    // control clean.
    mDirtySerial.fetch_add(1);
    if (!push)
        return;
    if (mPlug && mParamIdx >= 0)
        mPlug->SetParameterFromGUI(mParamIdx, GetValue());
    // Comes after the push because the display texts are read from the parameter, not from this
    // control's value.
    RefreshDisplays();
}

void IControl::RefreshDisplays()
{
    const IParam* param = mPlug ? mPlug->GetParam(mParamIdx) : nullptr;
    if (!param)
        return;
    if (mValDisplayControl) {
        char value[64];
        param->FormatValueText(param->Value(), value, true);
        char text[128];
        std::snprintf(text, sizeof text, "%s %s", value, param->UnitLabel());
        // The display is marked only when its text changed, and without push, so showing a value
        // never sends one.
        if (mValDisplayControl->SetText(text))
            mValDisplayControl->MarkDirty(false);
    }
    if (mNameDisplayControl && mNameDisplayControl->SetText(param->ParamName()))
        mNameDisplayControl->MarkDirty(false);
}

void IControl::ClearDirty()
{
    // Takes the count noted by BeginDraw, not the current one. If the draw began at 5 and another
    // thread marked the control meanwhile, the count is 6, the clean count becomes 5 and the
    // control stays dirty. Without a BeginDraw the current count is taken.
    const uint32_t drawn = mDrawPending ? mDrawSerial : mDirtySerial.load();
    mDrawPending = false;
    // One more pass was asked for: stay dirty whatever was drawn.
    if (mRedraw.exchange(false))
        mDirtySerial.fetch_add(1);
    mCleanSerial = drawn;
}

void IControl::ApplyAuxParamValue(int auxIndex, double normalized)
{
    if (auxIndex < 0 || auxIndex >= mAuxParams.GetSize() || std::isnan(normalized))
        return;
    AuxParam& aux = mAuxParams[auxIndex];
    if (aux.mValue != normalized) {
        aux.mValue = normalized;
        // Goes through MarkDirty without push: the auxiliary value is shown, and nothing is sent
        // to the plug-in.
        MarkDirty(false);
        SetRedraw();
    }
}

void IControl::PromptForValue()
{
    PromptForValue(nullptr);
}

void IControl::PromptForValue(IRECT* area)
{
    IGraphics* gui = GetGUI();
    IParam* param = mPlug ? mPlug->GetParam(mParamIdx) : nullptr;
    // mDisablePrompt starts out true, so a control opens no prompt until prompting has been
    // enabled for it.
    if (!gui || !param || mDisablePrompt)
        return;
    IRECT box;
    if (area) {
        box = *area;
    } else if (param->DisplayTextCount() > 0) {
        box = mRECT;
    } else {
        // The centre is truncated to whole pixels: edges 10 and 51 give 30.5, so cx is 30 and the
        // box runs from 10 to 50.
        const int cx = static_cast<int>(static_cast<float>(mRECT.L + mRECT.R) * 0.5f);
        const int cy = static_cast<int>(static_cast<float>(mRECT.T + mRECT.B) * 0.5f);
        box = IRECT(cx - kPromptWidth / 2, cy - kPromptHeight / 2, cx + kPromptWidth / 2,
                    cy + kPromptHeight / 2);
    }
    gui->OpenValueEditor(this, param, &box);
    SetRedraw();
}

int IControl::FindAuxParam(int paramIdx) const
{
    for (int i = 0; i < mAuxParams.GetSize(); ++i)
        if (mAuxParams[i].mParamIdx == paramIdx)
            return i;
    return -1;
}

void IControl::SyncValueWithParam()
{
    const IParam* param = mPlug ? mPlug->GetParam(mParamIdx) : nullptr;
    if (!param)
        return;
    // Stored directly, without MarkDirty, so the clamp is not applied here and the parameter is
    // not written back.
    SetValue(param->CurrentNormalized());
    SetRedraw();
}

void IControl::SetTooltip(const char* text)
{
    mTooltip.Set(text, kMaxTooltipLength);
}
