// Copies and blends one bitmap into another, at its own size or scaled.
#pragma once

#include "platform/raster/RasterBitmap.h"

// Blends the width x height area at (srcX, srcY) of src into dest at (dstX, dstY), with the weight
// and mode of RasterPixel.h (kRasterBlendFilterBilinear has no effect here). The area is clipped to
// both bitmaps: only pixels that exist in the source and in the destination are touched, and
// clipping one side shifts the other with it. Null bitmaps, zero or negative sizes and areas entirely
// outside either bitmap draw nothing. src may be dest; overlapping areas then read the source as it
// was before the call.
void RasterBlit(RasterBitmap* dest, const RasterBitmap* src, int dstX, int dstY, int srcX, int srcY,
                int width, int height, float weight, int mode);

// Stretches the source rectangle (srcX, srcY, srcW, srcH: pixel edges, fractions allowed) over the
// destination rectangle (dstX, dstY, dstW, dstH) and blends it in with the weight and mode. With
// kRasterBlendFilterBilinear the source is filtered on premultiplied values (transparent pixels
// never darken their neighbours) bilinearly, and by area averages along an axis shrunk more than
// 2x; without it each pixel takes the source pixel under its centre. Samples never reach outside
// the source rectangle or the source bitmap; destination pixels whose centre maps outside the
// source bitmap, and those outside dest, are not touched. Null bitmaps, zero or negative sizes and
// NaN coordinates draw nothing. src must not be dest.
void RasterScaledBlit(RasterBitmap* dest, const RasterBitmap* src, int dstX, int dstY, int dstW, int dstH,
                      float srcX, float srcY, float srcW, float srcH, float weight, int mode);
