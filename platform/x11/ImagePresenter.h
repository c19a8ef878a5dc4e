// Shows a buffer of A,R,G,B pixels in a window: converted to the window's visual, through shared
// memory where the server offers it, else through a plain image request; pixel-doubled on request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class X11Connection;

// Pixels [x, x + width) x [y, y + height) of a buffer.
struct PresentArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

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
    // The same for the area of the buffer alone (clipped to it), at its place in the window. Once
    // the whole buffer went to the window, pixels it already shows are neither converted again nor
    // sent: an area that did not change sends nothing and does not wait for the server. An area
    // outside the buffer shows nothing and answers true.
    bool Show(unsigned long window, const std::uint8_t* argb, int width, int height, std::size_t rowBytes,
              int factor, const PresentArea& area);
    // The same for count areas that do not overlap, waiting for the server once.
    bool Show(unsigned long window, const std::uint8_t* argb, int width, int height, std::size_t rowBytes,
              int factor, const PresentArea* areas, int count);
    // The window has lost what it showed (an exposure): the next Show sends its whole area.
    void Forget() { mShown = 0; }

    // Whether the last Show went through shared memory.
    bool UsedShm() const { return mUsedShm; }

private:
    bool Prepare(int width, int height);
    // An image on the segment the connection kept from an earlier image; false when it kept none
    // large enough.
    bool PrepareKeptSegment(int width, int height);
    void Release();
    // The area's pixels into the image, at their places there; with compare, only those that
    // differ from what the image holds. Answers the area that changed (empty when none did).
    PresentArea Convert(const std::uint8_t* argb, std::size_t rowBytes, int factor, const PresentArea& area,
                        bool compare);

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
    // The drawable (and factor) whose picture the image holds, 0 when none.
    unsigned long mShown = 0;
    int mShownFactor = 1;
    std::vector<std::uint32_t> mRow; // one converted row, for the comparison
};

// Converts one row of A,R,G,B pixels to the 32-bit pixels of a true-colour visual with the given
// channel masks, each pixel written factor times.
void ConvertArgbRow(const std::uint8_t* argb, int width, std::uint32_t* out, int factor,
                    std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask);
