// Small bitmaps with recognisable pixels, and a reference of the documented blend arithmetic.
#pragma once

#include <cmath>
#include <memory>

#include "platform/raster/RasterBitmap.h"

namespace raster_test {

// Marks a pixel that an operation must leave alone.
constexpr RasterPixel kUntouched = RasterColor(255, 1, 2, 3);

inline std::unique_ptr<RasterMemBitmap> Filled(int w, int h, RasterPixel color, int alignment = 4)
{
    auto bm = std::make_unique<RasterMemBitmap>(w, h, alignment);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < bm->GetRowSpan(); ++x) {
            // The padding keeps 0 so that writes past a row's end show.
            bm->Row(y)[x] = x < w ? color : 0;
        }
    }
    return bm;
}

// Each pixel tells its own coordinates.
inline RasterPixel Coded(int x, int y)
{
    return RasterColor(255, 10 + x, 100 + y, 200);
}

inline std::unique_ptr<RasterMemBitmap> CodedImage(int w, int h)
{
    auto bm = Filled(w, h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bm->Row(y)[x] = Coded(x, y);
        }
    }
    return bm;
}

inline bool PaddingClear(const RasterBitmap& bm)
{
    for (int y = 0; y < bm.GetHeight(); ++y) {
        for (int x = bm.GetWidth(); x < bm.GetRowSpan(); ++x) {
            if (bm.Row(y)[x] != 0) {
                return false;
            }
        }
    }
    return true;
}

inline int Round(double v)
{
    return int(std::floor(v + 0.5));
}

} // namespace raster_test
