// A colour of the GUI: alpha, red, green and blue, each 0 to 255.
#pragma once

#include <cstdint>

struct IColor {
    int A = 255;
    int R = 0;
    int G = 0;
    int B = 0;

    IColor() = default;
    IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}

    // The 32-bit pixel whose memory bytes are A, R, G, B on this little-endian target. Channels
    // outside 0..255 are masked, so one channel never spills into the next.
    uint32_t ToPixel() const
    {
        return static_cast<uint32_t>(A & 0xFF) | static_cast<uint32_t>(R & 0xFF) << 8 |
               static_cast<uint32_t>(G & 0xFF) << 16 | static_cast<uint32_t>(B & 0xFF) << 24;
    }
    bool operator==(const IColor& other) const = default;
};
