// A font that keeps every glyph it has rendered, for fast repeated text drawing.
#pragma once

#include <memory>

#include "platform/raster/RasterFont.h"
#include "platform/raster/RasterSystemFont.h"

// Flags of RasterCachedFont::SetFromSystemFont.
constexpr int kRasterFontOwnsSystemFont = 0x200;  // the cached font deletes the system font
constexpr int kRasterFontNativeRendering = 0x400; // draw through the font layer's own renderer

// Used by one thread at a time.
class RasterCachedFont : public RasterFont {
public:
    RasterCachedFont();
    ~RasterCachedFont() override;

    // Draws with this system font from now on, dropping the glyphs of the previous one (which is
    // deleted if it was owned). Null leaves the cached font without a font. Text is always
    // rendered by the font layer; kRasterFontNativeRendering is accepted for that reason.
    void SetFromSystemFont(RasterSystemFont* font, int flags);
    RasterSystemFont* GetSystemFont() const;

    int GetLineHeight() const override;
    void SetTextColor(RasterPixel color) override;
    RasterPixel GetTextColor() const override;
    using RasterFont::DrawText;
    int DrawText(RasterBitmap* dest, const char* text, int length, RasterRect* rect, int flags,
                 const RasterRect* clip) override;

private:
    struct State;
    std::unique_ptr<State> mState;
};
