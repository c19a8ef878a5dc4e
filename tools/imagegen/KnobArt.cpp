// Knob frames: track and value arc outside, a shaded body with a shadow, and a pointer line.
#include "tools/imagegen/KnobArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace KnobArt {

void Knob(Canvas& canvas, float w, float h, float boxHeight, float position,
          const Palette::KnobColours& colours, int detents)
{
    const float side = std::min(w, h - boxHeight);
    const float cx = w / 2, cy = side / 2;
    const float ring = side / 2 - 1.6f; // centre line of the value arc
    const float ringWidth = std::max(1.8f, side * 0.055f);
    const float body = ring - ringWidth / 2 - std::max(2.0f, side * 0.06f);
    const float start = -kSweepDegrees / 2;
    const float angle = start + kSweepDegrees * position;

    canvas.Arc(cx, cy, ring, ringWidth, start, -start, Paint::Solid(Palette::kKnobTrack));
    if (detents > 1) {
        for (int i = 0; i < detents; ++i) {
            const float a = (start + kSweepDegrees * i / (detents - 1)) * std::numbers::pi_v<float> / 180;
            canvas.FillCircle(cx + ring * std::sin(a), cy - ring * std::cos(a), ringWidth * 0.35f,
                              Paint::Solid(Colour{1, 1, 1, 0.45f}));
        }
    }
    if (position > 0) {
        canvas.Arc(cx, cy, ring, ringWidth * 0.8f, start, angle, Paint::Solid(colours.arc));
    }

    // Shadow below, then rim, then the body lit from the top left.
    canvas.FillCircle(cx + 0.4f, cy + 1.2f, body + 0.6f, Paint::Solid(Palette::kShadow));
    canvas.FillCircle(cx, cy, body, Paint::Solid(colours.rim));
    canvas.FillCircle(cx, cy, body - 0.9f,
                      Paint::Radial(colours.bodyLight, {cx - body * 0.35f, cy - body * 0.45f}, body * 1.6f,
                                    colours.bodyDark));
    // A cap ring gives the body depth.
    canvas.StrokeCircle(cx, cy, body * 0.72f, 0.6f, Paint::Solid(Colour{0, 0, 0, 0.22f}));
    canvas.StrokeCircle(cx, cy - 0.4f, body * 0.72f, 0.4f, Paint::Solid(Colour{1, 1, 1, 0.10f}));

    const float a = angle * std::numbers::pi_v<float> / 180;
    const float dx = std::sin(a), dy = -std::cos(a);
    const float pointerWidth = std::max(1.4f, side * 0.05f);
    canvas.Line(cx + dx * body * 0.30f, cy + dy * body * 0.30f, cx + dx * (body - 1.6f),
                cy + dy * (body - 1.6f), pointerWidth, Paint::Solid(colours.pointer));
}

} // namespace KnobArt
