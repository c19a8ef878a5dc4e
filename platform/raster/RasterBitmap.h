// 32-bit bitmaps of the raster kit: the back buffer (RasterSysBitmap) and memory bitmaps for images.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/raster/RasterPixel.h"

// A width x height block of pixels, rows RowSpan() pixels apart. A bitmap is deleted by its owner.
// New and resized bitmaps are all 0 (transparent black), except where the caller asks for pixels it
// will write itself. A bitmap of 0 x 0 has no pixels (GetBits() is null); every operation on it draws
// nothing.
class RasterBitmap {
public:
    // Largest width or height a bitmap may have.
    static constexpr int kMaxSide = 32768;

    virtual ~RasterBitmap() = default;
    RasterBitmap(const RasterBitmap&) = delete;
    RasterBitmap& operator=(const RasterBitmap&) = delete;

    RasterPixel* GetBits() { return mPixels.get(); }
    const RasterPixel* GetBits() const { return mPixels.get(); }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // Pixels from the start of one row to the start of the next (width rounded up to the alignment).
    int GetRowSpan() const { return mRowSpan; }
    RasterPixel* Row(int y) { return GetBits() + static_cast<long>(y) * mRowSpan; }
    const RasterPixel* Row(int y) const { return GetBits() + static_cast<long>(y) * mRowSpan; }

    // Makes the bitmap width x height, all pixels 0. A zero width or height gives an empty bitmap.
    // False for a negative size, a side above kMaxSide or memory that cannot be had; the bitmap is
    // then unchanged. Resizing to the current size keeps the pixels.
    bool Resize(int width, int height) { return Allocate(width, height, true); }
    // The same for a caller that writes every pixel itself (a decoder, a scaler): the new pixels are
    // left as the memory came, never filled first.
    bool ResizeUnfilled(int width, int height) { return Allocate(width, height, false); }
    // Whether every pixel has alpha 255 (an alpha copy of it is then a plain copy); false for an
    // empty bitmap.
    bool IsOpaque() const;

protected:
    static constexpr int kMaxRowAlignment = 1024;
    // rowAlignment: row span is a multiple of this many pixels (clamped to 1..kMaxRowAlignment).
    explicit RasterBitmap(int rowAlignment)
        : mRowAlignment(rowAlignment < 1                  ? 1
                        : rowAlignment > kMaxRowAlignment ? kMaxRowAlignment
                                                          : rowAlignment)
    {
    }

private:
    // Gives the pixel memory back the way it was had (see Allocate).
    struct Release {
        Release() : mappedBytes(0) {}
        explicit Release(std::size_t mapped) : mappedBytes(mapped) {}
        void operator()(RasterPixel* pixels) const;
        // Bytes of pages mapped for the bitmap alone; 0 for memory from the heap.
        std::size_t mappedBytes;
    };
    bool Allocate(int width, int height, bool zeroed);

    std::unique_ptr<RasterPixel, Release> mPixels;
    int mWidth = 0;
    int mHeight = 0;
    int mRowSpan = 0;
    int mRowAlignment;
};

// A bitmap in memory: loaded and scaled images, scratch bitmaps.
class RasterMemBitmap : public RasterBitmap {
public:
    // A size that Resize refuses leaves the bitmap 0 x 0.
    explicit RasterMemBitmap(int width = 0, int height = 0, int rowAlignment = 4);
    // A bitmap whose pixels the caller writes, all of them, before anything reads them
    // (ResizeUnfilled); 0 x 0 for a refused size.
    static std::unique_ptr<RasterMemBitmap> Unfilled(int width, int height, int rowAlignment = 4);
};

// The window-sized back buffer the controls draw into and the window layer shows.
class RasterSysBitmap : public RasterBitmap {
public:
    static constexpr int kRowAlignment = 4;
    // A size that Resize refuses leaves the bitmap 0 x 0.
    explicit RasterSysBitmap(int width = 0, int height = 0);
};
