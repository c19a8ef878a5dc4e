// PNG files to and from raster bitmaps.
#pragma once

#include "platform/raster/RasterBitmap.h"

// Largest width or height of a PNG the loader accepts: any side a bitmap can have, since the editor's
// film strips stack up to 101 frames (16968 pixels for the large knob).
constexpr int kRasterMaxPngSide = RasterBitmap::kMaxSide;

// Loads a PNG file of any colour type and bit depth (palette, grey, grey + alpha, RGB, RGBA,
// 16 bits, tRNS transparency) into a new RasterMemBitmap of the image's size, straight alpha.
// A 16-bit sample v becomes v / 257 rounded to the nearest integer. Answers null on any failure: no path,
// no such file, not a PNG, a damaged or truncated file, a side of 0 or above kRasterMaxPngSide, or
// no memory; nothing is kept or leaked then. The caller owns the bitmap.
RasterBitmap* RasterLoadPNG(const char* path);

// The image size of a PNG file from its signature and header chunk alone, without decoding: true
// with *width and *height set when the file starts with the PNG signature and an intact IHDR chunk
// (its CRC matching) whose sides lie in 1 … kRasterMaxPngSide. False otherwise (no path, no such
// file, not a PNG, a damaged or truncated header), the outputs unchanged. RasterLoadPNG of a file
// that passes may still fail: the image data is not looked at.
bool RasterReadPNGSize(const char* path, int* width, int* height);

// Writes the bitmap as an 8-bit RGBA PNG (byte-identical for identical pixels); with bandRows above 0
// in bands of that many rows that decode on their own (RasterPngBands). False when the bitmap is null
// or empty, or the file cannot be written (a partly written file is removed). For test output and
// generated artwork: it replaces the file in place, without a safe swap.
bool RasterWritePNG(const RasterBitmap* bitmap, const char* path, int bandRows = 0);
