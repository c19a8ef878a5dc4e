// A font the GUI draws and measures text with; the GUI's font cache holds fonts through this type.
#pragma once

#include "platform/raster/RasterBitmap.h"

// A rectangle in pixels; right and bottom are exclusive.
struct RasterRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Text flags of RasterFont::DrawText.
constexpr int kRasterTextMeasure = 0x1; // draw nothing; the rectangle receives the text's size
constexpr int kRasterTextVCenter = 0x2;
constexpr int kRasterTextHCenter = 0x4;
constexpr int kRasterTextBottom = 0x10;
constexpr int kRasterTextRight = 0x20;
constexpr int kRasterTextNoClip = 0x100;          // may draw outside the rectangle, never the bitmap
constexpr int kRasterTextUseColorAlpha = 1 << 30; // mix by the text colour's alpha too

class RasterFont {
public:
    virtual ~RasterFont() = default;

    // Pixels from one line's top to the next; 0 without a font.
    virtual int GetLineHeight() const = 0;
    // Black (opaque) until set.
    virtual void SetTextColor(RasterPixel color) = 0;
    virtual RasterPixel GetTextColor() const = 0;

    // Draws the text (UTF-8; length -1 for a terminated text, else that many bytes; a byte that is
    // not valid UTF-8 stands for itself as Latin-1) into the rectangle; "\n" starts a new line. The
    // lines are placed by the flags: top unless kRasterTextVCenter or kRasterTextBottom, left unless
    // kRasterTextHCenter or kRasterTextRight (centring rounds toward the top left). Drawing clips
    // to the rectangle unless kRasterTextNoClip, to *clip when one is given (the text is placed as
    // without it; only pixels outside it are left alone), and always to the bitmap. Text is blended
    // over the destination in the text colour, opaque unless kRasterTextUseColorAlpha.
    // With kRasterTextMeasure nothing is drawn (dest may be null) and the rectangle becomes
    // (left, top, left + width, top + height) of the text. Answers the text's height in pixels
    // (line count x line height); 0 for no font, a null text or rectangle, or an empty text, with
    // nothing drawn and the rectangle unchanged.
    virtual int DrawText(RasterBitmap* dest, const char* text, int length, RasterRect* rect, int flags,
                         const RasterRect* clip) = 0;
    int DrawText(RasterBitmap* dest, const char* text, int length, RasterRect* rect, int flags)
    {
        return DrawText(dest, text, length, rect, flags, nullptr);
    }
};
