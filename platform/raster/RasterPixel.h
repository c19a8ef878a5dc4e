// The raster kit's pixel form, colour packing and blend-mode codes, shared by every raster operation.
#pragma once

#include <cstdint>

// One pixel: 32 bits, straight (not premultiplied) alpha. In memory the bytes are A, R, G, B, so on
// this little-endian target the value is A | R << 8 | G << 16 | B << 24.
using RasterPixel = std::uint32_t;

// Packs four channels; each is masked to 0..255 first.
constexpr RasterPixel RasterColor(int a, int r, int g, int b)
{
    return RasterPixel(a & 0xff) | RasterPixel(r & 0xff) << 8 | RasterPixel(g & 0xff) << 16 |
           RasterPixel(b & 0xff) << 24;
}
constexpr int RasterAlpha(RasterPixel p)
{
    return int(p & 0xff);
}
constexpr int RasterRed(RasterPixel p)
{
    return int((p >> 8) & 0xff);
}
constexpr int RasterGreen(RasterPixel p)
{
    return int((p >> 16) & 0xff);
}
constexpr int RasterBlue(RasterPixel p)
{
    return int(p >> 24);
}

// Blend modes of blits and fills: one operation in the low byte, plus flags.
//
// Every operation mixes by a coverage c in [0, 1]: the weight (clamped to [0, 1]; NaN or 0 draws
// nothing), times the source alpha / 255 when kRasterBlendUseSourceAlpha is set, times a circle's
// edge coverage. Results are rounded to the nearest integer (halves up).
//   kRasterBlendCopy      without the alpha flag: all four channels d + (s - d) * c, so weight 1
//                         copies the pixel, alpha included. With the flag: straight-alpha "source
//                         over": on an opaque destination d + (s - d) * c with alpha 255; on a
//                         translucent one alpha' = c + a_d (1 - c) and colour
//                         (s c + d a_d (1 - c)) / alpha' (a fully transparent result is 0).
//   kRasterBlendAdd       colour min(255, d + s * c).
//   kRasterBlendColorDodge colour d + (D - d) * c with D = 0 where d = 0, else 255 where s = 255,
//                         else min(255, d * 255 / (255 - s)).
// Add and dodge take the source as opaque for the destination alpha: alpha' = a_d + (255 - a_d) c.
// Any other operation code draws as kRasterBlendCopy.
constexpr int kRasterBlendCopy = 0;
constexpr int kRasterBlendAdd = 1;
constexpr int kRasterBlendColorDodge = 2;
constexpr int kRasterBlendOperationMask = 0xff;
// Scaled blits only: bilinear filtering instead of nearest-pixel sampling.
constexpr int kRasterBlendFilterBilinear = 0x100;
// Mix by the source's (or fill colour's) alpha as well as by the weight.
constexpr int kRasterBlendUseSourceAlpha = 0x10000;
