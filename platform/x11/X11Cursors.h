// The pointer shapes a window part shows over its window: the standard arrow, no pointer at all, and
// small grey/alpha images, made on first use for one connection and freed with this object.
#pragma once

#include <cstdint>
#include <map>

class X11Connection;

class X11Cursors {
public:
    // Side of a grey/alpha cursor image in pixels.
    static constexpr int kImageSide = 16;

    explicit X11Cursors(X11Connection& connection) : mConnection(connection) {}
    ~X11Cursors();
    X11Cursors(const X11Cursors&) = delete;
    X11Cursors& operator=(const X11Cursors&) = delete;

    // The desktop's standard arrow; 0 when the server gives none.
    unsigned long Arrow();
    // A cursor that shows nothing; 0 when it cannot be made.
    unsigned long Blank();
    // A cursor from kImageSide x kImageSide bytes, rows from the top, each the grey level in its high
    // nibble and the alpha in its low nibble, with the hot spot at (hotX, hotY). The server's plain
    // cursors have two colours and no partial alpha: a pixel shows where its alpha is at least half,
    // white where its grey is at least half, else black. The same bytes (by address) give the same
    // cursor. 0 when it cannot be made.
    unsigned long FromGreyAlpha(const std::uint8_t* pixels, int hotX, int hotY);

private:
    // A cursor from 1-bit source and mask rows (kImageSide bits each, least significant bit first).
    unsigned long FromBits(const std::uint8_t* source, const std::uint8_t* mask, int hotX, int hotY);

    X11Connection& mConnection;
    unsigned long mArrow = 0;
    unsigned long mBlank = 0;
    std::map<const std::uint8_t*, unsigned long> mImages;
};
