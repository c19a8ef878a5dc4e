// The chooser of an enumerated parameter.
#include "gui/controls/IMyPopupMenu.h"

// Sends a press to one of two base-class paths: the menu, or a push of the unchanged value when
// only the left button counts and mod is null or lacks it.
IMyPopupMenu::IMyPopupMenu(PluginBase* plug, int x, int y, int paramIdx, IBitmapRef* image, bool drawBitmap,
                           bool twoState, bool leftButtonOnly)
    : ParamMenuControl(plug, ImageLayout(x, y, image), paramIdx, image, drawBitmap, twoState),
      mLeftButtonOnly(leftButtonOnly)
{
}

void IMyPopupMenu::OnMouseDown(int, int, IMouseMod* mod)
{
    if (mLeftButtonOnly && !(mod && mod->L))
        PushUnchanged();
    else
        OpenParamMenu();
}
