// Steps the widget set shares: the wheel step of knobs and faders, the value text of a hovered
// control, rectangles and text sizes scaled by the GUI scale.
#pragma once

#include <cstddef>

#include "gui/framework/IMouseMod.h"
#include "gui/framework/IRECT.h"

class IControl;
class IGraphics;
class IParam;

namespace controls {

// Shift is ten times finer than the plain step, control or command five times coarser.
constexpr double kWheelStep = 0.01;
constexpr double kWheelStepFine = 0.001;
constexpr double kWheelStepCoarse = 0.05;
// Value boxes have rounded corners of this radius.
constexpr int kBoxCornerRadius = 2;

double WheelStep(const IMouseMod* mod);

// Runs push with the GUI's mouse-down flag set, then clears the flag (whatever it was before), so
// the change arrives at the plug-in as a user gesture. Without a GUI object push runs alone.
template <class Push> void AsMouseGesture(IGraphics* gui, Push&& push);

// The rectangle with left and right times the GUI scale x and top and bottom times the GUI scale y,
// each truncated toward zero.
IRECT ScaleByGui(const IRECT& unscaled, const IGraphics* gui);

// The bound parameter's display text of its current value, with its unit label when asked.
void FormatParamValue(const IParam* param, bool withUnit, char* out, std::size_t outSize);

// The size of a text style after a rescale by sy.
inline int ScaledTextSize(int unscaledSize, double sy)
{
    return static_cast<int>(unscaledSize * sy);
}

} // namespace controls

#include "gui/framework/IGraphics.h"

template <class Push> void controls::AsMouseGesture(IGraphics* gui, Push&& push)
{
    if (gui)
        gui->mMouseIsDown.store(true);
    push();
    if (gui)
        gui->mMouseIsDown.store(false);
}
