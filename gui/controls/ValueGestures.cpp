// Steps the widget set shares.
#include "gui/controls/ValueGestures.h"

#include <cstdio>

#include "core/IParam.h"
#include "gui/framework/IControl.h"
#include "gui/framework/IGraphics.h"

namespace controls {

// Shift is tested first, so it wins when control is held too. A null mod gives the plain step.
double WheelStep(const IMouseMod* mod)
{
    if (mod && mod->S)
        return kWheelStepFine;
    if (mod && mod->C)
        return kWheelStepCoarse;
    return kWheelStep;
}

IRECT ScaleByGui(const IRECT& unscaled, const IGraphics* gui)
{
    const double sx = gui ? gui->GUIScaleX() : 1.0;
    const double sy = gui ? gui->GUIScaleY() : 1.0;
    // Each edge is truncated on its own: at scale 1.5 an edge at 5 becomes 7, and rectangles that
    // shared that edge still share it.
    return IRECT(static_cast<int>(unscaled.L * sx), static_cast<int>(unscaled.T * sy),
                 static_cast<int>(unscaled.R * sx), static_cast<int>(unscaled.B * sy));
}

void FormatParamValue(const IParam* param, bool withUnit, char* out, std::size_t outSize)
{
    if (!out || outSize == 0)
        return;
    // Emptied before the parameter check, so a null parameter leaves a terminated empty string.
    out[0] = '\0';
    if (!param)
        return;
    char value[64];
    param->FormatValueText(param->Value(), value, true);
    if (withUnit)
        std::snprintf(out, outSize, "%s %s", value, param->UnitLabel());
    else
        std::snprintf(out, outSize, "%s", value);
}

} // namespace controls
