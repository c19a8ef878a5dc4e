// Blits at the source's size and scaled ones with nearest, bilinear or area-average sampling.
#include "platform/raster/RasterBlit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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
    if (b.op == kRasterBlendCopy && b.useAlpha) {
        // Opaque sources at full weight are copies; over an opaque destination nothing branches.
        if (b.weight == kWeightOne && AllOpaque(s, n)) {
            std::memcpy(d, s, sizeof(RasterPixel) * n);
            return;
        }
        if (AllOpaque(d, n)) {
            OverOpaqueRun(d, s, n, b.weight);
            return;
        }
    }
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

namespace {

// Which source pixels, with which weights, make each destination pixel along one axis.
struct Axis {
    int first = 0; // destination pixels [first, last) are drawn (relative to the bitmap's origin)
    int last = 0;
    int srcMin = 0; // lowest and highest source index any tap reads
    int srcMax = -1;
    std::vector<int> start; // per drawn pixel, its first tap; one more entry ends the last
    std::vector<int> index;
    std::vector<float> weight;
};

enum class Filter { kNearest, kBilinear, kArea };

// The destination span [pos, pos + len) of a bitmap side destSize shows the source span [s, s + sLen)
// of a bitmap side n. False when no destination pixel is drawn.
bool BuildAxis(int pos, int len, int destSize, double s, double sLen, int n, Filter filter, Axis* axis)
{
    const double lo = std::max(s, 0.0);
    const double hi = std::min(s + sLen, double(n));
    if (!(hi > lo)) {
        return false;
    }
    const int kMin = int(std::floor(lo));
    const int kMax = int(std::ceil(hi)) - 1;
    const double step = sLen / len;
    const long long i0 = std::max<long long>(0, -static_cast<long long>(pos));
    const long long i1 = std::min<long long>(len, static_cast<long long>(destSize) - pos);
    axis->first = axis->last = 0;
    bool any = false;
    for (long long i = i0; i < i1; ++i) {
        const double u = s + (double(i) + 0.5) * step;
        if (u < lo || u >= hi) {
            if (any) {
                break;
            }
            continue;
        }
        if (!any) {
            any = true;
            axis->first = int(pos + i);
            axis->start.clear();
            axis->index.clear();
            axis->weight.clear();
            axis->srcMin = kMax;
            axis->srcMax = kMin;
        }
        axis->last = int(pos + i + 1);
        axis->start.push_back(int(axis->index.size()));
        const auto add = [&](int k, double w) {
            k = std::clamp(k, kMin, kMax);
            if (!axis->index.empty() && int(axis->index.size()) > axis->start.back() &&
                axis->index.back() == k) {
                axis->weight.back() += float(w);
                return;
            }
            axis->index.push_back(k);
            axis->weight.push_back(float(w));
            axis->srcMin = std::min(axis->srcMin, k);
            axis->srcMax = std::max(axis->srcMax, k);
        };
        if (filter == Filter::kNearest) {
            add(int(std::floor(u)), 1.0);
        } else if (filter == Filter::kBilinear) {
            const double p = u - 0.5;
            const double k0 = std::floor(p);
            const double t = p - k0;
            add(int(k0), 1.0 - t);
            if (t > 0.0) {
                add(int(k0) + 1, t);
            }
        } else {
            const double a = std::max(s + double(i) * step, lo);
            const double b = std::min(a + step, hi);
            const int first = int(axis->index.size());
            double total = 0.0;
            for (int k = int(std::floor(a)); k < b; ++k) {
                const double overlap = std::min(b, k + 1.0) - std::max(a, double(k));
                if (overlap > 0.0) {
                    add(k, overlap);
                    total += overlap;
                }
            }
            for (int t = first; t < int(axis->weight.size()); ++t) {
                axis->weight[t] = float(axis->weight[t] / total);
            }
        }
    }
    axis->start.push_back(int(axis->index.size()));
    return any;
}

} // namespace

namespace {

bool ScaledBlitArgumentsValid(const RasterBitmap* dest, int dstW, int dstH, float srcX, float srcY,
                              float srcW, float srcH)
{
    return dest && dstW > 0 && dstH > 0 && dest->GetBits() && std::isfinite(srcX) && std::isfinite(srcY) &&
           srcW > 0.0f && srcH > 0.0f && std::isfinite(srcW) && std::isfinite(srcH);
}

// Bilinear taps skip source pixels once an axis shrinks more than 2x: average areas there.
Filter FilterFor(int mode, double shown, double shownFrom)
{
    const bool filtered = (mode & kRasterBlendFilterBilinear) != 0;
    return !filtered ? Filter::kNearest : shown < shownFrom * 0.5 ? Filter::kArea : Filter::kBilinear;
}

// Whether every drawn pixel of the axis takes exactly one source pixel at full weight (the scale is
// 1:1 on a whole-pixel grid, or sampling is nearest).
bool SingleTaps(const Axis& axis)
{
    for (std::size_t i = 0; i + 1 < axis.start.size(); ++i) {
        if (axis.start[i + 1] - axis.start[i] != 1 || axis.weight[std::size_t(axis.start[i])] != 1.0f) {
            return false;
        }
    }
    return true;
}

// The filtered taps on premultiplied values give back a single full-weight tap's pixel, except that a
// fully transparent one becomes 0: the same result without the arithmetic.
void BlitSingleTaps(RasterBitmap* dest, const RasterRowBand& src, const Axis& xs, const Axis& ys,
                    const Blend& b)
{
    const bool plainCopy = b.op == kRasterBlendCopy && !b.useAlpha && b.weight == kWeightOne;
    for (int y = ys.first; y < ys.last; ++y) {
        const RasterPixel* from = src.rows->Row(ys.index[std::size_t(y - ys.first)] - src.top);
        RasterPixel* to = dest->Row(y);
        for (int x = xs.first; x < xs.last; ++x) {
            const RasterPixel s = from[xs.index[std::size_t(x - xs.first)]];
            const RasterPixel p = (s & 0xff) != 0 ? s : 0;
            to[x] = plainCopy ? p : BlendPixel(to[x], p, b);
        }
    }
}

void BlitFiltered(RasterBitmap* dest, const RasterRowBand& src, const Axis& xs, const Axis& ys,
                  const Blend& b)
{
    // One row of the source columns in reach, filtered vertically, premultiplied: a, r*a, g*a, b*a.
    const int columns = xs.srcMax - xs.srcMin + 1;
    std::vector<float> row(static_cast<std::size_t>(columns) * 4);
    for (int y = ys.first; y < ys.last; ++y) {
        const int j = y - ys.first;
        std::fill(row.begin(), row.end(), 0.0f);
        for (int t = ys.start[j]; t < ys.start[j + 1]; ++t) {
            const float w = ys.weight[t];
            const RasterPixel* from = src.rows->Row(ys.index[t] - src.top) + xs.srcMin;
            for (int c = 0; c < columns; ++c) {
                const RasterPixel p = from[c];
                const float aw = float(p & 0xff) * w;
                float* acc = &row[std::size_t(c) * 4];
                acc[0] += aw;
                acc[1] += float((p >> 8) & 0xff) * aw;
                acc[2] += float((p >> 16) & 0xff) * aw;
                acc[3] += float(p >> 24) * aw;
            }
        }
        RasterPixel* to = dest->Row(y);
        for (int x = xs.first; x < xs.last; ++x) {
            const int i = x - xs.first;
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int t = xs.start[i]; t < xs.start[i + 1]; ++t) {
                const float w = xs.weight[t];
                const float* acc = &row[std::size_t(xs.index[t] - xs.srcMin) * 4];
                for (int ch = 0; ch < 4; ++ch) {
                    sum[ch] += acc[ch] * w;
                }
            }
            RasterPixel p = 0;
            const std::uint32_t a = RoundToByte(sum[0]);
            if (a > 0) {
                p = a;
                for (int ch = 1; ch < 4; ++ch) {
                    p |= RoundToByte(sum[ch] / sum[0]) << (8 * ch);
                }
            }
            to[x] = BlendPixel(to[x], p, b);
        }
    }
}

} // namespace

void RasterScaledBlit(RasterBitmap* dest, const RasterBitmap* src, int dstX, int dstY, int dstW, int dstH,
                      float srcX, float srcY, float srcW, float srcH, float weight, int mode)
{
    if (!src || src == dest) {
        return;
    }
    RasterScaledBlitBand(dest, RasterRowBand{src, 0, src->GetWidth(), src->GetHeight()}, dstX, dstY, dstW,
                         dstH, srcX, srcY, srcW, srcH, weight, mode);
}

void RasterScaledBlitBand(RasterBitmap* dest, const RasterRowBand& src, int dstX, int dstY, int dstW,
                          int dstH, float srcX, float srcY, float srcW, float srcH, float weight, int mode)
{
    Blend b;
    if (!src.rows || !src.rows->GetBits() || src.rows == dest || src.rows->GetWidth() != src.width ||
        !ScaledBlitArgumentsValid(dest, dstW, dstH, srcX, srcY, srcW, srcH) || !MakeBlend(weight, mode, &b)) {
        return;
    }
    Axis xs, ys;
    if (!BuildAxis(dstX, dstW, dest->GetWidth(), srcX, srcW, src.width, FilterFor(mode, dstW, srcW), &xs) ||
        !BuildAxis(dstY, dstH, dest->GetHeight(), srcY, srcH, src.height, FilterFor(mode, dstH, srcH), &ys)) {
        return;
    }
    // Every row the taps read must be at hand.
    if (ys.srcMin < src.top || ys.srcMax >= src.top + src.rows->GetHeight()) {
        return;
    }
    if (SingleTaps(xs) && SingleTaps(ys)) {
        BlitSingleTaps(dest, src, xs, ys, b);
    } else {
        BlitFiltered(dest, src, xs, ys, b);
    }
}

bool RasterScaledBlitRowsRead(int destHeight, int dstY, int dstH, float srcY, float srcH, int srcHeight,
                              int mode, int* first, int* last)
{
    if (dstH <= 0 || destHeight <= 0 || !std::isfinite(srcY) || !(srcH > 0.0f) || !std::isfinite(srcH)) {
        return false;
    }
    Axis ys;
    if (!BuildAxis(dstY, dstH, destHeight, srcY, srcH, srcHeight, FilterFor(mode, dstH, srcH), &ys)) {
        return false;
    }
    *first = ys.srcMin;
    *last = ys.srcMax + 1;
    return true;
}
