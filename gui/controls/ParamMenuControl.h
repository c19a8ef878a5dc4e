// What the parameter popups share: the menu of the parameter's display texts in value order, shown
// modally with the choice pushed as a user gesture, the wheel that steps through the choices, and
// the optional image of the current choice (or, two-state, of the closed and the open menu).
#pragma once

#include "gui/framework/IBitmapRef.h"
#include "gui/framework/IControl.h"
#include "gui/framework/IPopupMenu.h"

class IParam;

class ParamMenuControl : public IControl {
public:
    void Rescale(double scaleX, double scaleY) override;
    // Nothing mapped to keys.
    bool OnKeyDown(int, int, int) override { return false; }
    // Steps through the choices; a positive delta moves towards the first.
    void OnMouseWheel(int x, int y, IMouseMod* mod, int delta) override;
    // Nothing without an image; else the frame of the choice, or of the menu's state when two-state.
    bool Draw(IGraphics* graphics) override;
    // 0 for a popup that draws no image.
    int DisplayedFrame() const override;
    int DisplayedImageId() const override { return mDrawImage ? mUnscaledImage.ID : 0; }

    const IPopupMenu& Menu() const { return mMenu; }
    int ItemCount() const { return mItemCount; }
    bool MenuOpen() const { return mMenuOpen; }

protected:
    // A parameter index of 0 or more fills the menu with its display texts, the current one
    // ticked. image may be null (an invisible area).
    ParamMenuControl(PluginBase* plug, const IRECTResize& layout, int paramIdx, const IBitmapRef* image,
                     bool drawImage, bool twoState);
    // The layout of an image control at (x, y): the image's frame size.
    static IRECTResize ImageLayout(int x, int y, const IBitmapRef* image);

    // Ticks the current index and shows the menu at the draw rectangle with the GUI's mouse-down
    // flag cleared (the menu counts as open meanwhile); then pushes the chosen index over
    // (items - 1), or the unchanged value when the menu was dismissed, with the mouse-down and left
    // flags set, and clears the mouse-down flag. Does nothing without a GUI object, for an index
    // below 0 or for fewer than 2 items.
    void OpenParamMenu();
    // Pushes the unchanged value and clears the GUI's mouse-down flag: a click that opens no menu.
    void PushUnchanged();

private:
    // The plug-in's parameter, or null.
    const IParam* Param() const;

    int mItemCount = 0;
    IPopupMenu mMenu;
    IBitmapRef mImage;
    IBitmapRef mUnscaledImage;
    bool mDrawImage;
    bool mTwoState;
    bool mMenuOpen = false;
};
