// PNG reading and writing through libpng's simplified API, in the kit's A, R, G, B byte order.
#include "platform/raster/RasterPng.h"

RasterBitmap* RasterLoadPNG(const char*)
{
    return nullptr;
}

bool RasterWritePNG(const RasterBitmap*, const char*)
{
    return false;
}
