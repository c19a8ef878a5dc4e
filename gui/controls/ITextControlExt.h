// Text and parameter popups: a static text with its own style, an invisible area that opens its
// parameter's menu, and the routing-slot chooser that shows a position's module and sends a command.
#pragma once

#include "core/StrBuf.h"
#include "gui/controls/ParamMenuControl.h"
#include "gui/framework/IBitmapRef.h"
#include "gui/framework/IControl.h"

class ITextControlExt : public IControl {
public:
    // text: copied; null gives an empty text.
    ITextControlExt(PluginBase* plug, const IRECT& area, IText* style, const char* text);

    void Rescale(double scaleX, double scaleY) override;
    // An empty text draws nothing (true); false when no font can be made for the style.
    bool Draw(IGraphics* graphics) override;
    // Replaces the text; answers whether it changed.
    bool SetText(const char* text) override;
    const char* Text() const { return mStr.Get(); }
    const char* DisplayedText() const override { return mStr.Get(); }

private:
    StrBuf mStr;
    IText mUnscaledText;
};

// An invisible area over a label: a click opens the menu of its parameter's display texts.
class IMyPopupMenuEmpty : public ParamMenuControl {
public:
    // rightOrShiftOnly: only a right click or a shift-left click opens the menu.
    IMyPopupMenuEmpty(PluginBase* plug, const IRECT& area, int paramIdx, bool rightOrShiftOnly);

    void OnMouseDown(int x, int y, IMouseMod* mod) override;

private:
    bool mRightOrShiftOnly;
};

// The routing-slot chooser: the image of the module a position holds. A click sends the command
// first; then, with clickSendsCommand, only the right button opens the module menu.
class IMyPopupRoutingMenuOstrel : public ParamMenuControl {
public:
    // A negative command sends nothing.
    IMyPopupRoutingMenuOstrel(PluginBase* plug, int x, int y, int paramIdx, int command, IBitmapRef* image,
                              bool drawImage, bool twoState, bool clickSendsCommand);

    void OnMouseDown(int x, int y, IMouseMod* mod) override;

private:
    int mCommand;
    bool mClickSendsCommand;
};
