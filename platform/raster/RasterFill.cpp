// Rectangle and circle fills, blended like blits of a one-colour source.
#include "platform/raster/RasterFill.h"

#include <algorithm>
#include <cmath>

#include "platform/raster/RasterBlend.h"

using namespace raster_detail;

void RasterFillRect(RasterBitmap* dest, int x, int y, int width, int height, RasterPixel color, float weight,
                    int mode)
{
    Blend b;
    if (!dest || width <= 0 || height <= 0 || !dest->GetBits() || !MakeBlend(weight, mode, &b)) {
        return;
    }
    // The edges are computed in long long because x + width can exceed the range of int. An x of
    // -3 with a width of 10 fills columns 0 to 6.
    const long long x0 = std::max<long long>(x, 0);
    const long long y0 = std::max<long long>(y, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(x) + width, dest->GetWidth());
    const long long y1 = std::min<long long>(static_cast<long long>(y) + height, dest->GetHeight());
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    // An opaque colour copied at full weight is the colour itself.
    const bool solid =
        b.op == kRasterBlendCopy && b.weight == kWeightOne && (!b.useAlpha || RasterAlpha(color) == 255);
    for (long long row = y0; row < y1; ++row) {
        RasterPixel* to = dest->Row(int(row));
        // The quick path must give the same pixels as BlendPixel would. It therefore needs full
        // weight, copy mode and an alpha that is either ignored or 255.
        if (solid) {
            std::fill(to + x0, to + x1, color);
        } else {
            for (long long i = x0; i < x1; ++i) {
                to[i] = BlendPixel(to[i], color, b);
            }
        }
    }
}

// Walks the part of the disc's bounding box that lies in the bitmap and decides each pixel by the
// distance of its centre.
void RasterFillCircle(RasterBitmap* dest, float cx, float cy, float radius, RasterPixel color, float weight,
                      int mode, bool antialias)
{
    Blend b;
    // Infinite and NaN values must be turned away before the bounds are worked out, as a NaN would
    // pass through the clamp and has no integer value.
    if (!dest || !dest->GetBits() || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius) ||
        radius < 0.0f || !MakeBlend(weight, mode, &b)) {
        return;
    }
    const double r = radius;
    // Pixels whose coverage can be above 0: centres within r + 0.5 of the centre.
    const double reach = antialias ? r + 0.5 : r;
    // Bounds are clamped in double first so that huge values never overflow the conversion.
    const auto bound = [](double v, int limit) { return (long long)std::clamp(v, -1.0, double(limit)); };
    // Around 5 with radius 5 and antialiasing, the reach is 5.5, which gives columns 0 to 10. A
    // disc wholly to the left clamps to x1 = -1 and one wholly to the right to x0 = width, so the
    // loop has nothing to do in either case.
    const long long x0 = std::max(bound(std::ceil(cx - reach), dest->GetWidth()), 0LL);
    const long long x1 = std::min(bound(std::floor(cx + reach), dest->GetWidth()), dest->GetWidth() - 1LL);
    const long long y0 = std::max(bound(std::ceil(cy - reach), dest->GetHeight()), 0LL);
    const long long y1 = std::min(bound(std::floor(cy + reach), dest->GetHeight()), dest->GetHeight() - 1LL);
    for (long long y = y0; y <= y1; ++y) {
        RasterPixel* row = dest->Row(int(y));
        const double dy = double(y) - cy;
        for (long long x = x0; x <= x1; ++x) {
            const double dx = double(x) - cx;
            const double dist = std::sqrt(dx * dx + dy * dy);
            if (!antialias) {
                if (dist <= r) {
                    row[x] = BlendPixel(row[x], color, b);
                }
                continue;
            }
            // Falls from 1 to 0 across a band one pixel wide around the edge. For radius 5, a
            // distance of 4.5 gives 1 and is drawn fully, while a distance of 5 gives 0.5, which
            // becomes coverage 128 of 255.
            const double cover = r + 0.5 - dist;
            if (cover >= 1.0) {
                row[x] = BlendPixel(row[x], color, b);
            } else if (cover > 0.0) {
                row[x] = BlendPixelCovered(row[x], color, std::uint32_t(std::lround(cover * 255.0)), b);
            }
        }
    }
}
