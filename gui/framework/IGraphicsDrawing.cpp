// Drawing: dirty collection, the redraw pass and the primitives controls draw with, over the raster kit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gui/framework/BandedImage.h"
#include "gui/framework/FrameForValue.h"
#include "gui/framework/IGraphics.h"
#include "platform/raster/RasterBitmap.h"
#include "platform/raster/RasterBlit.h"
#include "platform/raster/RasterFill.h"
#include "platform/raster/RasterFont.h"

namespace {

// Blend of a control to the raster kit's mode: alpha copy, plain copy, additive or colour dodge.
int RasterModeOf(const IChannelBlend* blend)
{
    switch (blend ? blend->mMethod : IChannelBlend::kBlendNone) {
    case IChannelBlend::kBlendClobber:
        return kRasterBlendCopy;
    case IChannelBlend::kBlendAdd:
        return kRasterBlendAdd | kRasterBlendUseSourceAlpha;
    case IChannelBlend::kBlendColorDodge:
        return kRasterBlendColorDodge | kRasterBlendUseSourceAlpha;
    default:
        return kRasterBlendCopy | kRasterBlendUseSourceAlpha;
    }
}

float WeightOf(const IChannelBlend* blend)
{
    return blend ? blend->mWeight : 1.0f;
}

// Both rectangles non-empty and overlapping, right and bottom edges counted in.
bool Meets(const IRECT& r, const IRECT& c)
{
    return !r.Empty() && !c.Empty() && r.R >= c.L && r.L < c.R && r.B >= c.T && r.T < c.B;
}

// Text flags of a style: never clipped to the rectangle (always to the bitmap), aligned, and mixed
// by the colour's alpha when it is not opaque.
int TextFlagsOf(const IText& text)
{
    int flags = kRasterTextNoClip;
    if (text.mAlign == IText::kAlignCenter)
        flags |= kRasterTextHCenter;
    else if (text.mAlign == IText::kAlignFar)
        flags |= kRasterTextRight;
    if (text.mVAlign == IText::kVAlignMiddle)
        flags |= kRasterTextVCenter;
    else if (text.mVAlign == IText::kVAlignBottom)
        flags |= kRasterTextBottom;
    if (text.mColor.A != 255)
        flags |= kRasterTextUseColorAlpha;
    return flags;
}

// Coverage of pixel (x, y) by the disc of radius r around (cx, cy), as the raster kit fills it.
float DiscCoverage(int x, int y, float cx, float cy, float r, bool antialias)
{
    const float dist = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
    if (!antialias)
        return dist <= r ? 1.0f : 0.0f;
    return std::clamp(r + 0.5f - dist, 0.0f, 1.0f);
}

// Two dirty rectangles are drawn as one when they share pixels (drawing those twice would lay
// translucent controls over themselves), or when their union adds so few pixels that one pass over
// the controls and one request to the window cost less.
bool WorthMerging(const IRECT& a, const IRECT& b)
{
    constexpr long kMergeSlackPixels = 64 * 64;
    if (a.L < b.R && b.L < a.R && a.T < b.B && b.T < a.B)
        return true;
    const auto area = [](long w, long h) { return w * h; };
    const long united =
        area(std::max(a.R, b.R) - std::min(a.L, b.L), std::max(a.B, b.B) - std::min(a.T, b.T));
    return united - area(a.W(), a.H()) - area(b.W(), b.H()) <= kMergeSlackPixels;
}

// The pixels a blit of the source area (srcX, srcY) to (srcR, srcB) into dest writes while clip is
// redrawn: at (left, top) from (sx, sy), w x h. False when it writes none.
struct BlitArea {
    int left, top, sx, sy, w, h;
};

bool ClipBlit(const IRECT& dest, const IRECT& clip, int srcX, int srcY, int srcR, int srcB, BlitArea* a)
{
    if (!Meets(dest, clip))
        return false;
    a->left = std::max(dest.L, clip.L);
    a->top = std::max(dest.T, clip.T);
    a->sx = srcX + a->left - dest.L;
    a->sy = srcY + a->top - dest.T;
    // The source area stops at srcR, srcB (the image, or one frame of it).
    a->w = std::min(std::min(dest.R, clip.R) - a->left, srcR - a->sx);
    a->h = std::min(std::min(dest.B, clip.B) - a->top, srcB - a->sy);
    return a->w > 0 && a->h > 0;
}

// One frame's area of an image, as (left, top, right, bottom) in its pixels; a frame outside 1 … n
// shows the nearest one, so the source never leaves the image.
IRECT FrameSource(const IBitmapRef& bitmap, int frame)
{
    const int n = bitmap.Frames();
    const int f = std::clamp(frame, 1, n);
    const bool horizontal = bitmap.mFramesAreHorizontal;
    const int start = FrameStart(f - 1, horizontal ? bitmap.W : bitmap.H, n);
    const int end = FrameStart(f, horizontal ? bitmap.W : bitmap.H, n);
    if (horizontal)
        return IRECT(start, 0, end, bitmap.H);
    return IRECT(0, start, bitmap.W, end);
}

// The rows of the area whose source pixels are certainly opaque, trimmed to them: all of it for an
// opaque image or bands, the opaque rows of a single band. False when there are none. The image's
// bands there are made if needed.
bool TrimToOpaqueRows(const IBitmapRef& bitmap, BlitArea* a)
{
    if (bitmap.mData)
        return bitmap.mOpaque;
    BandedImage* image = bitmap.mImage;
    if (a->sx < 0 || a->sy < 0 || a->sx + a->w > image->Width() || a->sy + a->h > image->Height())
        return false;
    const int first = image->BandOf(a->sy);
    if (first == image->BandOf(a->sy + a->h - 1)) {
        const BandedImage::Band rows = image->Pixels(first);
        if (!rows.pixels)
            return false;
        const int top = std::max(a->sy, rows.top + rows.opaqueTop);
        const int bottom = std::min(a->sy + a->h, rows.top + rows.opaqueBottom);
        if (bottom <= top)
            return false;
        a->top += top - a->sy;
        a->sy = top;
        a->h = bottom - top;
        return true;
    }
    for (int y = a->sy; y < a->sy + a->h;) {
        const int band = image->BandOf(y);
        const BandedImage::Band rows = image->Pixels(band);
        if (!rows.pixels || !rows.opaque)
            return false;
        y = image->BandBottom(band);
    }
    return true;
}

// The pieces of r that c leaves, appended to out.
void Subtract(const IRECT& r, const IRECT& c, std::vector<IRECT>* out)
{
    if (c.L >= r.R || c.R <= r.L || c.T >= r.B || c.B <= r.T) {
        out->push_back(r);
        return;
    }
    const int top = std::max(r.T, c.T), bottom = std::min(r.B, c.B);
    if (c.T > r.T)
        out->push_back(IRECT(r.L, r.T, r.R, c.T));
    if (c.B < r.B)
        out->push_back(IRECT(r.L, c.B, r.R, r.B));
    if (c.L > r.L)
        out->push_back(IRECT(r.L, top, c.L, bottom));
    if (c.R < r.R)
        out->push_back(IRECT(c.R, top, r.R, bottom));
}

} // namespace

bool IGraphics::CollectDirtyRect(IRECT* r)
{
    if (!r)
        return false;
    bool united = false;
    for (int i = 0; i < mControls.GetSize(); ++i) {
        const IControl* control = mControls.Get(i);
        if (!control->NeedsRedraw() || control->IsDrawingSuppressed() || control->IsHidden())
            continue;
        const IRECT c = control->GetDirtyRECT();
        if (c.Empty())
            continue;
        if (r->Empty())
            *r = c;
        else
            *r = IRECT(std::min(r->L, c.L), std::min(r->T, c.T), std::max(r->R, c.R), std::max(r->B, c.B));
        united = true;
    }
    if (united) {
        mIdleTicks = 0;
        return true;
    }
    if (mIdleTicks++ >= kIdleTicks) {
        for (int i = 0; i < mControls.GetSize(); ++i)
            mControls.Get(i)->OnIdle();
        mIdleTicks = 0;
    }
    return false;
}

bool IGraphics::DrawControls(IRECT* r)
{
    if (mControls.GetSize() == 0 || !r)
        return true;
    DrawRegions({*r});
    return BlitToScreen(r);
}

void IGraphics::CollectDirtyRegions(std::vector<IRECT>* regions) const
{
    regions->clear();
    for (int i = 0; i < mControls.GetSize(); ++i) {
        const IControl* control = mControls.Get(i);
        if (!control->NeedsRedraw() || control->IsDrawingSuppressed() || control->IsHidden())
            continue;
        const IRECT c = control->GetDirtyRECT();
        if (!c.Empty())
            regions->push_back(c);
    }
    // Until no pair overlaps or is worth merging; a merge can make its result meet another.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < regions->size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < regions->size() && !merged; ++j) {
                IRECT& a = (*regions)[i];
                const IRECT& b = (*regions)[j];
                if (!WorthMerging(a, b))
                    continue;
                a = IRECT(std::min(a.L, b.L), std::min(a.T, b.T), std::max(a.R, b.R), std::max(a.B, b.B));
                regions->erase(regions->begin() + long(j));
                merged = true;
            }
        }
    }
}

void IGraphics::DrawRegions(const std::vector<IRECT>& regions)
{
    if (mCovers.size() < regions.size())
        mCovers.resize(regions.size());
    for (std::size_t r = 0; r < regions.size(); ++r)
        CollectCovers(regions[r], &mCovers[r]);
    mDrawingControls = true;
    for (int i = 0; i < mControls.GetSize(); ++i) {
        IControl* control = mControls.Get(i);
        if (control->IsDrawingSuppressed() || control->IsHidden())
            continue;
        bool drawn = false;
        for (std::size_t r = 0; r < regions.size(); ++r) {
            if (!Meets(regions[r], control->GetDirtyRECT()))
                continue;
            // What changes from the first draw on keeps the control dirty.
            if (!drawn)
                control->BeginDraw();
            drawn = true;
            // Only where no later control paints over it: the same pixels, fewer drawn.
            VisiblePieces(regions[r], mCovers[r], i, &mPieces);
            for (const IRECT& piece : mPieces) {
                mDrawRECT = piece;
                control->Draw(this);
            }
        }
        if (drawn)
            control->ClearDirty();
    }
    mDrawingControls = false;
    if (!regions.empty())
        mDrawRECT = regions.back();
}

void IGraphics::CollectCovers(const IRECT& region, std::vector<Cover>* covers)
{
    covers->clear();
    for (int i = 0; i < mControls.GetSize(); ++i) {
        const IControl* control = mControls.Get(i);
        if (control->IsDrawingSuppressed() || control->IsHidden() || !Meets(region, control->GetDirtyRECT()))
            continue;
        const IRECT area = control->OpaqueArea(this, region);
        if (area.W() > 0 && area.H() > 0)
            covers->push_back({i, area});
    }
}

void IGraphics::VisiblePieces(const IRECT& region, const std::vector<Cover>& covers, int index,
                              std::vector<IRECT>* pieces) const
{
    // Beyond a few pieces the extra draws would cost more than the pixels they leave out.
    constexpr std::size_t kMostPieces = 12;
    pieces->assign(1, region);
    for (const Cover& cover : covers) {
        if (cover.index <= index)
            continue;
        const std::size_t count = pieces->size();
        for (std::size_t p = 0; p < count; ++p) {
            const IRECT piece = (*pieces)[p]; // the list grows as it is read
            Subtract(piece, cover.area, pieces);
        }
        pieces->erase(pieces->begin(), pieces->begin() + long(count));
        if (pieces->size() > kMostPieces) {
            pieces->assign(1, region);
            return;
        }
    }
}

bool IGraphics::BlitBitmap(const IBitmapRef* bitmap, const IRECT* dest, int srcX, int srcY,
                           const IChannelBlend* blend)
{
    if (!bitmap || !dest)
        return true;
    return BlitBitmapArea(bitmap, dest, srcX, srcY, bitmap->W, bitmap->H, blend);
}

bool IGraphics::BlitBitmapArea(const IBitmapRef* bitmap, const IRECT* dest, int srcX, int srcY, int srcR,
                               int srcB, const IChannelBlend* blend)
{
    BlitArea a;
    if (!mDrawBitmap || bitmap->Empty() || !ClipBlit(*dest, mDrawRECT, srcX, srcY, srcR, srcB, &a))
        return true;
    const int left = a.left, top = a.top, sx = a.sx, sy = a.sy, w = a.w, h = a.h;
    if (bitmap->mData) {
        BlitPixels(bitmap->mData, bitmap->mOpaque, left, top, sx, sy, w, h, blend);
        return true;
    }
    // An image file or copy: each band the area reaches, its pixels made now if nothing drew them yet.
    // Blends by alpha leave out the band's transparent margins: they would change nothing.
    const bool byAlpha = (RasterModeOf(blend) & kRasterBlendUseSourceAlpha) != 0;
    BandedImage* image = bitmap->mImage;
    const int first = std::max(sy, 0), last = std::min(sy + h, image->Height());
    for (int y = first; y < last;) {
        const int band = image->BandOf(y);
        const int end = std::min(last, image->BandBottom(band));
        const BandedImage::Band rows = image->Pixels(band);
        int x0 = sx, x1 = sx + w, y0 = y - rows.top, y1 = end - rows.top;
        if (byAlpha) {
            x0 = std::max(x0, rows.visibleLeft);
            x1 = std::min(x1, rows.visibleRight);
            y0 = std::max(y0, rows.visibleTop);
            y1 = std::min(y1, rows.visibleBottom);
        }
        if (rows.pixels && x1 > x0 && y1 > y0)
            BlitPixels(rows.pixels, rows.opaque, left + (x0 - sx), top + (rows.top + y0 - sy), x0, y0,
                       x1 - x0, y1 - y0, blend);
        y = end;
    }
    return true;
}

void IGraphics::BlitPixels(const RasterBitmap* pixels, bool opaque, int x, int y, int srcX, int srcY, int w,
                           int h, const IChannelBlend* blend)
{
    int mode = RasterModeOf(blend);
    const float weight = WeightOf(blend);
    // At full weight an alpha copy of an opaque image is a plain copy, which the kit does row by row.
    if (opaque && weight == 1.0f && mode == (kRasterBlendCopy | kRasterBlendUseSourceAlpha))
        mode = kRasterBlendCopy;
    RasterBlit(mDrawBitmap, pixels, x, y, srcX, srcY, w, h, weight, mode);
}

bool IGraphics::BlitBitmapFrame(const IBitmapRef* bitmap, const IRECT* dest, int frame,
                                const IChannelBlend* blend)
{
    if (!bitmap || !dest)
        return true;
    const IRECT source = FrameSource(*bitmap, frame);
    return BlitBitmapArea(bitmap, dest, source.L, source.T, source.R, source.B, blend);
}

IRECT IGraphics::OpaqueFrameArea(const IBitmapRef* bitmap, const IRECT* dest, int frame,
                                 const IChannelBlend* blend, const IRECT& region)
{
    const int mode = RasterModeOf(blend);
    const bool copies = mode == kRasterBlendCopy || mode == (kRasterBlendCopy | kRasterBlendUseSourceAlpha);
    if (!mDrawBitmap || !bitmap || !dest || bitmap->Empty() || !copies || WeightOf(blend) != 1.0f)
        return IRECT();
    const IRECT source = FrameSource(*bitmap, frame);
    BlitArea a;
    if (!ClipBlit(*dest, region, source.L, source.T, source.R, source.B, &a) ||
        !TrimToOpaqueRows(*bitmap, &a))
        return IRECT();
    return IRECT(a.left, a.top, a.left + a.w, a.top + a.h);
}

IRECT IGraphics::DrawClip() const
{
    // While controls are redrawn, nothing outside the region is drawn again: the controls behind
    // it were not, so translucent pixels there would be laid over themselves.
    if (mDrawingControls)
        return mDrawRECT;
    return IRECT(0, 0, mDrawBitmap->GetWidth(), mDrawBitmap->GetHeight());
}

bool IGraphics::FillRect(const IColor* color, const IRECT* rect, const IChannelBlend* blend)
{
    if (!mDrawBitmap || !color || !rect)
        return true;
    const IRECT clip = DrawClip();
    const int left = std::max(rect->L, clip.L), top = std::max(rect->T, clip.T);
    const int right = std::min(rect->R, clip.R), bottom = std::min(rect->B, clip.B);
    if (right <= left || bottom <= top)
        return true;
    RasterFillRect(mDrawBitmap, left, top, right - left, bottom - top, color->ToPixel(), WeightOf(blend),
                   RasterModeOf(blend));
    return true;
}

bool IGraphics::FillRoundedRect(const IColor* color, const IRECT* rect, const IChannelBlend* blend,
                                int cornerRadius, bool antialias)
{
    if (!mDrawBitmap || !color || !rect)
        return true;
    const int c = cornerRadius;
    if (c <= 0)
        return FillRect(color, rect, blend);
    const int L = rect->L, T = rect->T, R = rect->R, B = rect->B;
    // The shape is the union of three rectangles and four corner discs; each pixel is filled once
    // with its coverage, so a translucent colour comes out even where the pieces overlap.
    const float radius = static_cast<float>(c);
    const float left = static_cast<float>(L + c), right = static_cast<float>(R - c - 1);
    const float top = static_cast<float>(T + c), bottom = static_cast<float>(B - c - 1);
    const auto coverage = [&](int x, int y) {
        const bool inMiddle = x >= L + c && x < R - c && y >= T && y < B;
        const bool inSides = y >= T + c && y < B - c && ((x >= L && x < L + c) || (x >= R - c && x < R));
        if (inMiddle || inSides)
            return 1.0f;
        return std::max({DiscCoverage(x, y, left, top, radius, antialias),
                         DiscCoverage(x, y, right, bottom, radius, antialias),
                         DiscCoverage(x, y, right, top, radius, antialias),
                         DiscCoverage(x, y, left, bottom, radius, antialias)});
    };
    const IRECT clip = DrawClip();
    const int x0 = std::max({std::min(L, R - 2 * c - 1), 0, clip.L});
    const int x1 = std::min({std::max(R, L + 2 * c + 1), mDrawBitmap->GetWidth(), clip.R});
    const int y0 = std::max({std::min(T, B - 2 * c - 1), 0, clip.T});
    const int y1 = std::min({std::max(B, T + 2 * c + 1), mDrawBitmap->GetHeight(), clip.B});
    const float weight = WeightOf(blend);
    const int mode = RasterModeOf(blend);
    const uint32_t pixel = color->ToPixel();
    for (int y = y0; y < y1; ++y) {
        int x = x0;
        while (x < x1) {
            // One fill per run of pixels with the same coverage.
            const float cov = coverage(x, y);
            int end = x + 1;
            while (end < x1 && coverage(end, y) == cov)
                ++end;
            if (cov > 0.0f)
                RasterFillRect(mDrawBitmap, x, y, end - x, 1, pixel, weight * cov, mode);
            x = end;
        }
    }
    return true;
}

bool IGraphics::DrawTextInRect(IText* text, const char* str, IRECT* rect, bool measure)
{
    if (!str || !str[0])
        return true;
    if (!text || !rect)
        return false;
    if (!measure && !mDrawBitmap)
        return true;
    RasterFont* font = GetCachedFont(text);
    if (!font)
        return false;
    font->SetTextColor(text->mColor.ToPixel());
    const int flags = TextFlagsOf(*text);
    if (!measure) {
        if (mDrawBitmap) {
            RasterRect r{rect->L, rect->T, rect->R, rect->B};
            const IRECT c = DrawClip();
            const RasterRect clip{c.L, c.T, c.R, c.B};
            font->DrawText(mDrawBitmap, str, -1, &r, flags, &clip);
        }
        return true;
    }
    RasterRect extent;
    font->DrawText(nullptr, str, -1, &extent, flags | kRasterTextMeasure);
    const int width = extent.right - extent.left;
    const int height = extent.bottom - extent.top;
    if (text->mAlign == IText::kAlignCenter) {
        rect->L = static_cast<int>((rect->L + rect->R) * 0.5) - width / 2;
        rect->R = rect->L + width;
    } else if (text->mAlign == IText::kAlignFar) {
        rect->L = rect->R - width;
    } else {
        rect->R = rect->L + width;
    }
    rect->B = rect->T + height;
    return true;
}
