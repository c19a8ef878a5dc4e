// The screen of a private Xvfb started with a framebuffer folder, read straight from the file the
// server draws into: what is on screen at this instant, without a request to the server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrel::test {

class XvfbFramebuffer {
public:
    // Maps the first screen's file in the folder; Valid() tells whether it could.
    explicit XvfbFramebuffer(const std::string& framebufferDir);
    ~XvfbFramebuffer();
    XvfbFramebuffer(const XvfbFramebuffer&) = delete;
    XvfbFramebuffer& operator=(const XvfbFramebuffer&) = delete;

    bool Valid() const { return mPixels != nullptr; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // A hash of the area's colours (clipped to the screen): equal pictures give equal hashes, whatever
    // the server keeps in the fourth byte of each pixel.
    std::uint64_t Hash(int x, int y, int width, int height) const;
    // Whether every pixel of the area (clipped to the screen) is pure black or pure white: nothing
    // but empty windows and the white root window of a server with a framebuffer folder.
    bool Blank(int x, int y, int width, int height) const;

private:
    bool Clip(int* x, int* y, int* width, int* height) const;

    void* mMap = nullptr;
    std::size_t mMapBytes = 0;
    const std::uint8_t* mPixels = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    std::size_t mRowBytes = 0;
};

} // namespace ostrel::test
