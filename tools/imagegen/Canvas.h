// Antialiased vector drawing in design units onto a premultiplied float raster, for the image generator.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// A straight (not premultiplied) colour, channels 0..1.
struct Colour {
    float r = 0, g = 0, b = 0, a = 1;

    static constexpr Colour Rgb(int red, int green, int blue, float alpha = 1.0f)
    {
        return {red / 255.0f, green / 255.0f, blue / 255.0f, alpha};
    }
    constexpr Colour WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Mixes towards other by t (0 keeps this colour).
    Colour Mix(const Colour& other, float t) const
    {
        return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t, a + (other.a - a) * t};
    }
    Colour Lighter(float t) const { return Mix(Colour{1, 1, 1, a}, t); }
    Colour Darker(float t) const { return Mix(Colour{0, 0, 0, a}, t); }
};

struct Point {
    float x = 0, y = 0;
};

// Fills take a paint: a function from a point in design units to a colour.
struct Paint {
    enum class Kind { Solid, Linear, Radial };
    Kind kind = Kind::Solid;
    Colour from, to;
    Point p0, p1; // linear: from at p0, to at p1; radial: centre p0, radius p1.x
    static Paint Solid(Colour c) { return {Kind::Solid, c, c, {}, {}}; }
    static Paint Linear(Colour a, Point pa, Colour b, Point pb) { return {Kind::Linear, a, b, pa, pb}; }
    static Paint Radial(Colour centre, Point c, float radius, Colour edge)
    {
        return {Kind::Radial, centre, edge, c, {radius, 0}};
    }
    Colour At(float x, float y) const;
};

class TextFace;
class RasterBitmap;

// All coordinates and sizes are in design units; the canvas holds scale pixels per unit. Shapes are drawn
// by their signed distance, so every edge is antialiased over one pixel whatever the scale.
class Canvas {
public:
    Canvas(int widthUnits, int heightUnits, int scale);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int Scale() const { return mScale; }

    void FillCircle(float cx, float cy, float radius, const Paint& paint);
    void StrokeCircle(float cx, float cy, float radius, float width, const Paint& paint);
    void FillRoundRect(float x0, float y0, float x1, float y1, float radius, const Paint& paint);
    void StrokeRoundRect(float x0, float y0, float x1, float y1, float radius, float width,
                         const Paint& paint);
    // A line with round ends.
    void Line(float x0, float y0, float x1, float y1, float width, const Paint& paint);
    // An arc of a circle with round ends; angles in degrees, clockwise from twelve o'clock.
    void Arc(float cx, float cy, float radius, float width, float fromDeg, float toDeg, const Paint& paint);
    // A convex polygon, points in either winding order.
    void FillPolygon(const std::vector<Point>& points, const Paint& paint);

    enum class Align { Left, Centre, Right };
    // Text on one line; y is the centre of its capitals. Returns the width drawn, in units.
    float Text(const TextFace& face, float size, float x, float y, Align align, const char* text,
               const Colour& colour);

    // The width in units that Text would draw.
    float MeasureText(const TextFace& face, float size, const char* text) const;
    // Draws a block of a raster bitmap with its top left at (x, y) units, shrinking it by an integer factor
    // (averaging each shrink x shrink block), source over.
    void DrawPixels(const RasterBitmap& bitmap, int srcX, int srcY, int srcWidth, int srcHeight, float x,
                    float y, int shrink);

    // Draws another canvas of the same scale with its top left at (x, y) units, source over.
    void Draw(const Canvas& source, float x, float y);
    // Multiplies every pixel's alpha by factor.
    void Fade(float factor);

    // The pixels as straight-alpha bytes A, R, G, B, row after row.
    std::vector<std::uint8_t> ToArgb() const;

    // Blends a premultiplied colour into one pixel with coverage; used by the text path.
    void BlendPixel(int px, int py, const Colour& straight, float coverage);

private:
    template <class Distance>
    void FillByDistance(float x0, float y0, float x1, float y1, Distance distance, const Paint& paint);

    int mWidth;  // pixels
    int mHeight; // pixels
    int mScale;
    std::vector<float> mPixels; // premultiplied r, g, b, a
};
