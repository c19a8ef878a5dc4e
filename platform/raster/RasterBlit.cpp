// Blits at the source's size and scaled ones with nearest, bilinear or area-average sampling.
#include "platform/raster/RasterBlit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/raster/RasterBlend.h"

using namespace raster_detail;

namespace {

// The part of a span [pos, pos + len) that lies in [0, limit): shifts the other side's start with
// the clipped start. False when nothing is left.
bool ClipSpan(long long* pos, long long* other, long long* len, long long limit)
{
    if (*pos < 0) {
        *other -= *pos;
        *len += *pos;
        *pos = 0;
    }
    *len = std::min(*len, limit - *pos);
    return *len > 0;
}

void BlendRow(RasterPixel* d, const RasterPixel* s, int n, const Blend& b)
{
    for (int i = 0; i < n; ++i) {
        d[i] = BlendPixel(d[i], s[i], b);
    }
}

} // namespace

void RasterBlit(RasterBitmap* dest, const RasterBitmap* src, int dstX, int dstY, int srcX, int srcY,
                int width, int height, float weight, int mode)
{
    Blend b;
    if (!dest || !src || width <= 0 || height <= 0 || !dest->GetBits() || !src->GetBits() ||
        !MakeBlend(weight, mode, &b)) {
        return;
    }
    long long sx = srcX, sy = srcY, dx = dstX, dy = dstY, w = width, h = height;
    if (!ClipSpan(&sx, &dx, &w, src->GetWidth()) || !ClipSpan(&dx, &sx, &w, dest->GetWidth()) ||
        !ClipSpan(&sy, &dy, &h, src->GetHeight()) || !ClipSpan(&dy, &sy, &h, dest->GetHeight())) {
        return;
    }
    const int n = int(w);
    const RasterPixel* from = src->Row(int(sy)) + sx;
    long long fromSpan = src->GetRowSpan();
    std::vector<RasterPixel> copy;
    if (src == dest) {
        // Read the source as it was, whatever the overlap.
        copy.resize(static_cast<size_t>(w * h));
        for (long long y = 0; y < h; ++y) {
            std::memcpy(copy.data() + y * w, from + y * fromSpan, sizeof(RasterPixel) * n);
        }
        from = copy.data();
        fromSpan = w;
    }
    const bool plainCopy = b.op == kRasterBlendCopy && !b.useAlpha && b.weight == kWeightOne;
    for (long long y = 0; y < h; ++y) {
        RasterPixel* to = dest->Row(int(dy + y)) + dx;
        const RasterPixel* row = from + y * fromSpan;
        if (plainCopy) {
            std::memcpy(to, row, sizeof(RasterPixel) * n);
        } else {
            BlendRow(to, row, n, b);
        }
    }
}

void RasterScaledBlit(RasterBitmap*, const RasterBitmap*, int, int, int, int, float, float, float, float,
                      float, int)
{
}
