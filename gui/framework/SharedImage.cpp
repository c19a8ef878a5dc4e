// Image files decoded band by band, and their shared scaled copies.
#include "gui/framework/SharedImage.h"

#include <cstring>

#include "core/TraceCall.h"
#include "platform/raster/RasterBitmap.h"
#include "platform/raster/RasterBlit.h"
#include "platform/raster/RasterPixel.h"
#include "platform/raster/RasterPng.h"
#include "platform/raster/RasterPngBands.h"

namespace {

// A banded file's bands, or a single band for a file decoded whole.
std::vector<int> BandTopsOf(const RasterPngBands* bands, int height)
{
    std::vector<int> tops{0};
    if (bands) {
        for (int top = bands->BandRows(); top < height; top += bands->BandRows())
            tops.push_back(top);
    }
    return tops;
}

// Scaled copies: the whole source over the whole copy, bilinear, plain copy.
constexpr int kScaleMode = kRasterBlendCopy | kRasterBlendFilterBilinear;

} // namespace

SharedImage::SharedImage(std::string path, int width, int height, std::unique_ptr<RasterPngBands> bands,
                         std::atomic<int>* decodes)
    : BandedImage(width, height, BandTopsOf(bands.get(), height)), mPath(std::move(path)),
      mBands(std::move(bands)), mDecodes(decodes)
{
}

SharedImage::~SharedImage() = default;

std::unique_ptr<RasterBitmap> SharedImage::Decode(int top, int bottom)
{
    std::unique_ptr<RasterBitmap> pixels;
    if (mBands) {
        pixels = mBands->DecodeRows(top, bottom);
    } else {
        pixels.reset(RasterLoadPNG(mPath.c_str()));
    }
    if (mDecodes)
        mDecodes->fetch_add(1, std::memory_order_relaxed);
    // The sizes already laid out controls; a file replaced since by one of another size would draw
    // out of its frames.
    if (!pixels || pixels->GetWidth() != Width() || pixels->GetHeight() != bottom - top) {
        TraceCall("SharedImage", __LINE__, "%s rows %d to %d not decoded", mPath.c_str(), top, bottom);
        return nullptr;
    }
    return pixels;
}

bool SharedImage::Drawable()
{
    return mBands || Pixels(0).pixels != nullptr;
}

std::unique_ptr<RasterBitmap> SharedImage::MakeBand(int top, int bottom)
{
    return Decode(top, bottom);
}

bool SharedImage::ReadRows(int first, int last, Rows* rows)
{
    if (first < 0 || last > Height() || first >= last)
        return false;
    if (mBands) {
        rows->owned = Decode(first, last);
        rows->pixels = rows->owned.get();
        rows->top = first;
        return rows->pixels != nullptr;
    }
    const Band whole = Pixels(0);
    rows->pixels = whole.pixels;
    rows->top = whole.top;
    return whole.pixels != nullptr;
}

std::shared_ptr<ScaledImage> SharedImage::Scaled(int width, int height, int frames)
{
    std::lock_guard<std::mutex> lock(mScaledLock);
    std::weak_ptr<ScaledImage>& entry = mScaled[{width, height, frames}];
    std::shared_ptr<ScaledImage> scaled = entry.lock();
    if (!scaled) {
        scaled = std::make_shared<ScaledImage>(this, width, height, frames);
        entry = scaled;
    }
    return scaled;
}

int SharedImage::ScaledCount()
{
    std::lock_guard<std::mutex> lock(mScaledLock);
    int alive = 0;
    for (const auto& entry : mScaled)
        alive += !entry.second.expired();
    return alive;
}

ScaledImage::ScaledImage(SharedImage* source, int width, int height, int frames)
    : BandedImage(width, height, FrameTops(height, frames)), mSource(source)
{
}

std::unique_ptr<RasterBitmap> ScaledImage::SameSizeBand(int top, int bottom)
{
    SharedImage::Rows rows;
    if (!mSource->ReadRows(top, bottom, &rows))
        return nullptr;
    std::unique_ptr<RasterBitmap> band = std::move(rows.owned);
    if (!band) {
        // The source keeps its pixels: the band is a copy.
        band = RasterMemBitmap::Unfilled(Width(), bottom - top);
        if (!band->GetBits())
            return nullptr;
        for (int y = top; y < bottom; ++y)
            std::memcpy(band->Row(y - top), rows.pixels->Row(y - rows.top),
                        std::size_t(Width()) * sizeof(RasterPixel));
    }
    // What a scaled blit at 1:1 gives (RasterScaledBlit): each pixel itself, a fully transparent one
    // as 0.
    for (int y = 0; y < band->GetHeight(); ++y) {
        RasterPixel* row = band->Row(y);
        for (int x = 0; x < band->GetWidth(); ++x) {
            if (RasterAlpha(row[x]) == 0)
                row[x] = 0;
        }
    }
    return band;
}

std::unique_ptr<RasterBitmap> ScaledImage::MakeBand(int top, int bottom)
{
    if (Width() == mSource->Width() && Height() == mSource->Height())
        return SameSizeBand(top, bottom);
    // The band is rows [top, bottom) of the whole strip scaled at once: the same arithmetic, with
    // only the source rows those rows read.
    const float sourceWidth = static_cast<float>(mSource->Width());
    const float sourceHeight = static_cast<float>(mSource->Height());
    int first = 0, last = 0;
    if (!RasterScaledBlitRowsRead(bottom - top, -top, Height(), 0.0f, sourceHeight, mSource->Height(),
                                  kScaleMode, &first, &last))
        return nullptr;
    SharedImage::Rows rows;
    if (!mSource->ReadRows(first, last, &rows))
        return nullptr;
    auto band = std::make_unique<RasterMemBitmap>(Width(), bottom - top);
    if (!band->GetBits())
        return nullptr;
    const RasterRowBand source{rows.pixels, rows.top, mSource->Width(), mSource->Height()};
    RasterScaledBlitBand(band.get(), source, 0, -top, Width(), Height(), 0.0f, 0.0f, sourceWidth,
                         sourceHeight, 1.0f, kScaleMode);
    return band;
}
