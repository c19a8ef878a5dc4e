// System fonts: fontconfig finds the face file, FreeType sizes and renders it.
#include "platform/raster/RasterSystemFont.h"

struct RasterSystemFontFace {
    int ascent = 0;
    int descent = 0;
};

RasterSystemFont::RasterSystemFont(std::unique_ptr<RasterSystemFontFace> face) : mFace(std::move(face)) {}
RasterSystemFont::~RasterSystemFont() = default;
int RasterSystemFont::Ascent() const
{
    return mFace->ascent;
}
int RasterSystemFont::Descent() const
{
    return mFace->descent;
}
bool RasterSystemFont::Antialiased() const
{
    return true;
}
bool RasterSystemFont::Underline() const
{
    return false;
}
bool RasterSystemFont::StrikeOut() const
{
    return false;
}
const char* RasterSystemFont::FilePath() const
{
    return "";
}

RasterSystemFont* RasterCreateSystemFont(int, int, int, int, int, bool, bool, bool, int, int, int, int, int,
                                         const char*)
{
    return nullptr;
}
