// The rotary control: a film strip bound to a parameter, dragged vertically, stepped by the wheel,
// typed into through a prompt, reset by a double-click, with a value box while the mouse is over it.
#pragma once

#include "gui/framework/FrameForValue.h"
#include "gui/framework/IBitmapRef.h"
#include "gui/framework/IColor.h"
#include "gui/framework/IControl.h"
#include "gui/framework/IText.h"

// What every knob holds: the drag direction and how much travel sweeps the range.
class IKnobControlExt : public IControl {
public:
    enum Direction { kVertical = 0, kHorizontal = 1 };

    double Gearing() const { return mGearing; }

protected:
    IKnobControlExt(PluginBase* plug, const IRECTResize& layout, int paramIdx, int direction, double gearing)
        : IControl(plug, layout, paramIdx), mDirection(direction), mGearing(gearing)
    {
    }

    // 0 vertical; any other value horizontal.
    int mDirection;
    // Control heights (or widths) of travel for the whole range; larger is finer.
    double mGearing;
};

class IKnobMultiControlText_New : public IKnobControlExt {
public:
    IKnobMultiControlText_New(PluginBase* plug, int x, int y, int paramIdx, IBitmapRef* image, IText* style,
                              IColor* boxColor, bool showUnit, int direction, double gearing);

    void Rescale(double scaleX, double scaleY) override;
    // Option or the right button prompts; otherwise the unchanged value is pushed once.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    void OnMouseUp(int, int, IMouseMod*) override {}
    // Relative: shift is ten times finer, control or command twice as coarse. A knob of no extent
    // along its direction does not move.
    void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) override;
    // Inside the value box: the prompt; elsewhere: the default value.
    void OnMouseDoubleClick(int x, int y, IMouseMod* mod) override;
    void OnMouseWheel(int x, int y, IMouseMod* mod, int delta) override;
    void OnMouseHover(int x, int y, IMouseMod* mod) override;
    void OnMouseLeave() override;
    bool Draw(IGraphics* graphics) override;
    int DisplayedFrame() const override { return FrameForValue(GetValue(), mImage.N); }
    int DisplayedImageId() const override { return mUnscaledImage.ID; }

    const IRECT& ValueBox() const { return mBoxRECT; }
    const IRECT& ImageRect() const { return mImageRECT; }
    const IRECT& PromptRect() const { return mPromptRECT; }
    bool Hovering() const { return mHovering; }

private:
    IRECT mBoxRECT;
    IRECT mImageRECT;
    IRECT mPromptRECT;
    IRECT mUnscaledBoxRECT;
    IRECT mUnscaledImageRECT;
    IRECT mUnscaledPromptRECT;
    IColor mBoxColor;
    IBitmapRef mImage;
    IBitmapRef mUnscaledImage;
    bool mHovering = false;
    bool mShowUnit;
    IText mUnscaledText;
};
