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

// Rows [top, top + rows->GetHeight()) of a source image of width x height pixels (rows->GetWidth() is
// width): what a scaled blit has of a source that is decoded a band at a time.
struct RasterRowBand {
    const RasterBitmap* rows = nullptr;
    int top = 0;
    int width = 0;
    int height = 0;
};

// RasterScaledBlit of the whole source image from the rows at hand: every pixel comes out as the
// whole image would give it. Draws nothing when the pixels drawn need a row the band lacks
// (RasterScaledBlitRowsRead tells which rows they are).
void RasterScaledBlitBand(RasterBitmap* dest, const RasterRowBand& src, int dstX, int dstY, int dstW,
                          int dstH, float srcX, float srcY, float srcW, float srcH, float weight, int mode);

// The source rows [*first, *last) that a scaled blit with these vertical arguments reads into a
// destination destHeight rows high; false when it draws no row there.
bool RasterScaledBlitRowsRead(int destHeight, int dstY, int dstH, float srcY, float srcH, int srcHeight,
                              int mode, int* first, int* last);
