// Screen read-back through a plain image request.
#include "platform/x11/ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "platform/x11/SigpipeGuard.h"
#include "platform/x11/X11Connection.h"

// Reads an area of the root window into a packed byte buffer, four bytes a pixel, and finds where
// a window lies on the same screen. Both functions compare X11Connection::ErrorCount() before and
// after their request, because the installed error handler only counts and lets the call return.
// CaptureScreen writes its outputs only once the image has arrived.
bool CaptureScreen(X11Connection& connection, int x, int y, int width, int height,
                   std::vector<std::uint8_t>* argb, int* outWidth, int* outHeight)
{
    // XGetImage fails for an area reaching past the screen, so the edges are cut first: x = -10
    // with width 50 gives left 0 and right 40, an image 40 wide.
    const int left = std::max(0, x), top = std::max(0, y);
    const int right = std::min(connection.ScreenWidth(), x + width);
    const int bottom = std::min(connection.ScreenHeight(), y + height);
    if (right <= left || bottom <= top || connection.Broken()) {
        return false;
    }
    const SigpipeGuard guard;
    Display* d = static_cast<Display*>(connection.XDisplay());
    // This round trip brings in errors of earlier requests before the count is read, so they are
    // not taken for a failed capture.
    connection.Sync();
    const unsigned long errors = X11Connection::ErrorCount();
    XImage* image = XGetImage(d, connection.Root(), left, top, unsigned(right - left), unsigned(bottom - top),
                              AllPlanes, ZPixmap);
    if (!image || X11Connection::ErrorCount() != errors) {
        if (image) {
            XDestroyImage(image);
        }
        return false;
    }
    const int w = right - left, h = bottom - top;
    argb->resize(std::size_t(w) * h * 4);
    std::uint8_t* out = argb->data();
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col, out += 4) {
            const unsigned long pixel = XGetPixel(image, col, row);
            out[0] = 255;
            // The shifts fit 8-bit channels at bits 16, 8 and 0: pixel 0x3b6fd1 becomes 255, 0x3b,
            // 0x6f, 0xd1.
            out[1] = std::uint8_t((pixel & image->red_mask) >> 16);
            out[2] = std::uint8_t((pixel & image->green_mask) >> 8);
            out[3] = std::uint8_t(pixel & image->blue_mask);
        }
    }
    XDestroyImage(image);
    *outWidth = w;
    *outHeight = h;
    return true;
}

bool WindowScreenRect(X11Connection& connection, unsigned long window, int* x, int* y, int* width,
                      int* height)
{
    const SigpipeGuard guard;
    Display* d = static_cast<Display*>(connection.XDisplay());
    XWindowAttributes attributes{};
    const unsigned long errors = X11Connection::ErrorCount();
    if (!XGetWindowAttributes(d, window, &attributes) || X11Connection::ErrorCount() != errors) {
        return false;
    }
    Window child = 0;
    // The attributes place a window relative to its parent, so its own origin is translated to the
    // root instead.
    XTranslateCoordinates(d, window, connection.Root(), 0, 0, x, y, &child);
    *width = attributes.width;
    *height = attributes.height;
    return true;
}
