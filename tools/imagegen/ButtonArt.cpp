// The small controls: faces, lit states and symbols, all from a few shared shapes.
#include "tools/imagegen/ButtonArt.h"

#include <cmath>
#include <cstring>
#include <string>

#include "tools/imagegen/Palette.h"
#include "tools/imagegen/TextFace.h"

namespace ButtonArt {

namespace {

// Paints small controls into a caller's Canvas, in units from (0, 0) to (w, h) with y growing
// downward. The push buttons start with Face, which lays the shared bezel and answers the ink for
// the symbol or text; the lamp, slide switch, choosers and fader cap lay bases of their own.
// Shapes blend over what is already there, so call order is stacking order: base, then shadow or
// glow, then detail. Nothing is kept between calls.
constexpr float kEdgeRadius = 3.0f;

// The bezel and face every button shares; answers the colour its content should take.
Colour Face(Canvas& canvas, float w, float h, bool lit, const Colour& litColour)
{
    canvas.FillRoundRect(0, 0, w, h, kEdgeRadius, Paint::Solid(Palette::kButtonEdge));
    // The top takes more of the lit colour than the bottom, so a lit face still reads as shaded
    // from above.
    const Colour top = lit ? Palette::kButtonFace.Mix(litColour, 0.30f) : Palette::kButtonFace;
    const Colour bottom = lit ? Palette::kButtonFaceLow.Mix(litColour, 0.22f) : Palette::kButtonFaceLow;
    // Inset by one unit with a radius one smaller, 2 inside 3, so the corners are concentric and
    // the bezel keeps an even width around them.
    canvas.FillRoundRect(1, 1, w - 1, h - 1, kEdgeRadius - 1, Paint::Linear(top, {0, 1}, bottom, {0, h - 1}));
    // The highlight sits just inside the face and stops 2.5 units short of each side to stay clear
    // of the rounded corners.
    canvas.Line(2.5f, 1.6f, w - 2.5f, 1.6f, 0.5f, Paint::Solid(Colour{1, 1, 1, lit ? 0.22f : 0.12f}));
    return lit ? litColour.Lighter(0.25f) : Palette::kButtonText;
}

// The largest size up to size at which the text fits the width, but no smaller than the legible minimum.
float FittingSize(const Canvas& canvas, const char* text, float size, float width)
{
    constexpr float kSmallest = 7.5f;
    // Tries half-unit steps, so a text that first fits at 8 when asked for 9 is measured at 9, 8.5
    // and 8. The 3 units taken off leave 1.5 on each side of centred text. At the minimum the
    // search ends even if the text is still too wide, and a size that starts there is returned
    // unchanged.
    while (size > kSmallest && canvas.MeasureText(BoldFace(), size, text) > width - 3) {
        size -= 0.5f;
    }
    return size;
}

} // namespace

void TextButton(Canvas& canvas, float w, float h, bool lit, const Colour& litColour, const char* text,
                float textSize)
{
    // The text is drawn at exactly the size given; unlike Chooser, nothing here shrinks it to the
    // width.
    const Colour ink = Face(canvas, w, h, lit, litColour);
    canvas.Text(BoldFace(), textSize, w / 2, h / 2, Canvas::Align::Centre, text, ink);
}

void LampButton(Canvas& canvas, float w, float h, bool lit, const Colour& litColour)
{
    Face(canvas, w, h, lit, litColour);
    const Colour lamp = lit ? litColour : Palette::kButtonFaceLow.Darker(0.4f);
    if (lit) {
        // The glow reaches one unit past the strip on every side and must come first, so that the
        // strip covers its middle.
        canvas.FillRoundRect(3, 2, w - 3, 7, 2.5f, Paint::Solid(litColour.WithAlpha(0.35f)));
    }
    canvas.FillRoundRect(4, 3, w - 4, 6, 1.5f, Paint::Solid(lamp));
    canvas.FillRoundRect(w / 2 - 3, h - 7, w / 2 + 3, h - 4, 1.0f,
                         Paint::Solid(lit ? litColour.Lighter(0.3f) : Palette::kButtonText.WithAlpha(0.35f)));
}

void PowerButton(Canvas& canvas, float w, float h, bool on)
{
    const Colour ink = Face(canvas, w, h, on, Palette::kPowerOn);
    // The symbol scales with the shorter side: a 20 by 16 button gives a radius of 4.32. The
    // centre is lowered a little because the stem rises above the ring.
    const float cx = w / 2, cy = h / 2 + 0.4f, r = std::min(w, h) * 0.27f;
    if (on) {
        // The gradient reaches zero alpha exactly at the circle's own radius, so the glow shows no
        // rim.
        canvas.FillCircle(cx, cy, r + 3,
                          Paint::Radial(Palette::kPowerOn.WithAlpha(0.35f), {cx, cy}, r + 3,
                                        Palette::kPowerOn.WithAlpha(0)));
    }
    // Angles run clockwise from twelve o'clock, so 40 to 320 leaves an 80 degree gap at the top
    // for the stem.
    canvas.Arc(cx, cy, r, 1.3f, 40, 320, Paint::Solid(ink));
    canvas.Line(cx, cy - r - 1.0f, cx, cy - 0.6f, 1.3f, Paint::Solid(ink));
}

void Lamp(Canvas& canvas, float w, float h, bool on, const Colour& litColour)
{
    const float cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
    // Three discs, each smaller than the last, make rim, ring and lens. The half unit held back
    // here keeps the soft outer edge inside the frame.
    canvas.FillCircle(cx, cy, r - 0.5f, Paint::Solid(Palette::kButtonEdge));
    canvas.FillCircle(cx, cy, r - 2, Paint::Solid(Colour::Rgb(70, 72, 76)));
    if (on) {
        // The gradient's centre lies up and left of the lens, which puts the bright spot off
        // centre; the unlit lens uses the same geometry with darker colours.
        canvas.FillCircle(cx, cy, r - 2.5f,
                          Paint::Radial(litColour.Lighter(0.7f), {cx - 1, cy - 1}, r, litColour));
    } else {
        canvas.FillCircle(
            cx, cy, r - 2.5f,
            Paint::Radial(litColour.Darker(0.55f), {cx - 1, cy - 1}, r, litColour.Darker(0.82f)));
    }
    canvas.FillCircle(cx - r * 0.28f, cy - r * 0.3f, r * 0.22f,
                      Paint::Solid(Colour{1, 1, 1, on ? 0.7f : 0.18f}));
}

void SlideSwitch(Canvas& canvas, float w, float h, bool on)
{
    // Half the height as radius makes the ends half circles. The knob needs w greater than h to
    // travel: 28 by 14 puts its centre at 7 or 21.
    const float r = h / 2;
    canvas.FillRoundRect(0, 0, w, h, r, Paint::Solid(Palette::kButtonEdge));
    const Colour track = on ? Palette::kSelect.Darker(0.35f) : Palette::kButtonFaceLow.Darker(0.3f);
    canvas.FillRoundRect(1.5f, 1.5f, w - 1.5f, h - 1.5f, r - 1.5f, Paint::Solid(track));
    const float knobX = on ? w - r : r;
    // Slightly larger and lower than the knob, so a thin shadow still shows beneath once the knob
    // is drawn over it.
    canvas.FillCircle(knobX, r + 0.6f, r - 2.0f, Paint::Solid(Palette::kShadow));
    canvas.FillCircle(
        knobX, r, r - 2.2f,
        Paint::Linear(Colour::Rgb(214, 218, 224), {0, 2}, Colour::Rgb(140, 146, 154), {0, h - 2}));
    // A dot on the empty side tells the two positions apart even in grey.
    canvas.FillCircle(
        on ? r + 1 : w - r - 1, r, 1.6f,
        Paint::Solid(on ? Palette::kSelect.Lighter(0.3f) : Palette::kButtonText.WithAlpha(0.5f)));
}

void LinkButton(Canvas& canvas, float w, float h, bool on)
{
    const Colour ink = Face(canvas, w, h, on, Palette::kLink);
    const float cy = h / 2, lw = w * 0.26f, lh = h * 0.42f;
    const float gap = w * 0.07f;
    // The two links overlap by one gap around the middle. For w = 20 the left one spans 3.4 to
    // 10.7 and the right one 9.3 to 16.6.
    canvas.StrokeRoundRect(w / 2 - lw - gap, cy - lh / 2, w / 2 + gap * 0.5f, cy + lh / 2, lh / 2, 1.2f,
                           Paint::Solid(ink));
    canvas.StrokeRoundRect(w / 2 - gap * 0.5f, cy - lh / 2, w / 2 + lw + gap, cy + lh / 2, lh / 2, 1.2f,
                           Paint::Solid(ink));
}

void FilterShapeButton(Canvas& canvas, float w, float h, FilterShape shape)
{
    const Colour ink = Face(canvas, w, h, false, Palette::kSelect);
    // Since y grows downward, high is the smaller number: h = 20 gives low 15.5, high 4.5 and mid
    // 11.
    const float x0 = 4, x1 = w - 4, low = h - 4.5f, high = 4.5f, mid = (low + high) / 2 + 1;
    const int steps = 24;
    float px = x0, py = 0;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        float v = 0; // 0 at the flat level, 1 at the raised level
        switch (shape) {
        case FilterShape::LowShelf:
            // A logistic step: about 0.998 at the left end, 0.5 at t = 0.45 and nearly 0 at the
            // right. HighShelf is its exact mirror image.
            v = 1.0f / (1.0f + std::exp((t - 0.45f) * 14.0f));
            break;
        case FilterShape::HighShelf:
            v = 1.0f / (1.0f + std::exp(-(t - 0.55f) * 14.0f));
            break;
        case FilterShape::Bell:
            // Peaks at 1 in the middle and has fallen to about 0.08 a quarter of the width away.
            v = std::exp(-(t - 0.5f) * (t - 0.5f) * 40.0f);
            break;
        }
        const float x = x0 + (x1 - x0) * t;
        // The flat part of a shelf sits 2 units below mid, giving the step more height. With h =
        // 20 a shelf runs between 13 and 4.5, a bell between 11 and 4.5.
        const float y = mid + (high - mid) * v * 1.0f + (shape == FilterShape::Bell ? 0 : (1 - v) * 2.0f);
        // The first pass only records the starting point; 25 points make 24 segments, whose round
        // ends hide the joins.
        if (i > 0) {
            canvas.Line(px, py, x, y, 1.3f, Paint::Solid(ink.Lighter(0.2f)));
        }
        px = x;
        py = y;
    }
    canvas.Line(x0, low, x1, low, 0.5f, Paint::Solid(ink.WithAlpha(0.35f)));
}

void GlyphButton(Canvas& canvas, float w, float h, Glyph glyph, bool pressed)
{
    const Colour ink = Face(canvas, w, h, pressed, Palette::kSelect);
    const float cx = w / 2, cy = h / 2, s = std::min(w, h) * 0.22f;
    switch (glyph) {
    case Glyph::Previous:
        canvas.FillPolygon({{cx + s * 0.7f, cy - s}, {cx + s * 0.7f, cy + s}, {cx - s * 0.9f, cy}},
                           Paint::Solid(ink));
        break;
    case Glyph::Next:
        canvas.FillPolygon({{cx - s * 0.7f, cy - s}, {cx - s * 0.7f, cy + s}, {cx + s * 0.9f, cy}},
                           Paint::Solid(ink));
        break;
    case Glyph::List:
        // Three bars, centred on cy and 0.8 s apart.
        for (int i = -1; i <= 1; ++i) {
            canvas.Line(cx - s * 1.2f, cy + i * s * 0.8f, cx + s * 1.2f, cy + i * s * 0.8f, 1.3f,
                        Paint::Solid(ink));
        }
        break;
    }
}

void Chooser(Canvas& canvas, float w, float h, const char* text, float textSize, const Colour& tag, bool open)
{
    canvas.FillRoundRect(0, 0, w, h, 2.5f, Paint::Solid(open ? Palette::kSelect : Palette::kDisplayEdge));
    canvas.FillRoundRect(
        1, 1, w - 1, h - 1, 1.5f,
        Paint::Linear(Palette::kDisplayFace.Lighter(0.06f), {0, 1}, Palette::kDisplayFace, {0, h - 1}));
    // The bounds of the text area, narrowed below by the tag strip and the arrow. A tagged box 80
    // wide ends with 5 to 69, so the text centres on 37 rather than 40.
    float left = 2, right = w - 2;
    if (tag.a > 0) {
        canvas.FillRoundRect(2, 2.5f, 4.5f, h - 2.5f, 1, Paint::Solid(tag));
        left = 5;
    }
    // A narrow box keeps all its width for the text.
    if (w >= 40) {
        // The arrow spans w - 10 to w - 4, and the text area then ends one unit before it.
        const float ax = w - 7, ay = h / 2;
        canvas.FillPolygon({{ax - 3, ay - 1.5f}, {ax + 3, ay - 1.5f}, {ax, ay + 2}},
                           Paint::Solid(Palette::kDisplayText.WithAlpha(0.6f)));
        right = w - 11;
    }
    canvas.Text(BoldFace(), FittingSize(canvas, text, textSize, right - left), (left + right) / 2, h / 2,
                Canvas::Align::Centre, text, Palette::kDisplayText);
}

void TallChooser(Canvas& canvas, float w, float h, const char* text, const Colour& tag)
{
    canvas.FillRoundRect(0, 0, w, h, 3, Paint::Solid(Palette::kDisplayEdge));
    canvas.FillRoundRect(
        1, 1, w - 1, h - 1, 2,
        Paint::Linear(Palette::kDisplayFace.Lighter(0.07f), {0, 1}, Palette::kDisplayFace, {0, h - 1}));
    canvas.FillRoundRect(2, 2, w - 2, 4.5f, 1, Paint::Solid(tag));
    // Only the first newline splits the text, which must not be null; neither line is shrunk to
    // fit.
    const char* split = std::strchr(text, '\n');
    // Moved down to balance the tag strip across the top.
    const float cx = w / 2 + 0.5f, cy = h / 2 + 1.5f;
    if (split == nullptr) {
        canvas.Text(BoldFace(), 9.5f, cx, cy, Canvas::Align::Centre, text, Palette::kDisplayText);
        return;
    }
    // The first line needs a terminated copy of its own, while the second can be read in place
    // after the newline.
    const std::string first(text, split);
    canvas.Text(BoldFace(), 9, cx, cy - 5.5f, Canvas::Align::Centre, first.c_str(), Palette::kDisplayText);
    canvas.Text(BoldFace(), 9, cx, cy + 5.5f, Canvas::Align::Centre, split + 1, Palette::kDisplayText);
}

void FaderCap(Canvas& canvas, float w, float h)
{
    // The margins leave room for the shadow, which reaches w - 2 and h - 1.5.
    const float x0 = 3, x1 = w - 3, y0 = 4, y1 = h - 4;
    canvas.FillRoundRect(x0 + 1, y0 + 2, x1 + 1, y1 + 2.5f, 3, Paint::Solid(Palette::kShadow));
    canvas.FillRoundRect(x0, y0, x1, y1, 3, Paint::Solid(Palette::kButtonEdge));
    canvas.FillRoundRect(
        x0 + 1, y0 + 1, x1 - 1, y1 - 1, 2,
        Paint::Linear(Colour::Rgb(122, 128, 136), {0, y0}, Colour::Rgb(52, 55, 60), {0, y1}));
    // Grip ridges above and below the centre line.
    const float cy = h / 2;
    for (int i = 1; i <= 5; ++i) {
        for (int side : {-1, 1}) {
            // The ridges lie at fixed distances of 6.1 to 20.5 units from the centre whatever the
            // height, so a frame of 54 or more keeps them on the face.
            const float y = cy + side * (2.5f + i * 3.6f);
            canvas.Line(x0 + 4, y, x1 - 4, y, 0.8f, Paint::Solid(Colour{0, 0, 0, 0.45f}));
            canvas.Line(x0 + 4, y + 0.8f, x1 - 4, y + 0.8f, 0.5f, Paint::Solid(Colour{1, 1, 1, 0.12f}));
        }
    }
    canvas.Line(x0 + 2, cy, x1 - 2, cy, 1.6f, Paint::Solid(Colour::Rgb(246, 246, 246)));
}

} // namespace ButtonArt
