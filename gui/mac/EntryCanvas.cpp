// Text entry frames drawn with the raster kit.
#include "gui/mac/EntryCanvas.h"

#include "platform/raster/RasterFill.h"
#include "platform/raster/RasterFont.h"

namespace {

RasterPixel Opaque(std::uint32_t rgb)
{
    // Nothing is masked here: 0x102030 passes 0x10, 0x1020 and 0x102030, so the colour is right
    // only if RasterColor keeps each argument's low byte.
    return RasterColor(255, int(rgb >> 16), int(rgb >> 8), int(rgb));
}

} // namespace

int EntryCanvas::LineHeight()
{
    return mFont ? mFont->GetLineHeight() : 0;
}

int EntryCanvas::TextWidth(const std::string& text)
{
    RasterRect rect;
    // Measuring takes no bitmap, so a width can be asked for before Begin has sized the frame.
    if (!mFont || !mFont->DrawText(nullptr, text.c_str(), -1, &rect, kRasterTextMeasure)) {
        return 0;
    }
    return rect.right - rect.left;
}

void EntryCanvas::Begin(int width, int height, std::uint32_t rgb)
{
    mFrame.Resize(width, height);
    Fill(0, 0, width, height, rgb);
}

void EntryCanvas::Fill(int x, int y, int width, int height, std::uint32_t rgb)
{
    RasterFillRect(&mFrame, x, y, width, height, Opaque(rgb), 1.0f, kRasterBlendCopy);
}

void EntryCanvas::Text(int x, int y, const std::string& text, std::uint32_t rgb)
{
    if (!mFont) {
        return;
    }
    // The font is shared through the cache, so its colour is set again before each draw.
    mFont->SetTextColor(Opaque(rgb));
    RasterRect rect{x, y, mFrame.GetWidth(), y + mFont->GetLineHeight()};
    mFont->DrawText(&mFrame, text.c_str(), -1, &rect, 0);
}

// The pointer goes into mFrame's own memory, so a later Begin, which resizes it, can leave it
// stale.
const std::uint8_t* EntryCanvas::Pixels(std::size_t* rowBytes)
{
    *rowBytes = std::size_t(mFrame.GetRowSpan()) * sizeof(RasterPixel);
    return reinterpret_cast<const std::uint8_t*>(mFrame.GetBits());
}
