// Linear faders: a handle image sliding along a travel, and the volume fader with its value box,
// "-INF" at the bottom, option-click for the default and right-click for the prompt.
#pragma once

#include <cstddef>

#include "gui/framework/IBitmapRef.h"
#include "gui/framework/IColor.h"
#include "gui/framework/IControl.h"
#include "gui/framework/IText.h"

class IFaderControl_New : public IControl {
public:
    // travel: the length along which the handle and its own length fit, in design units.
    IFaderControl_New(PluginBase* plug, int x, int y, int height, int travel, int paramIdx,
                      IBitmapRef* handleImage, bool horizontal, bool handleOnly);

    void Rescale(double scaleX, double scaleY) override;
    // Relative: shift is ten times finer, control or command twice as fast. A travel no longer
    // than the handle moves nothing.
    void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) override;
    bool Draw(IGraphics* graphics) override;
    int DisplayedImageId() const override { return mUnscaledHandleImage.ID; }
    bool HitTest(int x, int y) const override;

    virtual bool IsInHandle(int x, int y) const;
    // Puts the handle's centre under the point and pushes the value.
    virtual void MoveHandleTo(int x, int y);

    // The handle's rectangle at the current value and scale.
    IRECT HandleRect() const;
    int Travel() const { return mTravel; }
    int HandleLength() const { return mHandleLength; }

protected:
    // Pixels the handle's leading edge can move; 0 or less when the handle fills the travel.
    int FreeTravel() const { return mTravel - mHandleLength; }
    void DrawHandle(IGraphics* graphics);

    int mTravel;
    int mHandleLength;
    int mUnscaledTravel;
    int mUnscaledHandleLength;
    IBitmapRef mHandleImage;
    IBitmapRef mUnscaledHandleImage;
    int mHorizontal;
    bool mHandleOnly;
};

class IFaderControlText1 : public IFaderControl_New {
public:
    // The style's size is used reduced by 1. The value box may reach outside the fader; the
    // fader then redraws the union of both.
    IFaderControlText1(PluginBase* plug, int x, int y, int height, int travel, int paramIdx,
                       IBitmapRef* handleImage, IText* style, IRECT valueBox, IColor boxColor,
                       bool showMinusInfinity, bool showUnit);

    void Rescale(double scaleX, double scaleY) override;
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    void OnMouseUp(int x, int y, IMouseMod* mod) override;
    void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) override;
    void OnMouseDoubleClick(int x, int y, IMouseMod* mod) override;
    void OnMouseWheel(int x, int y, IMouseMod* mod, int delta) override;
    void OnMouseHover(int x, int y, IMouseMod* mod) override;
    void OnMouseLeave() override;
    bool Draw(IGraphics* graphics) override;
    IRECT GetDirtyRECT() const override;

    const IRECT& ValueBox() const { return mBoxRECT; }
    const IRECT& PromptRect() const { return mPromptRECT; }
    // The value box's text: "-INF" at the bottom of the range when asked for, else the parameter's
    // display text (with its unit when asked for). false, out empty, when the parameter has no text.
    bool BoxText(char* out, std::size_t outSize) const;

private:
    IRECT mBoxRECT;
    IRECT mPromptRECT;
    IRECT mUnscaledBoxRECT;
    IRECT mUnscaledPromptRECT;
    bool mHandlePressed = false;
    bool mShowMinusInfinity;
    IColor mBoxColor;
    bool mHovering = false;
    bool mShowUnit;
    IText mUnscaledText;
};
