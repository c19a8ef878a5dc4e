// A rectangle filled with one colour: the panel behind every other control of the window.
#pragma once

#include "gui/framework/IColor.h"
#include "gui/framework/IControl.h"

class IPanelControl : public IControl {
public:
    // Covers area as it stands: an all-zero layout, never moved or resized by a rescale.
    IPanelControl(PluginBase* plug, const IRECT& area, const IColor& color);

    bool Draw(IGraphics* graphics) override;
    const IColor& GetColor() const { return mColor; }

private:
    IColor mColor;
};
