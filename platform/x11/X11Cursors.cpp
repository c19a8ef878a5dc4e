// Arrow, blank and grey/alpha pointer shapes of one connection.
#include "platform/x11/X11Cursors.h"

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include "platform/x11/X11Connection.h"

namespace {

// Shapes are made on first request and their ids remembered; a 0 result is not, so the next
// request tries again. Blank and FromGreyAlpha reduce their shape to two 1-bit bitmaps that
// FromBits turns into a server cursor, while Arrow takes a ready glyph from the cursor font. The
// destructor frees the remembered ids through the connection, which must therefore outlive this
// object.
constexpr int kRowBytes = X11Cursors::kImageSide / 8;
constexpr int kBitsBytes = kRowBytes * X11Cursors::kImageSide;
// A nibble at or above this is "at least half".
constexpr int kHalfNibble = 8;

} // namespace

X11Cursors::~X11Cursors()
{
    if (mConnection.Broken()) {
        return;
    }
    Display* d = static_cast<Display*>(mConnection.XDisplay());
    for (unsigned long cursor : {mArrow, mBlank}) {
        if (cursor) {
            XFreeCursor(d, cursor);
        }
    }
    for (const auto& image : mImages) {
        if (image.second) {
            XFreeCursor(d, image.second);
        }
    }
}

unsigned long X11Cursors::Arrow()
{
    if (!mArrow && !mConnection.Broken()) {
        mArrow = XCreateFontCursor(static_cast<Display*>(mConnection.XDisplay()), XC_left_ptr);
    }
    return mArrow;
}

unsigned long X11Cursors::Blank()
{
    if (!mBlank) {
        // With no mask bit set no pixel is drawn, whatever the source holds.
        const std::uint8_t none[kBitsBytes] = {};
        mBlank = FromBits(none, none, 0, 0);
    }
    return mBlank;
}

unsigned long X11Cursors::FromGreyAlpha(const std::uint8_t* pixels, int hotX, int hotY)
{
    // The key is the address alone: the bytes must stay unchanged there, and the hot spot counts
    // only when the cursor is first made.
    const auto found = mImages.find(pixels);
    if (found != mImages.end()) {
        return found->second;
    }
    std::uint8_t source[kBitsBytes] = {};
    std::uint8_t mask[kBitsBytes] = {};
    for (int y = 0; y < kImageSide; ++y) {
        for (int x = 0; x < kImageSide; ++x) {
            // Byte 0xF8 is grey 15, alpha 8: mask bit set, source bit clear, a white pixel. 0x0F
            // is black, and 0xF7 does not show.
            const int grey = pixels[y * kImageSide + x] >> 4;
            const int alpha = pixels[y * kImageSide + x] & 0x0f;
            // The leftmost pixel sits in the lowest bit: x = 10 is bit 2 (0x04) of the row's
            // second byte.
            const std::uint8_t bit = std::uint8_t(1u << (x % 8));
            if (alpha >= kHalfNibble) {
                mask[y * kRowBytes + x / 8] |= bit;
            }
            // Source bits take the foreground colour (black); the rest of the mask the background.
            if (grey < kHalfNibble) {
                source[y * kRowBytes + x / 8] |= bit;
            }
        }
    }
    const unsigned long cursor = FromBits(source, mask, hotX, hotY);
    if (cursor) {
        mImages[pixels] = cursor;
    }
    return cursor;
}

unsigned long X11Cursors::FromBits(const std::uint8_t* source, const std::uint8_t* mask, int hotX, int hotY)
{
    if (mConnection.Broken()) {
        return 0;
    }
    Display* d = static_cast<Display*>(mConnection.XDisplay());
    const Window root = mConnection.Root();
    const char* sourceBits = reinterpret_cast<const char*>(source);
    const char* maskBits = reinterpret_cast<const char*>(mask);
    Pixmap sourceMap = XCreateBitmapFromData(d, root, sourceBits, kImageSide, kImageSide);
    Pixmap maskMap = XCreateBitmapFromData(d, root, maskBits, kImageSide, kImageSide);
    XColor black{};
    XColor white{};
    white.red = white.green = white.blue = 0xffff;
    Cursor cursor = 0;
    if (sourceMap && maskMap) {
        cursor = XCreatePixmapCursor(d, sourceMap, maskMap, &black, &white, unsigned(hotX), unsigned(hotY));
    }
    // The cursor does not need its bitmaps once it is made, so both are freed here, also when only
    // one of them could be created.
    if (sourceMap) {
        XFreePixmap(d, sourceMap);
    }
    if (maskMap) {
        XFreePixmap(d, maskMap);
    }
    return cursor;
}
