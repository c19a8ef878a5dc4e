// Bands made on first use, published once and read without a lock afterwards.
#include "gui/framework/BandedImage.h"

#include <algorithm>

#include "gui/framework/FrameForValue.h"
#include "platform/raster/RasterBitmap.h"
#include "platform/raster/RasterPixel.h"

namespace {

// Keeps the rising rows below height and drops the rest, so in an image with rows no band is
// empty: {0, 10, 10, 5, 30} at height 25 becomes {0, 10}. With more frames than rows some tops
// coincide and are dropped, so a band number need not equal a frame number.
std::vector<int> ValidTops(std::vector<int> tops, int height)
{
    std::vector<int> valid{0};
    for (int top : tops) {
        if (top > valid.back() && top < height)
            valid.push_back(top);
    }
    return valid;
}

// The longest run of rows whose pixels are all opaque, into opaqueTop and opaqueBottom.
void MeasureOpaqueRows(const RasterBitmap& pixels, BandedImage::Band* shape)
{
    int runTop = 0;
    for (int y = 0; y < pixels.GetHeight(); ++y) {
        const RasterPixel* row = pixels.Row(y);
        const bool opaque =
            std::all_of(row, row + pixels.GetWidth(), [](RasterPixel p) { return (p & 0xff) == 0xff; });
        if (!opaque) {
            // A row with any pixel that is not opaque ends the run; the next can start at the row
            // below at the earliest.
            runTop = y + 1;
            continue;
        }
        // Strictly longer, so the first of two equal runs is kept.
        if (y + 1 - runTop > shape->opaqueBottom - shape->opaqueTop) {
            shape->opaqueTop = runTop;
            shape->opaqueBottom = y + 1;
        }
    }
}

// The band's opacity, its opaque rows and the rectangle of its pixels that are not transparent.
void Measure(const RasterBitmap& pixels, BandedImage::Band* shape)
{
    shape->opaque = pixels.IsOpaque();
    MeasureOpaqueRows(pixels, shape);
    int left = pixels.GetWidth(), right = 0, top = -1, bottom = 0;
    for (int y = 0; y < pixels.GetHeight(); ++y) {
        const RasterPixel* row = pixels.Row(y);
        int first = 0;
        while (first < pixels.GetWidth() && (row[first] & 0xff) == 0)
            ++first;
        if (first == pixels.GetWidth())
            continue;
        int last = pixels.GetWidth() - 1;
        // Needs no bounds check: the scan from the left has already found a visible pixel in this
        // row, and this loop stops there at the latest.
        while ((row[last] & 0xff) == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last + 1);
        top = top < 0 ? y : top;
        bottom = y + 1;
    }
    // In a fully transparent band top is still -1, and the rectangle keeps its empty defaults.
    if (top >= 0) {
        shape->visibleLeft = left;
        shape->visibleTop = top;
        shape->visibleRight = right;
        shape->visibleBottom = bottom;
    }
}

} // namespace

// mTops is declared before mSlots and so is initialized first; the slot count relies on that
// order.
BandedImage::BandedImage(int width, int height, std::vector<int> bandTops)
    : mWidth(width), mHeight(height), mTops(ValidTops(std::move(bandTops), height)),
      mSlots(new Slot[mTops.size()])
{
}

BandedImage::~BandedImage() = default;

int BandedImage::BandOf(int y) const
{
    // Finds the first band that starts after y; the one before it holds y. With tops {0, 10, 20},
    // row 10 finds the entry 20 at index 2 and gives band 1.
    const auto after = std::upper_bound(mTops.begin(), mTops.end(), y);
    return after == mTops.begin() ? 0 : int(after - mTops.begin()) - 1;
}

BandedImage::Band BandedImage::Pixels(int band)
{
    Band result;
    if (band < 0 || band >= Bands())
        return result;
    Slot& slot = mSlots[std::size_t(band)];
    // Pairs with the release store below: a thread that reads kReady here also sees the finished
    // shape and pixels without taking the lock.
    int state = slot.state.load(std::memory_order_acquire);
    if (state == kPending) {
        std::lock_guard<std::mutex> lock(mLock);
        // Read again under the lock, since another thread may have made the band while this one
        // waited.
        state = slot.state.load(std::memory_order_acquire);
        if (state == kPending) {
            std::unique_ptr<RasterBitmap> pixels = MakeBand(BandTop(band), BandBottom(band));
            // A bitmap of any other size counts as a failure, because readers take its rows and
            // columns to be those of the band.
            if (pixels && pixels->GetWidth() == mWidth &&
                pixels->GetHeight() == BandBottom(band) - BandTop(band)) {
                Measure(*pixels, &slot.shape);
                slot.pixels = std::move(pixels);
                state = kReady;
            } else {
                state = kFailed;
            }
            // Stored last, after shape and pixels are written; from here on other threads may read
            // both without the lock.
            slot.state.store(state, std::memory_order_release);
        }
    }
    if (state == kReady) {
        result = slot.shape;
        result.pixels = slot.pixels.get();
    }
    // Set after the shape was copied, because the copy leaves top at 0. A failed band gets its top
    // as well, with null pixels.
    result.top = BandTop(band);
    return result;
}

int BandedImage::BandsMade() const
{
    int made = 0;
    for (int band = 0; band < Bands(); ++band)
        made += mSlots[std::size_t(band)].state.load(std::memory_order_acquire) != kPending;
    return made;
}

std::vector<int> BandedImage::FrameTops(int height, int frames)
{
    std::vector<int> tops;
    // Ten rows in 3 frames give the tops 0, 3 and 7. A frame count of 0 or less gives the single
    // top 0.
    for (int f = 0; f < std::max(frames, 1); ++f)
        tops.push_back(FrameStart(f, height, frames));
    return tops;
}
