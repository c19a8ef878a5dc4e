// Cached fonts: glyphs rendered once by the font layer, then blended from memory.
#include "platform/raster/RasterCachedFont.h"

struct RasterCachedFont::State {
    RasterSystemFont* font = nullptr;
    bool owns = false;
    RasterPixel color = RasterColor(255, 0, 0, 0);
};

RasterCachedFont::RasterCachedFont() : mState(std::make_unique<State>()) {}

RasterCachedFont::~RasterCachedFont()
{
    SetFromSystemFont(nullptr, 0);
}

void RasterCachedFont::SetFromSystemFont(RasterSystemFont* font, int flags)
{
    if (mState->owns && mState->font != font) {
        delete mState->font;
    }
    mState->font = font;
    mState->owns = font && (flags & kRasterFontOwnsSystemFont);
}

RasterSystemFont* RasterCachedFont::GetSystemFont() const
{
    return mState->font;
}
int RasterCachedFont::GetLineHeight() const
{
    return mState->font ? mState->font->LineHeight() : 0;
}
void RasterCachedFont::SetTextColor(RasterPixel color)
{
    mState->color = color;
}
RasterPixel RasterCachedFont::GetTextColor() const
{
    return mState->color;
}

int RasterCachedFont::DrawText(RasterBitmap*, const char*, int, RasterRect*, int)
{
    return 0;
}
