// The value half of the control base: values from the plug-in and the user, dirty bookkeeping.
#include "gui/framework/IControl.h"

#include <cmath>

#include "core/PluginBase.h"

IControl::IControl(PluginBase* plug, int paramIdx, IChannelBlend blend)
    : mPlug(plug), mParamIdx(paramIdx), mBlendMethod(blend.mMethod), mBlendWeight(blend.mWeight)
{
    const IParam* param = plug && paramIdx >= 0 ? plug->GetParam(paramIdx) : nullptr;
    if (param)
        mDefaultValue = param->ToNormalized(param->Default());
}

void IControl::ApplyParamValue(double normalized)
{
    if (std::isnan(normalized))
        return;
    if (mDefaultValue < 0.0) {
        SetValue(normalized);
        mDefaultValue = normalized;
        return;
    }
    const double value = GetValue();
    if (normalized != value || std::isnan(value)) {
        SetValue(normalized);
        MarkDirty(false);
        SetRedraw();
    }
}

void IControl::ApplyUserValue(double normalized)
{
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
    mBlendWeight.store(grey ? IChannelBlend::kDimmedWeight : 1.0f, std::memory_order_relaxed);
    MarkDirty(false);
}

void IControl::Dim(bool dim)
{
    mBlendWeight.store(dim ? IChannelBlend::kDimmedWeight : 1.0f, std::memory_order_relaxed);
    MarkDirty(false);
}

void IControl::MarkDirty(bool push)
{
    const double value = GetValue();
    if (value < mClampLow)
        SetValue(mClampLow);
    else if (value > mClampHigh)
        SetValue(mClampHigh);
    mDirty.store(true, std::memory_order_relaxed);
    if (push && mPlug && mParamIdx >= 0)
        mPlug->SetParameterFromGUI(mParamIdx, GetValue());
}

void IControl::ClearDirty()
{
    mDirty.store(mRedraw.load(std::memory_order_relaxed), std::memory_order_relaxed);
    mRedraw.store(false, std::memory_order_relaxed);
}

void IControl::ApplyAuxParamValue(int auxIndex, double normalized)
{
    if (auxIndex < 0 || auxIndex >= mAuxParams.GetSize() || std::isnan(normalized))
        return;
    AuxParam& aux = mAuxParams[auxIndex];
    if (aux.mValue != normalized) {
        aux.mValue = normalized;
        MarkDirty(false);
        SetRedraw();
    }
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
    SetValue(param->CurrentNormalized());
    SetRedraw();
}
