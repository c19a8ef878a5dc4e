// The VU meter's layers (scale, unlit scale, needles, glass) and the gain-reduction bar and its base.
#pragma once

#include "tools/imagegen/Canvas.h"

namespace MeterArt {

// The scale of a VU meter w x h; lit false gives the dimmed scale shown while bypassed.
void VuScale(Canvas& canvas, float w, float h, bool lit);
// The glass over the needles: bezel, reflection and the needle's pivot cover.
void VuGlass(Canvas& canvas, float w, float h);
// One needle at position 0 (rest) to 1 (full scale); held draws the held reading's needle.
void VuNeedle(Canvas& canvas, float w, float h, float position, bool held);

// The empty slot of a gain-reduction bar with its scale marks.
void BarBase(Canvas& canvas, float w, float h);
// The lit part of a bar, growing down from the top: segments of segments lit, in the colour.
void Bar(Canvas& canvas, float w, float h, int lit, int segments, const Colour& top, const Colour& bottom);

} // namespace MeterArt
