// Knob film strips: a shaded body, a pointer and a value arc sweeping 270 degrees over the frames.
#pragma once

#include "tools/imagegen/Canvas.h"
#include "tools/imagegen/Palette.h"

namespace KnobArt {

// The pointer sweeps from 135 degrees left of twelve o'clock to 135 degrees right of it.
inline constexpr float kSweepDegrees = 270.0f;

// One frame of a knob of w x h units whose bottom boxHeight units are left clear for the value box (the
// panel's label shows there until the box covers it). position runs from 0 to 1; detents above 1 draws that
// many marks for a stepped knob.
void Knob(Canvas& canvas, float w, float h, float boxHeight, float position,
          const Palette::KnobColours& colours, int detents = 0);

} // namespace KnobArt
