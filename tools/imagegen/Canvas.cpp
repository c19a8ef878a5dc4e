// Antialiased shapes by signed distance, text through the raster kit's fonts, premultiplied compositing.
#include "tools/imagegen/Canvas.h"

#include <cstring>
#include <numbers>

#include "platform/raster/RasterBitmap.h"
#include "platform/raster/RasterPixel.h"
#include "tools/imagegen/TextFace.h"

namespace {

// Rasterises shapes, text and bitmaps into mPixels, a buffer of four floats per pixel whose
// colours are already multiplied by alpha. Shape methods work in units and give FillByDistance a
// bounding box and a signed distance function; it turns distance into edge coverage and passes
// each touched pixel to BlendPixel. Text and DrawPixels work out their own coverage for
// BlendPixel, while Draw composites a whole canvas directly. Later calls lie over earlier ones,
// Fade scales what has been drawn so far, and ToArgb divides the alpha out again for byte output.
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

float Clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

float Length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

// Distance from p to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float lengthSquared = dx * dx + dy * dy;
    // Projects the point onto the line and clamps to the ends. A segment of no length takes t = 0
    // and measures to its one point, so a Line with equal ends draws a dot instead of dividing by
    // zero.
    const float t = lengthSquared > 0 ? Clamp01(((px - ax) * dx + (py - ay) * dy) / lengthSquared) : 0.0f;
    return Length(px - (ax + t * dx), py - (ay + t * dy));
}

// Signed distance to a rounded box given by its centre, half size and corner radius.
float RoundBoxDistance(float px, float py, float cx, float cy, float hw, float hh, float radius)
{
    // Measures against the box shrunk by the radius, then takes the radius off again, which rounds
    // the corners. With half sizes 10 and radius 3, a point 10 right of the centre gives qx = 3
    // and a distance of 0; the centre itself gives -10. The radius must not exceed either half
    // size, which both callers ensure.
    const float qx = std::fabs(px - cx) - hw + radius;
    const float qy = std::fabs(py - cy) - hh + radius;
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

} // namespace

Colour Paint::At(float x, float y) const
{
    switch (kind) {
    case Kind::Solid:
        return from;
    case Kind::Linear: {
        const float dx = p1.x - p0.x, dy = p1.y - p0.y;
        const float lengthSquared = dx * dx + dy * dy;
        // The position along p0 to p1, clamped so that the end colours continue beyond the two
        // points. Equal points give the starting colour.
        const float t = lengthSquared > 0 ? Clamp01(((x - p0.x) * dx + (y - p0.y) * dy) / lengthSquared) : 0;
        return from.Mix(to, t);
    }
    case Kind::Radial:
        // The radius is carried in p1.x; p1.y plays no part. A radius of zero or less gives the
        // outer colour everywhere.
        return from.Mix(to, p1.x > 0 ? Clamp01(Length(x - p0.x, y - p0.y) / p1.x) : 1.0f);
    }
    return from;
}

// The buffer starts fully transparent. Its size is computed from mWidth and mHeight, so the class
// must declare both before mPixels. A canvas of 10 by 4 units at scale 2 holds 20 by 8 pixels, or
// 640 floats.
Canvas::Canvas(int widthUnits, int heightUnits, int scale)
    : mWidth(widthUnits * scale), mHeight(heightUnits * scale), mScale(scale),
      mPixels(static_cast<std::size_t>(mWidth) * mHeight * 4, 0.0f)
{
}

void Canvas::BlendPixel(int px, int py, const Colour& c, float coverage)
{
    // Callers such as Text and DrawPixels pass positions without clipping them, so this test is
    // what keeps their writes inside the buffer.
    if (px < 0 || py < 0 || px >= mWidth || py >= mHeight) {
        return;
    }
    const float a = c.a * coverage;
    if (a <= 0) {
        return;
    }
    float* d = &mPixels[(static_cast<std::size_t>(py) * mWidth + px) * 4];
    const float keep = 1.0f - a;
    // Source-over with the incoming colour multiplied by its alpha here; c itself must not be
    // premultiplied. White at half coverage over an empty pixel stores 0.5 in all four channels,
    // and a second time 0.75.
    d[0] = c.r * a + d[0] * keep;
    d[1] = c.g * a + d[1] * keep;
    d[2] = c.b * a + d[2] * keep;
    d[3] = a + d[3] * keep;
}

// Visits the pixels of the box (x0, y0)-(x1, y1) in units, widened by a pixel, and blends the paint by the
// coverage of the shape whose signed distance in units the function gives at each pixel centre.
template <class Distance>
void Canvas::FillByDistance(float x0, float y0, float x1, float y1, Distance distance, const Paint& paint)
{
    const float s = static_cast<float>(mScale);
    // Clipping to the canvas leaves the range empty when the shape lies wholly outside. The extra
    // pixel makes room for the soft edge.
    const int px0 = std::max(0, static_cast<int>(std::floor(x0 * s)) - 1);
    const int py0 = std::max(0, static_cast<int>(std::floor(y0 * s)) - 1);
    const int px1 = std::min(mWidth - 1, static_cast<int>(std::ceil(x1 * s)) + 1);
    const int py1 = std::min(mHeight - 1, static_cast<int>(std::ceil(y1 * s)) + 1);
    for (int py = py0; py <= py1; ++py) {
        const float uy = (py + 0.5f) / s;
        for (int px = px0; px <= px1; ++px) {
            const float ux = (px + 0.5f) / s;
            // Distance is scaled to pixels, so the edge ramp is one pixel wide at any scale: half
            // coverage on the outline, full from half a pixel inside, none from half a pixel
            // outside. At scale 2, 0.1 units inside gives 0.7.
            const float coverage = Clamp01(0.5f - distance(ux, uy) * s);
            if (coverage > 0) {
                BlendPixel(px, py, paint.At(ux, uy), coverage);
            }
        }
    }
}

void Canvas::FillCircle(float cx, float cy, float radius, const Paint& paint)
{
    FillByDistance(
        cx - radius, cy - radius, cx + radius, cy + radius,
        [=](float x, float y) { return Length(x - cx, y - cy) - radius; }, paint);
}

void Canvas::StrokeCircle(float cx, float cy, float radius, float width, const Paint& paint)
{
    // The stroke straddles the radius, unlike StrokeRoundRect: radius 5 and width 2 cover 4 to 6.
    const float outer = radius + width / 2;
    FillByDistance(
        cx - outer, cy - outer, cx + outer, cy + outer,
        [=](float x, float y) { return std::fabs(Length(x - cx, y - cy) - radius) - width / 2; }, paint);
}

void Canvas::FillRoundRect(float x0, float y0, float x1, float y1, float radius, const Paint& paint)
{
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
    // A radius too large for the box is cut to half its shorter side, giving a pill: 20 by 6 with
    // radius 10 uses 3.
    const float r = std::min({radius, hw, hh});
    FillByDistance(
        x0, y0, x1, y1, [=](float x, float y) { return RoundBoxDistance(x, y, cx, cy, hw, hh, r); }, paint);
}

void Canvas::StrokeRoundRect(float x0, float y0, float x1, float y1, float radius, float width,
                             const Paint& paint)
{
    // The stroke lies inside the box, so a stroked box covers exactly its filled area.
    const float inset = width / 2;
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // These describe the stroke's centre line, half a width inside the box. Taking the absolute
    // distance to it and subtracting half the width gives a band from the box edge inward.
    const float hw = (x1 - x0) / 2 - inset, hh = (y1 - y0) / 2 - inset;
    const float r = std::max(0.0f, std::min({radius - inset, hw, hh}));
    FillByDistance(
        x0, y0, x1, y1,
        [=](float x, float y) { return std::fabs(RoundBoxDistance(x, y, cx, cy, hw, hh, r)) - width / 2; },
        paint);
}

void Canvas::Line(float x0, float y0, float x1, float y1, float width, const Paint& paint)
{
    // Distance to the segment gives round ends that reach half the width past both points, so the
    // bounds grow by the same amount.
    const float h = width / 2;
    FillByDistance(
        std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h,
        [=](float x, float y) { return SegmentDistance(x, y, x0, y0, x1, y1) - h; }, paint);
}

void Canvas::Arc(float cx, float cy, float radius, float width, float fromDeg, float toDeg,
                 const Paint& paint)
{
    if (toDeg < fromDeg) {
        std::swap(fromDeg, toDeg);
    }
    const float h = width / 2;
    const float mid = (fromDeg + toDeg) / 2 * kDegToRad;
    const float half = (toDeg - fromDeg) / 2 * kDegToRad;
    // Sine for x and negated cosine for y put zero degrees at the top and run clockwise, matching
    // the atan2 call below. The two end points serve as centres for the round caps.
    const float ax = cx + radius * std::sin(fromDeg * kDegToRad),
                ay = cy - radius * std::cos(fromDeg * kDegToRad);
    const float bx = cx + radius * std::sin(toDeg * kDegToRad),
                by = cy - radius * std::cos(toDeg * kDegToRad);
    const float outer = radius + h;
    FillByDistance(
        cx - outer, cy - outer, cx + outer, cy + outer,
        [=](float x, float y) {
            const float dx = x - cx, dy = y - cy;
            // Angle of the point measured from the arc's middle, clockwise from twelve o'clock.
            float angle = std::atan2(dx, -dy) - mid;
            // Wraps the difference into half a turn either way, so an arc may cross the point
            // where atan2 jumps. For 40 to 320 the middle is 180: a point at 300 degrees comes out
            // of atan2 as -60, becomes -240 and wraps to 120, within the half span of 140.
            angle = std::remainder(angle, 2 * std::numbers::pi_v<float>);
            if (std::fabs(angle) <= half) {
                return std::fabs(Length(dx, dy) - radius) - h;
            }
            // Beyond the span the nearer end point decides, which rounds off both ends.
            return std::min(Length(x - ax, y - ay), Length(x - bx, y - by)) - h;
        },
        paint);
}

void Canvas::FillPolygon(const std::vector<Point>& points, const Paint& paint)
{
    if (points.size() < 3) {
        return;
    }
    float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    float area = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % points.size()];
        x0 = std::min(x0, a.x), y0 = std::min(y0, a.y), x1 = std::max(x1, a.x), y1 = std::max(y1, a.y);
        // Sums to twice the signed area; only its sign is used, so the points may be listed in
        // either direction. The shape must be convex.
        area += a.x * b.y - b.x * a.y;
    }
    const float winding = area >= 0 ? 1.0f : -1.0f;
    FillByDistance(
        x0, y0, x1, y1,
        [&](float x, float y) {
            // Convex: inside all edges; the distance is the largest signed edge distance, except near
            // corners outside, where the corner point is nearer.
            float inside = -1e9f;
            float nearest = 1e9f;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const Point& a = points[i];
                const Point& b = points[(i + 1) % points.size()];
                const float ex = b.x - a.x, ey = b.y - a.y;
                const float length = Length(ex, ey);
                // Positive on the inner side of this edge, whichever way the points run.
                const float side = winding * (ex * (y - a.y) - ey * (x - a.x)) / length;
                inside = std::max(inside, -side);
                nearest = std::min(nearest, SegmentDistance(x, y, a.x, a.y, b.x, b.y));
            }
            // Inside, the nearest edge gives the depth. Outside, the distance to the edge lines
            // alone would be too short near a corner, so the distance to the segments themselves
            // is used.
            return inside <= 0 ? inside : nearest;
        },
        paint);
}

float Canvas::Text(const TextFace& face, float size, float x, float y, Align align, const char* text,
                   const Colour& colour)
{
    // The font size is rounded to whole pixels, and MeasureText rounds the same way, so a measured
    // width agrees with the drawn one.
    const int pixels = static_cast<int>(std::lround(size * mScale));
    const int advance = face.Measure(pixels, text);
    const TextMask mask = face.Render(pixels, text);
    if (advance <= 0 || mask.width <= 0) {
        return 0;
    }
    float left = x * mScale;
    if (align == Align::Centre) {
        // Centring uses the advance, not the width of the mask. For x = 50 at scale 2 and an
        // advance of 31, left is 84.5 and rounds to 85.
        left -= advance / 2.0f;
    } else if (align == Align::Right) {
        left -= advance;
    }
    // Whole pixels keep the glyphs as sharp as the font renderer drew them.
    const int originX = static_cast<int>(std::lround(left));
    // y is the middle of the capitals, so the baseline lies half a cap height lower; subtracting
    // the ascent gives the mask's top row.
    const int originY =
        static_cast<int>(std::lround(y * mScale + TextFace::kCapHeight * pixels / 2.0f)) - mask.ascent;
    for (int row = 0; row < mask.height; ++row) {
        for (int column = 0; column < mask.width; ++column) {
            const int coverage = mask.coverage[static_cast<std::size_t>(row) * mask.width + column];
            if (coverage > 0) {
                BlendPixel(originX + column, originY + row, colour, coverage / 255.0f);
            }
        }
    }
    // The advance goes back in units, or 0 from the exit above when nothing was drawn.
    return static_cast<float>(advance) / mScale;
}

float Canvas::MeasureText(const TextFace& face, float size, const char* text) const
{
    return static_cast<float>(face.Measure(static_cast<int>(std::lround(size * mScale)), text)) / mScale;
}

void Canvas::DrawPixels(const RasterBitmap& bitmap, int srcX, int srcY, int srcWidth, int srcHeight, float x,
                        float y, int shrink)
{
    if (shrink < 1 || bitmap.GetBits() == nullptr) {
        return;
    }
    const int ox = static_cast<int>(std::lround(x * mScale));
    const int oy = static_cast<int>(std::lround(y * mScale));
    // Every block of shrink by shrink source pixels becomes one canvas pixel. Only the position is
    // in units; the bitmap's size is not multiplied by the canvas scale.
    const float share = 1.0f / (shrink * shrink);
    // Whole blocks only: 10 rows with shrink 3 give 3, and the last row is left out.
    for (int dy = 0; dy < srcHeight / shrink; ++dy) {
        for (int dx = 0; dx < srcWidth / shrink; ++dx) {
            float sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < shrink; ++j) {
                const int sy = srcY + dy * shrink + j;
                // Pixels outside the bitmap add nothing, yet the block is still divided by its
                // full size, so they count as transparent.
                if (sy < 0 || sy >= bitmap.GetHeight()) {
                    continue;
                }
                const RasterPixel* row = bitmap.Row(sy);
                for (int i = 0; i < shrink; ++i) {
                    const int sx = srcX + dx * shrink + i;
                    if (sx < 0 || sx >= bitmap.GetWidth()) {
                        continue;
                    }
                    const RasterPixel p = row[sx];
                    const float a = RasterAlpha(p) / 255.0f;
                    // Colours are weighted by alpha so that clear pixels do not tint the average.
                    sum[0] += RasterRed(p) / 255.0f * a;
                    sum[1] += RasterGreen(p) / 255.0f * a;
                    sum[2] += RasterBlue(p) / 255.0f * a;
                    sum[3] += a;
                }
            }
            const float a = sum[3] * share;
            if (a > 0) {
                // Dividing by the summed alpha restores the plain colour, and the average alpha
                // goes in as coverage. One opaque red pixel among three clear ones gives pure red
                // at 0.25.
                BlendPixel(ox + dx, oy + dy, Colour{sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3], 1.0f},
                           a);
            }
        }
    }
}

void Canvas::Draw(const Canvas& source, float x, float y)
{
    // The source is copied pixel for pixel without resampling, so both canvases need the same
    // scale for sizes to agree.
    const int ox = static_cast<int>(std::lround(x * mScale));
    const int oy = static_cast<int>(std::lround(y * mScale));
    for (int sy = 0; sy < source.mHeight; ++sy) {
        const int dy = oy + sy;
        if (dy < 0 || dy >= mHeight) {
            continue;
        }
        for (int sx = 0; sx < source.mWidth; ++sx) {
            const int dx = ox + sx;
            if (dx < 0 || dx >= mWidth) {
                continue;
            }
            const float* s = &source.mPixels[(static_cast<std::size_t>(sy) * source.mWidth + sx) * 4];
            float* d = &mPixels[(static_cast<std::size_t>(dy) * mWidth + dx) * 4];
            const float keep = 1.0f - s[3];
            for (int k = 0; k < 4; ++k) {
                // The source is already premultiplied, so it is added as it stands; going through
                // BlendPixel would apply its alpha twice.
                d[k] = s[k] + d[k] * keep;
            }
        }
    }
}

void Canvas::Fade(float factor)
{
    for (float& v : mPixels) {
        // Scaling all four channels together keeps the colours premultiplied by the new alpha.
        v *= factor;
    }
}

std::vector<std::uint8_t> Canvas::ToArgb() const
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(mWidth) * mHeight * 4, 0);
    for (std::size_t i = 0; i < static_cast<std::size_t>(mWidth) * mHeight; ++i) {
        const float* p = &mPixels[i * 4];
        const float a = Clamp01(p[3]);
        const int alpha = static_cast<int>(std::lround(a * 255.0f));
        // Skipped pixels keep the four zeros they were created with, and the division below never
        // sees a zero alpha.
        if (alpha == 0) {
            continue;
        }
        bytes[i * 4] = static_cast<std::uint8_t>(alpha);
        for (int k = 0; k < 3; ++k) {
            // Turns premultiplied colour back into plain colour, stored as red, green and blue
            // after the alpha byte. A stored 0.25 at alpha 0.5 becomes 0.5 and is written as 128.
            bytes[i * 4 + 1 + k] = static_cast<std::uint8_t>(std::lround(Clamp01(p[k] / a) * 255.0f));
        }
    }
    return bytes;
}
