// Shows a buffer of A,R,G,B pixels in a window: converted to the window's visual, through shared
// memory where the server offers it, else through a plain image request; pixel-doubled on request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class X11Connection;

class ImagePresenter {
public:
    explicit ImagePresenter(X11Connection& connection);
    ~ImagePresenter();
    ImagePresenter(const ImagePresenter&) = delete;
    ImagePresenter& operator=(const ImagePresenter&) = delete;

    // Draws width x height pixels of argb (rowBytes apart, A,R,G,B bytes per pixel) at the window's
    // top left, each pixel as factor x factor device pixels (factor 1 or 2). Waits until the server
    // has drawn. False, drawing nothing, for an empty size, a null buffer, a visual it cannot
    // convert to, or a lost connection.
    bool Show(unsigned long window, const std::uint8_t* argb, int width, int height, std::size_t rowBytes,
              int factor);

    // Whether the last Show went through shared memory.
    bool UsedShm() const { return mUsedShm; }

private:
    bool Prepare(int width, int height);
    // An image on the segment the connection kept from an earlier image; false when it kept none
    // large enough.
    bool PrepareKeptSegment(int width, int height);
    void Release();
    void Convert(const std::uint8_t* argb, int width, int height, std::size_t rowBytes, int factor);

    X11Connection& mConnection;
    void* mImage = nullptr;            // XImage*
    void* mShmInfo = nullptr;          // XShmSegmentInfo*, when the image lives in shared memory
    std::size_t mSegmentBytes = 0;     // the size of that segment
    std::vector<std::uint32_t> mPlain; // pixels of a plain image
    int mImageWidth = 0;
    int mImageHeight = 0;
    void* mGC = nullptr;
    unsigned long mGCWindow = 0;
    bool mUsedShm = false;
};

// Converts one row of A,R,G,B pixels to the 32-bit pixels of a true-colour visual with the given
// channel masks, each pixel written factor times.
void ConvertArgbRow(const std::uint8_t* argb, int width, std::uint32_t* out, int factor,
                    std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask);
