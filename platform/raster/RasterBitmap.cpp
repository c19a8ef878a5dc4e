// Pixel storage of raster bitmaps.
#include "platform/raster/RasterBitmap.h"

#include <cstddef>
#include <new>

bool RasterBitmap::Resize(int width, int height)
{
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) {
        return false;
    }
    if (width == mWidth && height == mHeight) {
        return true;
    }
    if (width == 0 || height == 0) {
        std::vector<RasterPixel>().swap(mPixels);
        mWidth = mHeight = mRowSpan = 0;
        return true;
    }
    const int span = (width + mRowAlignment - 1) / mRowAlignment * mRowAlignment;
    try {
        std::vector<RasterPixel> pixels(static_cast<std::size_t>(span) * static_cast<std::size_t>(height), 0);
        mPixels.swap(pixels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    mWidth = width;
    mHeight = height;
    mRowSpan = span;
    return true;
}

bool RasterBitmap::IsOpaque() const
{
    if (!GetBits()) {
        return false;
    }
    for (int y = 0; y < mHeight; ++y) {
        const RasterPixel* row = Row(y);
        for (int x = 0; x < mWidth; ++x) {
            if (RasterAlpha(row[x]) != 255) {
                return false;
            }
        }
    }
    return true;
}

RasterMemBitmap::RasterMemBitmap(int width, int height, int rowAlignment) : RasterBitmap(rowAlignment)
{
    Resize(width, height);
}

RasterSysBitmap::RasterSysBitmap(int width, int height) : RasterBitmap(kRowAlignment)
{
    Resize(width, height);
}
