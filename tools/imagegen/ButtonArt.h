// Buttons, lamps, choosers and the fader cap: the small controls, each drawn into a frame-sized canvas.
#pragma once

#include "tools/imagegen/Canvas.h"

namespace ButtonArt {

// A push button with a text; lit tints the face and lights the text in the lit colour.
void TextButton(Canvas& canvas, float w, float h, bool lit, const Colour& litColour, const char* text,
                float textSize);
// A button whose only content is a lamp strip along its top edge.
void LampButton(Canvas& canvas, float w, float h, bool lit, const Colour& litColour);
// The power symbol; green when on.
void PowerButton(Canvas& canvas, float w, float h, bool on);
// A round lamp filling the frame.
void Lamp(Canvas& canvas, float w, float h, bool on, const Colour& litColour);
// A slide switch: the knob left when off, right and lit when on.
void SlideSwitch(Canvas& canvas, float w, float h, bool on);
// Two chain links; lit blue when on.
void LinkButton(Canvas& canvas, float w, float h, bool on);

enum class FilterShape { LowShelf, HighShelf, Bell };
// A button showing a filter's response curve.
void FilterShapeButton(Canvas& canvas, float w, float h, FilterShape shape);

enum class Glyph { Previous, Next, List };
// A small button with an arrow or list symbol; pressed lights it.
void GlyphButton(Canvas& canvas, float w, float h, Glyph glyph, bool pressed);

// A display box showing one entry's text, with a small menu arrow at its right unless the box is narrow.
// A tag colour with alpha above 0 marks the entry's family with a strip at the left.
void Chooser(Canvas& canvas, float w, float h, const char* text, float textSize, const Colour& tag,
             bool open = false);
// A vertical chooser box whose text may take two lines ("Input\nMeter").
void TallChooser(Canvas& canvas, float w, float h, const char* text, const Colour& tag);

// The fader's cap, centred in the frame.
void FaderCap(Canvas& canvas, float w, float h);

} // namespace ButtonArt
