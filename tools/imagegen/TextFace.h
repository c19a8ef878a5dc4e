// The label typeface of the images: one system face, rendered by the raster kit's font layer at any pixel
// size.
#pragma once

#include <map>
#include <memory>

#include "platform/raster/RasterCachedFont.h"

class TextFace {
public:
    // "Verdana" is what the editor's own texts ask for; the font layer finds the nearest system face.
    explicit TextFace(bool bold, const char* family = "Verdana");
    ~TextFace();
    TextFace(const TextFace&) = delete;
    TextFace& operator=(const TextFace&) = delete;

    // The font whose em is pixels high, made once per size; null when the system has no such face.
    RasterCachedFont* AtPixels(int pixels) const;
    // Height of the capitals as a share of the em, for centring labels on their capitals.
    static constexpr float kCapHeight = 0.73f;

private:
    bool mBold;
    const char* mFamily;
    mutable std::map<int, std::unique_ptr<RasterCachedFont>> mFonts;
};

// The faces every image draws its texts with, made on first use.
const TextFace& BoldFace();
const TextFace& RegularFace();
