// Rectangle and circle fills of a single colour.
#pragma once

#include "platform/raster/RasterBitmap.h"

// Blends the colour into the width x height rectangle at (x, y) with the weight and mode of
// RasterPixel.h, clipped to dest. Zero or negative sizes and a null dest draw nothing.
void RasterFillRect(RasterBitmap* dest, int x, int y, int width, int height, RasterPixel color, float weight,
                    int mode);

// Blends the colour into the disc of the radius around (cx, cy), clipped to dest. Pixel (x, y) has
// its centre at (x, y), so a disc around (5, 5) of radius 5 reaches pixels 0 to 10. Without
// antialiasing a pixel is drawn fully when its centre lies in the disc (distance <= radius); with
// it, pixels on the edge are mixed by their coverage (clamped radius + 0.5 - distance). A radius
// below 0, NaN values and a null dest draw nothing; radius 0 draws the centre pixel alone.
void RasterFillCircle(RasterBitmap* dest, float cx, float cy, float radius, RasterPixel color, float weight,
                      int mode, bool antialias);
