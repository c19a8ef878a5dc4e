// The label typeface: cached fonts of one face, one per pixel size.
#include "tools/imagegen/TextFace.h"

#include "platform/raster/RasterSystemFont.h"

TextFace::TextFace(bool bold, const char* family) : mBold(bold), mFamily(family) {}

TextFace::~TextFace() = default;

RasterCachedFont* TextFace::AtPixels(int pixels) const
{
    auto found = mFonts.find(pixels);
    if (found != mFonts.end()) {
        return found->second.get();
    }
    // A negative height asks for the em size rather than the cell.
    RasterSystemFont* system =
        RasterCreateSystemFont(-pixels, 0, 0, 0, mBold ? kRasterFontWeightBold : kRasterFontWeightNormal,
                               false, false, false, 0, 0, 0, kRasterFontQualityAntialiased, 0, mFamily);
    if (system == nullptr) {
        return nullptr;
    }
    auto font = std::make_unique<RasterCachedFont>();
    font->SetFromSystemFont(system, kRasterFontOwnsSystemFont);
    font->SetTextColor(RasterColor(255, 255, 255, 255));
    return mFonts.emplace(pixels, std::move(font)).first->second.get();
}

const TextFace& BoldFace()
{
    static const TextFace face(true);
    return face;
}

const TextFace& RegularFace()
{
    static const TextFace face(false);
    return face;
}
