// VU scale and needles share one geometry: a pivot below the face and a scale whose marks sit where the
// editor's needle mapping puts each decibel reading.
#include "tools/imagegen/MeterArt.h"

#include <cmath>
#include <numbers>

#include "tools/imagegen/Palette.h"
#include "tools/imagegen/TextFace.h"

namespace MeterArt {

namespace {

// Needle geometry, in units of a 210 x 124 face; other sizes scale it.
constexpr float kPivotY = 160.0f;
constexpr float kScaleRadius = 112.0f;
constexpr float kHalfSweep = 42.0f; // degrees either side of twelve o'clock
constexpr float kDesignWidth = 210.0f;

struct Mark {
    float position;   // needle position of the reading
    const char* text; // null for a minor mark
    bool over;        // above the reference
};

// Needle positions of the readings, as the editor's needle mapping places them.
constexpr Mark kMarks[] = {
    {0.08f, "20", false},    {0.13f, nullptr, false}, {0.18f, "10", false},   {0.295f, "7", false},
    {0.36f, nullptr, false}, {0.43f, "5", false},     {0.5f, nullptr, false}, {0.565f, "3", false},
    {0.625f, "2", false},    {0.68f, "1", false},     {0.745f, "0", false},   {0.8f, "1", true},
    {0.855f, "2", true},     {0.91f, "3", true},
};
constexpr float kReferencePosition = 0.745f;

float AngleOf(float position)
{
    return (-kHalfSweep + 2 * kHalfSweep * position) * std::numbers::pi_v<float> / 180;
}

struct Geometry {
    float k;      // units per design unit of the 210-wide face
    float cx, cy; // pivot
    Point At(float position, float radius) const
    {
        const float a = AngleOf(position);
        return {cx + radius * k * std::sin(a), cy - radius * k * std::cos(a)};
    }
};

Geometry GeometryOf(float w)
{
    return {w / kDesignWidth, w / 2, kPivotY * w / kDesignWidth};
}

} // namespace

void VuScale(Canvas& canvas, float w, float h, bool lit)
{
    const Geometry g = GeometryOf(w);
    const Colour faceTop = lit ? Colour::Rgb(246, 236, 204) : Colour::Rgb(150, 146, 132);
    const Colour faceBottom = lit ? Colour::Rgb(226, 212, 172) : Colour::Rgb(118, 114, 102);
    const Colour ink = lit ? Colour::Rgb(34, 32, 30) : Colour::Rgb(60, 58, 54);
    const Colour red = lit ? Colour::Rgb(208, 40, 30) : Colour::Rgb(110, 60, 54);

    canvas.FillRoundRect(0, 0, w, h, 5, Paint::Solid(Colour::Rgb(14, 15, 17)));
    canvas.FillRoundRect(3, 3, w - 3, h - 3, 3, Paint::Linear(faceTop, {0, 3}, faceBottom, {0, h - 3}));
    if (lit) {
        // Warm backlight from below the scale.
        canvas.FillCircle(g.cx, g.cy - 30 * g.k, 120 * g.k,
                          Paint::Radial(Colour::Rgb(255, 244, 210, 0.5f), {g.cx, g.cy - 60 * g.k}, 120 * g.k,
                                        Colour::Rgb(255, 244, 210, 0)));
    }

    const float radius = kScaleRadius;
    const float start = -kHalfSweep, ref = -kHalfSweep + 2 * kHalfSweep * kReferencePosition;
    canvas.Arc(g.cx, g.cy, radius * g.k, 1.0f, start, ref, Paint::Solid(ink));
    canvas.Arc(g.cx, g.cy, (radius + 2.2f) * g.k, 4.0f * g.k, ref, kHalfSweep, Paint::Solid(red));
    canvas.Arc(g.cx, g.cy, radius * g.k, 1.0f, ref, kHalfSweep, Paint::Solid(red));

    for (const Mark& mark : kMarks) {
        const Colour colour = mark.over ? red : ink;
        const float outer = mark.text ? radius + 7 : radius + 4;
        const Point a = g.At(mark.position, radius);
        const Point b = g.At(mark.position, outer);
        canvas.Line(a.x, a.y, b.x, b.y, mark.text ? 1.2f : 0.8f, Paint::Solid(colour));
        if (mark.text) {
            const Point t = g.At(mark.position, radius + 14);
            canvas.Text(BoldFace(), 8.5f * g.k, t.x, t.y, Canvas::Align::Centre, mark.text, colour);
        }
    }
    // Signs at the two ends of the scale.
    const Point minus = g.At(0.0f, radius + 14);
    canvas.Text(BoldFace(), 10 * g.k, minus.x - 2, minus.y, Canvas::Align::Centre, "\xe2\x80\x93", ink);
    const Point plus = g.At(1.0f, radius + 14);
    canvas.Text(BoldFace(), 10 * g.k, plus.x + 2, plus.y, Canvas::Align::Centre, "+", red);
    // A fine percentage-style arc under the scale ties the marks together.
    canvas.Arc(g.cx, g.cy, (radius - 6) * g.k, 0.5f, start, kHalfSweep, Paint::Solid(ink.WithAlpha(0.35f)));
}

void VuGlass(Canvas& canvas, float w, float h)
{
    const Geometry g = GeometryOf(w);
    // Bezel: a dark frame with a lit top edge, open in the middle.
    canvas.StrokeRoundRect(0, 0, w, h, 5, 3.2f,
                           Paint::Linear(Colour::Rgb(70, 74, 80), {0, 0}, Colour::Rgb(20, 21, 24), {0, h}));
    canvas.StrokeRoundRect(2.6f, 2.6f, w - 2.6f, h - 2.6f, 3, 0.8f, Paint::Solid(Colour{0, 0, 0, 0.55f}));
    // Reflection: a soft sheen over the upper left.
    canvas.FillPolygon({{3, 3}, {w * 0.62f, 3}, {w * 0.38f, h * 0.55f}, {3, h * 0.55f}},
                       Paint::Linear(Colour{1, 1, 1, 0.13f}, {0, 3}, Colour{1, 1, 1, 0.0f}, {0, h * 0.55f}));
    // The pivot's cover at the bottom centre.
    const float r = 17 * g.k;
    canvas.FillCircle(g.cx, h - 3 + r * 0.35f, r,
                      Paint::Linear(Colour::Rgb(58, 60, 66), {0, h - r}, Colour::Rgb(18, 19, 22), {0, h}));
    canvas.StrokeCircle(g.cx, h - 3 + r * 0.35f, r, 0.6f, Paint::Solid(Colour{1, 1, 1, 0.18f}));
    (void)g;
}

void VuNeedle(Canvas& canvas, float w, float h, float position, bool held)
{
    const Geometry g = GeometryOf(w);
    const Point from = g.At(position, 50);
    const Point to = g.At(position, kScaleRadius + 5);
    const Colour colour = held ? Colour::Rgb(40, 110, 220) : Colour::Rgb(20, 18, 16);
    if (!held) {
        canvas.Line(from.x + 1.2f, from.y + 1.0f, to.x + 1.2f, to.y + 1.0f, 1.4f,
                    Paint::Solid(Colour{0, 0, 0, 0.18f}));
    }
    canvas.Line(from.x, from.y, to.x, to.y, held ? 1.5f : 1.2f, Paint::Solid(colour));
    (void)h;
}

void BarBase(Canvas& canvas, float w, float h)
{
    const float x0 = w / 2 - 8, x1 = w / 2 + 8;
    canvas.FillRoundRect(x0 - 1, 2, x1 + 1, h - 2, 3, Paint::Solid(Colour::Rgb(70, 76, 84)));
    canvas.FillRoundRect(x0, 3, x1, h - 3, 2, Paint::Solid(Colour::Rgb(10, 11, 12)));
    const float top = 5, bottom = h - 5;
    for (int i = 0; i <= 10; ++i) {
        const float y = top + (bottom - top) * i / 10;
        const float length = i % 2 == 0 ? 5.0f : 2.5f;
        const Paint ink = Paint::Solid(Colour{1, 1, 1, i % 2 == 0 ? 0.55f : 0.35f});
        canvas.Line(x0 - 3 - length, y, x0 - 3, y, 0.8f, ink);
        canvas.Line(x1 + 3, y, x1 + 3 + length, y, 0.8f, ink);
    }
}

void Bar(Canvas& canvas, float w, float h, int lit, int segments, const Colour& top, const Colour& bottom)
{
    const float x0 = w / 2 - 6.5f, x1 = w / 2 + 6.5f;
    const float y0 = 5, y1 = h - 5;
    const float pitch = (y1 - y0) / segments;
    for (int i = 0; i < lit; ++i) {
        const float t = segments > 1 ? static_cast<float>(i) / (segments - 1) : 0;
        const Colour colour = top.Mix(bottom, t);
        const float a = y0 + i * pitch + 0.45f, b = y0 + (i + 1) * pitch - 0.45f;
        canvas.FillRoundRect(x0 - 0.5f, a - 0.5f, x1 + 0.5f, b + 0.5f, 1,
                             Paint::Solid(colour.WithAlpha(0.3f)));
        canvas.FillRoundRect(x0, a, x1, b, 0.6f,
                             Paint::Linear(colour.Lighter(0.25f), {x0, 0}, colour, {x1, 0}));
    }
}

} // namespace MeterArt
