// The chooser of an enumerated parameter: an image of the current choice; a click opens the menu of
// the parameter's display texts with the current one ticked, the wheel steps through them.
#pragma once

#include "gui/controls/ParamMenuControl.h"

class IMyPopupMenu : public ParamMenuControl {
public:
    // drawBitmap false makes an invisible click area; twoState: frame 1 closed, frame 2 while the
    // menu is open; leftButtonOnly: a press without the left button opens no menu (the unchanged
    // value is pushed).
    IMyPopupMenu(PluginBase* plug, int x, int y, int paramIdx, IBitmapRef* image, bool drawBitmap,
                 bool twoState, bool leftButtonOnly);

    void OnMouseDown(int x, int y, IMouseMod* mod) override;

private:
    bool mLeftButtonOnly;
};
