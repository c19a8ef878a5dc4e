// Base of every element of the plug-in window: its normalized value, the parameter it is bound to,
// its layout and rectangles, the flags that decide whether and how it is drawn, and the mouse, key
// and value operations the GUI object calls.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/StrBuf.h"
#include "core/TypedBuf.h"
#include "gui/framework/IChannelBlend.h"
#include "gui/framework/IMouseMod.h"
#include "gui/framework/IRECT.h"
#include "gui/framework/IResize.h"
#include "gui/framework/IText.h"

class IGraphics;
class PluginBase;

class IControl : public IResize {
public:
    // A further parameter that a control shows besides its own.
    struct AuxParam {
        double mValue = 0.0;
        int mParamIdx = -1;
    };
    static constexpr int kDefaultTextEntryLength = 7;
    static constexpr int kMaxTooltipLength = 79;
    // The value prompt of a parameter without display texts: a box of this size centred on the control.
    static constexpr int kPromptWidth = 40;
    static constexpr int kPromptHeight = 16;

    // The rectangles start as the layout's first form unscaled; the first rescale gives the real
    // ones. paramIdx -1 binds no parameter. A bound control's default is the parameter's default
    // in normalized form; an unbound one has none (-1) until a value arrives from the plug-in side.
    IControl(PluginBase* plug, const IRECTResize& layout, int paramIdx = -1,
             IChannelBlend blend = IChannelBlend());
    ~IControl() override = default;
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;

    // ---- Events from the GUI object (main thread). Hidden and greyed controls receive none.
    // The right button prompts for a value.
    virtual void OnMouseDown(int x, int y, IMouseMod* mod);
    virtual void OnMouseUp(int /*x*/, int /*y*/, IMouseMod* /*mod*/) {}
    // dX, dY: movement since the last drag call.
    virtual void OnMouseDrag(int /*x*/, int /*y*/, int /*dX*/, int /*dY*/, IMouseMod* /*mod*/) {}
    // Restores the default value, if any, and pushes it.
    virtual void OnMouseDoubleClick(int x, int y, IMouseMod* mod);
    virtual void OnMouseWheel(int /*x*/, int /*y*/, IMouseMod* /*mod*/, int /*delta*/) {}
    // key: a GuiKeyCode. Answers whether the key was handled.
    virtual bool OnKeyDown(int /*x*/, int /*y*/, int /*key*/) { return false; }
    virtual void OnMouseHover(int /*x*/, int /*y*/, IMouseMod* /*mod*/) {}
    virtual void OnMouseLeave() {}
    virtual void OnFileDrop(const char* /*path*/) {}

    virtual bool Draw(IGraphics* graphics) = 0;
    // The part of region that Draw fills with opaque pixels, whatever lay there before: the controls
    // behind it need not draw there. Empty (the default) when unsure. Asked just before the draws of
    // a redraw, so it may only rest on what other threads do not change meanwhile.
    virtual IRECT OpaqueArea(IGraphics* /*graphics*/, const IRECT& /*region*/) const { return IRECT(); }

    // ---- Values.
    // A value from the plug-in side (host, preset, state, the editor's refreshes); never sent back.
    // A NaN value is ignored. Without a default the value becomes the default too and is drawn.
    virtual void ApplyParamValue(double normalized);
    virtual double GetValue() const { return mValue.load(); }
    // A value set as if the user had set it: a change is pushed to the plug-in. NaN is ignored.
    virtual void ApplyUserValue(double normalized);
    virtual void SetDefaultValue(double normalized) { mDefaultValue.store(normalized); }
    virtual void SetBounds(const IRECT& rect);
    // The result of a text entry opened for a control without a parameter.
    virtual void OnTextEntryDone(const char* /*text*/) {}
    virtual void Hide(bool hide);
    virtual void SuppressDrawing(bool suppress);
    virtual void GreyOut(bool grey);
    virtual void Dim(bool dim);
    virtual bool HitTest(int x, int y) const { return mTargetRECT.Contains(x, y); }
    // The area the control draws into: the draw rectangle, or more for a control whose drawing
    // reaches outside it. A dirty control has all of it redrawn.
    virtual IRECT GetDirtyRECT() const { return mRECT; }
    // Clamps the value, marks the control for drawing and, with push, hands the value to the
    // plug-in (SetParameterFromGUI) when the control is bound, then refreshes its displays.
    virtual void MarkDirty(bool push);
    // After drawing: the control stays dirty when it asked for one more pass (the redraw flag) or
    // when it was marked dirty again, from any thread, since its draw began.
    virtual void ClearDirty();
    virtual bool NeedsRedraw() const { return mDirtySerial.load() != mCleanSerial; }
    virtual void OnIdle() {}
    // auxIndex must come from FindAuxParam; others are ignored.
    virtual void ApplyAuxParamValue(int auxIndex, double normalized);
    // A text control replaces its text and answers whether it changed; others show no text (false).
    virtual bool SetText(const char* /*text*/) { return false; }
    // What the control shows, for descriptions of the editor: the image frame (from 1; 0 for a
    // control without one) and the text (null for a control without one).
    virtual int DisplayedFrame() const { return 0; }
    virtual const char* DisplayedText() const { return nullptr; }
    // The resource id of the image the control shows (its first for several); 0 for none.
    virtual int DisplayedImageId() const { return 0; }

    // ---- Prompts: a menu of the display texts or a text entry, for a bound control with prompting
    // enabled. Without an area: the draw rectangle for a parameter with display texts, else a
    // kPromptWidth x kPromptHeight box centred on the control.
    void PromptForValue();
    void PromptForValue(IRECT* area);

    // Position of the first auxiliary entry bound to the parameter, or -1.
    int FindAuxParam(int paramIdx) const;
    // The value becomes the bound parameter's current normalized value; nothing is sent.
    void SyncValueWithParam();
    // Keeps the first kMaxTooltipLength characters; null empties it.
    void SetTooltip(const char* text);
    const char* GetTooltip() const { return mTooltip.Get(); }

    // Text controls that show this control's value (display text and unit) and parameter name
    // after every push; not owned.
    void SetValueDisplay(IControl* display) { mValDisplayControl = display; }
    void SetNameDisplay(IControl* display) { mNameDisplayControl = display; }

    // Called by the GUI object right before Draw: changes from here on keep the control dirty.
    void BeginDraw()
    {
        mDrawSerial = mDirtySerial.load();
        mDrawPending = true;
    }

    int ParamIdx() const { return mParamIdx; }
    double DefaultValue() const { return mDefaultValue.load(); }
    // Range into which MarkDirty forces the value.
    void SetClamp(double low, double high)
    {
        mClampLow = low;
        mClampHigh = high;
    }
    bool IsHidden() const { return mHidden.load(std::memory_order_relaxed); }
    bool IsGreyed() const { return mGreyed.load(std::memory_order_relaxed); }
    bool IsDrawingSuppressed() const { return mDrawingSuppressed.load(std::memory_order_relaxed); }
    bool WantsRedraw() const { return mRedraw.load(); }
    // Keeps the control dirty for one more drawing pass after the next pass that draws it.
    void SetRedraw() { mRedraw.store(true); }
    bool PromptDisabled() const { return mDisablePrompt; }
    void DisablePrompt(bool disable) { mDisablePrompt = disable; }
    bool DblAsSingleClick() const { return mDblAsSingleClick; }
    bool MOWhenGreyed() const { return mMOWhenGreyed; }
    int TextEntryLength() const { return mTextEntryLength; }
    const IRECT& GetRECT() const { return mRECT; }
    const IRECT& GetTargetRECT() const { return mTargetRECT; }
    const IText& GetText() const { return mText; }
    IChannelBlend GetBlend() const { return IChannelBlend(mBlendMethod, mBlendWeight.load()); }
    PluginBase* GetPlug() const { return mPlug; }
    // The plug-in's GUI object, or null.
    IGraphics* GetGUI() const;

protected:
    void SetValue(double normalized) { mValue.store(normalized); }

    int mTextEntryLength = kDefaultTextEntryLength;
    IText mText;
    PluginBase* mPlug;
    IRECT mRECT;
    IRECT mTargetRECT;
    int mParamIdx;
    TypedBuf<AuxParam> mAuxParams;
    double mClampLow = 0.0;
    double mClampHigh = 1.0;
    bool mDisablePrompt = true;
    bool mDblAsSingleClick = false;
    bool mMOWhenGreyed = false;

private:
    void RefreshDisplays();

    // Written by host, audio and main threads, read by drawing on the main thread.
    std::atomic<double> mValue{0.0};
    std::atomic<double> mDefaultValue{-1.0};
    // Every request to draw counts up; the control is clean when the count matches the one its
    // last complete draw began at. A request never gets lost between a draw and its ClearDirty.
    std::atomic<uint32_t> mDirtySerial{1};
    uint32_t mCleanSerial = 0;
    uint32_t mDrawSerial = 0;
    bool mDrawPending = false;
    std::atomic<bool> mHidden{false};
    std::atomic<bool> mDrawingSuppressed{false};
    std::atomic<bool> mGreyed{false};
    std::atomic<bool> mRedraw{false};
    int mBlendMethod;
    std::atomic<float> mBlendWeight;
    IControl* mValDisplayControl = nullptr;
    IControl* mNameDisplayControl = nullptr;
    StrBuf mTooltip;
};
