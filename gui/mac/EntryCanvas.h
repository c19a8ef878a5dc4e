// The view path's text entry face: a field frame drawn with the GUI's raster kit, its text in a font
// from the GUI object's font cache.
#pragma once

#include "platform/raster/RasterBitmap.h"
#include "platform/x11/FieldCanvas.h"

class RasterFont;

class EntryCanvas : public FieldCanvas {
public:
    // The font is the cache's and outlives the canvas; null draws no text.
    explicit EntryCanvas(RasterFont* font) : mFont(font) {}

    int LineHeight() override;
    int TextWidth(const std::string& text) override;
    void Begin(int width, int height, std::uint32_t rgb) override;
    void Fill(int x, int y, int width, int height, std::uint32_t rgb) override;
    void Text(int x, int y, const std::string& text, std::uint32_t rgb) override;
    const std::uint8_t* Pixels(std::size_t* rowBytes) override;

private:
    RasterFont* mFont;
    RasterMemBitmap mFrame;
};
