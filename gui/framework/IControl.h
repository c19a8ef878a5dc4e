// Base of every element of the plug-in window: its normalized value, the parameter it is bound to,
// its rectangles and the flags that decide whether and how it is drawn.
#pragma once

#include <atomic>

#include "core/TypedBuf.h"
#include "gui/framework/IChannelBlend.h"
#include "gui/framework/IRECT.h"

class IGraphics;
class PluginBase;

class IControl {
public:
    // A further parameter that a control shows besides its own.
    struct AuxParam {
        double mValue = 0.0;
        int mParamIdx = -1;
    };

    // paramIdx -1 binds no parameter. A bound control's default is the parameter's default in
    // normalized form; an unbound one has none (-1) until a value arrives from the plug-in side.
    IControl(PluginBase* plug, int paramIdx = -1, IChannelBlend blend = IChannelBlend());
    virtual ~IControl() = default;
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;

    virtual bool Draw(IGraphics* graphics) = 0;

    // A value from the plug-in side (host, preset, state, the editor's refreshes); never sent back.
    // A NaN value is ignored.
    virtual void ApplyParamValue(double normalized);
    virtual double GetValue() const { return mValue.load(std::memory_order_relaxed); }
    // A value set as if the user had set it: a change is pushed to the plug-in. NaN is ignored.
    virtual void ApplyUserValue(double normalized);
    virtual void SetDefaultValue(double normalized) { mDefaultValue = normalized; }
    virtual void SetBounds(const IRECT& rect);
    virtual void Hide(bool hide);
    virtual void SuppressDrawing(bool suppress);
    virtual void GreyOut(bool grey);
    virtual void Dim(bool dim);
    virtual bool HitTest(int x, int y) const { return mTargetRECT.Contains(x, y); }
    // Clamps the value, marks the control for drawing and, with push, hands the value to the
    // plug-in (SetParameterFromGUI) when the control is bound.
    virtual void MarkDirty(bool push);
    // After drawing: dirty takes the redraw flag, so a control that asked for one more pass gets it.
    virtual void ClearDirty();
    virtual bool NeedsRedraw() const { return mDirty.load(std::memory_order_relaxed); }
    virtual void OnIdle() {}
    // auxIndex must come from FindAuxParam.
    virtual void ApplyAuxParamValue(int auxIndex, double normalized);

    // Position of the first auxiliary entry bound to the parameter, or -1.
    int FindAuxParam(int paramIdx) const;
    // The value becomes the bound parameter's current normalized value; nothing is sent.
    void SyncValueWithParam();

    int ParamIdx() const { return mParamIdx; }
    double DefaultValue() const { return mDefaultValue; }
    // Range into which MarkDirty forces the value.
    void SetClamp(double low, double high)
    {
        mClampLow = low;
        mClampHigh = high;
    }
    bool IsHidden() const { return mHidden.load(std::memory_order_relaxed); }
    bool IsGreyed() const { return mGreyed.load(std::memory_order_relaxed); }
    bool IsDrawingSuppressed() const { return mDrawingSuppressed.load(std::memory_order_relaxed); }
    bool WantsRedraw() const { return mRedraw.load(std::memory_order_relaxed); }
    const IRECT& GetRECT() const { return mRECT; }
    const IRECT& GetTargetRECT() const { return mTargetRECT; }
    IChannelBlend GetBlend() const
    {
        return IChannelBlend(mBlendMethod, mBlendWeight.load(std::memory_order_relaxed));
    }
    PluginBase* GetPlug() const { return mPlug; }

protected:
    void SetValue(double normalized) { mValue.store(normalized, std::memory_order_relaxed); }
    void SetRedraw() { mRedraw.store(true, std::memory_order_relaxed); }

    PluginBase* mPlug;
    IRECT mRECT;
    IRECT mTargetRECT;
    int mParamIdx;
    TypedBuf<AuxParam> mAuxParams;
    double mDefaultValue = -1.0;
    double mClampLow = 0.0;
    double mClampHigh = 1.0;

private:
    // Written by host, audio and main threads, read by drawing on the main thread.
    std::atomic<double> mValue{0.0};
    std::atomic<bool> mDirty{true};
    std::atomic<bool> mHidden{false};
    std::atomic<bool> mDrawingSuppressed{false};
    std::atomic<bool> mGreyed{false};
    std::atomic<bool> mRedraw{false};
    int mBlendMethod;
    std::atomic<float> mBlendWeight;
};
