// Rows of image buttons showing one enumerated parameter: five or three buttons with exactly one
// lit, and the two-button control of a three-state parameter (neither, first or second lit).
#pragma once

#include "core/TypedBuf.h"
#include "gui/framework/IBitmapRef.h"
#include "gui/framework/IControl.h"

// n buttons laid out evenly in the control's rectangle; button i stands for i / (n - 1). Each image
// has two frames: unlit, lit.
class IRadioButtonsControlN : public IControl {
public:
    enum Direction { kVertical = 0, kHorizontal = 1 };

    void Rescale(double scaleX, double scaleY) override;
    // Option restores the default; the right button prompts (prompting is off, so nothing happens);
    // otherwise the button under the point is chosen. The value is pushed in every case.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    bool Draw(IGraphics* graphics) override;
    int DisplayedImageId() const override { return mUnscaledImages[0].ID; }

    // Fills the button rectangles from the draw rectangle and the first button's image.
    void LayoutButtons();
    int NButtons() const { return mNButtons; }
    // Null outside the buttons.
    const IRECT* ButtonRect(int i) const { return i >= 0 && i < mRects.GetSize() ? &mRects[i] : nullptr; }

protected:
    IRadioButtonsControlN(PluginBase* plug, const IRECT& area, int paramIdx, int nButtons,
                          IBitmapRef** images, int direction, bool reversed);

private:
    static constexpr int kMaxButtons = 5;

    TypedBuf<IRECT> mRects;
    IBitmapRef mImages[kMaxButtons];
    IBitmapRef mUnscaledImages[kMaxButtons];
    int mNButtons;
    bool mReversed;
    int mDirection;
};

class IRadioButtonsControl_5 : public IRadioButtonsControlN {
public:
    IRadioButtonsControl_5(PluginBase* plug, const IRECT& area, int paramIdx, IBitmapRef* image0,
                           IBitmapRef* image1, IBitmapRef* image2, IBitmapRef* image3, IBitmapRef* image4,
                           int direction, bool reversed);
};

class IRadioButtonsControl_3 : public IRadioButtonsControlN {
public:
    IRadioButtonsControl_3(PluginBase* plug, const IRECT& area, int paramIdx, IBitmapRef* image0,
                           IBitmapRef* image1, IBitmapRef* image2, int direction, bool reversed);
};

// Two buttons on a three-state parameter (0, 1/2, 1). Clicking a lit button switches it off,
// clicking the other lights that one; every mouse button acts as the left one.
class IRadioButtonsControl_2 : public IControl {
public:
    IRadioButtonsControl_2(PluginBase* plug, const IRECT& area, int paramIdx, const IRECT& firstButton,
                           IBitmapRef* firstImage, const IRECT& secondButton, IBitmapRef* secondImage);

    void Rescale(double scaleX, double scaleY) override;
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    bool Draw(IGraphics* graphics) override;
    int DisplayedImageId() const override { return mUnscaledImages[0].ID; }

    const IRECT* ButtonRect(int i) const { return i >= 0 && i < mRects.GetSize() ? &mRects[i] : nullptr; }

private:
    static constexpr int kButtons = 2;
    static constexpr int kStates = 3;
    // The state 0, 1 or 2 of the current value.
    int State() const;

    TypedBuf<IRECT> mRects;
    TypedBuf<IRECT> mUnscaledRects;
    IBitmapRef mImages[kButtons];
    IBitmapRef mUnscaledImages[kButtons];
};
