// The background panel: one fill of its rectangle.
#include "gui/framework/IPanelControl.h"

#include "gui/framework/IGraphics.h"

IPanelControl::IPanelControl(PluginBase* plug, const IRECT& area, const IColor& color)
    : IControl(plug, IRECTResize(), -1), mColor(color)
{
    SetBounds(area);
    // The all-zero layout resolves to an empty rectangle, so a rescale that included this control
    // would replace area with 0, 0, 0, 0.
    SetTakesPartInRescale(false);
}

bool IPanelControl::Draw(IGraphics* graphics)
{
    const IChannelBlend blend = GetBlend();
    return graphics->FillRect(&mColor, &mRECT, &blend);
}
