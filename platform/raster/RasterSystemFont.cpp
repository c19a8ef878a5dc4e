// System fonts: the font layer finds the face file, FreeType sizes and renders it.
#include "platform/raster/RasterSystemFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/raster/RasterFontFamily.h"

namespace {

// Height of a font created with height 0.
constexpr int kDefaultHeight = 12;
// Strike-out line above the baseline, in ems, for faces without their own figure.
constexpr double kStrikeOutEm = 0.3;

// One FreeType library for the process. Opening and closing faces changes the library, so both happen
// under this lock, as does the search for a face's file; each face is then used by one thread at a time.
std::mutex& FontLock()
{
    static std::mutex lock;
    return lock;
}

FT_Library Library()
{
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

// A family drawn with a named font warns once per process where that font is missing, naming it and
// what the texts are drawn with instead: they would otherwise change their look without a word.
void WarnMissingOnce(const RasterFontFamily& named, int weight, bool italic, const char* instead)
{
    static std::set<const RasterFontFamily*> warned;
    if (!warned.insert(&named).second) {
        return;
    }
    const std::string missing = RasterMissingFontText(named, weight, italic);
    if (*instead) {
        std::fprintf(stderr, "Ostrel: %s: the editor's texts are drawn with the nearest installed font, %s\n",
                     missing.c_str(), instead);
    } else {
        std::fprintf(stderr, "Ostrel: %s: the editor's texts are not drawn\n", missing.c_str());
    }
}

// The face's file: a family drawn with a named font gets that font, else (with a warning) fontconfig's
// nearest face, as any other family does. False when there is none. Called under the font lock.
bool FindFontFile(const std::string& family, int weight, bool italic, RasterFontFile* file)
{
    const RasterFontFamily* named = RasterFindFontFamily(family.c_str());
    if (named && RasterFindNamedFont(*named, weight, italic, file)) {
        return true;
    }
    const bool found = RasterFindNearestFont(family, weight, italic, file);
    if (named) {
        WarnMissingOnce(*named, weight, italic, found ? file->family.c_str() : "");
    }
    return found;
}

int RoundPixels(double v)
{
    return int(std::floor(v + 0.5));
}

} // namespace

struct RasterSystemFontFace {
    FT_Face face = nullptr;
    std::string path;
    int ascent = 0;
    int descent = 0;
    bool antialiased = true;
    bool underline = false;
    bool strikeOut = false;
    int underlineOffset = 0; // pixels below the baseline
    int strikeOutOffset = 0; // pixels above the baseline
    int lineThickness = 1;

    ~RasterSystemFontFace()
    {
        if (face) {
            std::lock_guard<std::mutex> hold(FontLock());
            FT_Done_Face(face);
        }
    }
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
    return mFace->antialiased;
}
bool RasterSystemFont::Underline() const
{
    return mFace->underline;
}
bool RasterSystemFont::StrikeOut() const
{
    return mFace->strikeOut;
}
int RasterSystemFont::UnderlineOffset() const
{
    return mFace->underlineOffset;
}
int RasterSystemFont::StrikeOutOffset() const
{
    return mFace->strikeOutOffset;
}
int RasterSystemFont::LineThickness() const
{
    return mFace->lineThickness;
}
const char* RasterSystemFont::FilePath() const
{
    return mFace->path.c_str();
}

unsigned RasterSystemFont::GlyphIndex(char32_t code) const
{
    return FT_Get_Char_Index(mFace->face, FT_ULong(code));
}

bool RasterSystemFont::RenderGlyph(unsigned glyphIndex, RasterGlyph* glyph) const
{
    FT_Face face = mFace->face;
    const FT_Int32 load = mFace->antialiased ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO;
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT | load) != 0 ||
        FT_Render_Glyph(face->glyph, mFace->antialiased ? FT_RENDER_MODE_LIGHT : FT_RENDER_MODE_MONO) != 0) {
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    RasterGlyph made;
    made.left = slot->bitmap_left;
    made.top = slot->bitmap_top;
    made.width = int(bm.width);
    made.height = int(bm.rows);
    made.advance = RoundPixels(slot->advance.x / 64.0);
    made.coverage.resize(std::size_t(made.width) * std::size_t(made.height));
    for (int y = 0; y < made.height; ++y) {
        const unsigned char* row = bm.buffer + static_cast<long>(y) * bm.pitch;
        for (int x = 0; x < made.width; ++x) {
            std::uint8_t v = 0;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                v = bm.num_grays == 256 ? row[x] : std::uint8_t(row[x] * 255 / (bm.num_grays - 1));
            }
            made.coverage[std::size_t(y) * made.width + x] = v;
        }
    }
    *glyph = std::move(made);
    return true;
}

int RasterSystemFont::Kerning(unsigned leftIndex, unsigned rightIndex) const
{
    FT_Vector delta{0, 0};
    if (!FT_HAS_KERNING(mFace->face) || leftIndex == 0 || rightIndex == 0 ||
        FT_Get_Kerning(mFace->face, leftIndex, rightIndex, FT_KERNING_DEFAULT, &delta) != 0) {
        return 0;
    }
    return RoundPixels(delta.x / 64.0);
}

RasterSystemFont* RasterCreateSystemFont(int height, int /*width*/, int escapement, int orientation,
                                         int weight, bool italic, bool underline, bool strikeOut,
                                         int /*charSet*/, int /*outputPrecision*/, int /*clipPrecision*/,
                                         int quality, int /*pitch*/, const char* face)
{
    if (escapement != 0 || orientation != 0 || weight < 0 || weight > 1000 ||
        height < -kRasterFontMaxHeight || height > kRasterFontMaxHeight) {
        return nullptr;
    }
    if (weight == 0) {
        weight = kRasterFontWeightNormal;
    }
    const std::string family = face ? std::string(face, strnlen(face, kRasterFontFaceMax)) : std::string();
    auto state = std::make_unique<RasterSystemFontFace>();
    state->antialiased = quality != kRasterFontQualityNonAntialiased;
    state->underline = underline;
    state->strikeOut = strikeOut;
    {
        std::lock_guard<std::mutex> hold(FontLock());
        RasterFontFile file;
        if (!Library() || !FindFontFile(family, weight, italic, &file) ||
            FT_New_Face(Library(), file.path.c_str(), file.index, &state->face) != 0) {
            state->face = nullptr;
            return nullptr;
        }
        state->path = file.path;
    }
    FT_Face ft = state->face;
    if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0 || ft->ascender - ft->descender <= 0) {
        return nullptr;
    }
    // A positive height is the cell (ascent + descent), a negative one the em.
    const double units = ft->units_per_EM;
    const double cellPerEm = double(ft->ascender - ft->descender) / units;
    const int asked = height == 0 ? kDefaultHeight : height;
    double em = 0.0;
    if (asked > 0) {
        em = asked / cellPerEm;
        state->ascent = RoundPixels(asked * ft->ascender / double(ft->ascender - ft->descender));
        state->descent = asked - state->ascent;
    } else {
        em = -asked;
        state->ascent = RoundPixels(em * ft->ascender / units);
        state->descent = RoundPixels(-em * ft->descender / units);
    }
    if (state->ascent + state->descent < 1) {
        state->ascent = 1;
    }
    em = std::max(em, 1.0);
    if (FT_Set_Char_Size(ft, 0, FT_F26Dot6(std::lround(em * 64.0)), 72, 72) != 0) {
        return nullptr;
    }
    state->lineThickness = std::max(1, RoundPixels(em * ft->underline_thickness / units));
    state->underlineOffset = std::max(1, RoundPixels(-em * ft->underline_position / units));
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    const double strike = os2 && os2->yStrikeoutPosition > 0 ? os2->yStrikeoutPosition / units : kStrikeOutEm;
    state->strikeOutOffset = RoundPixels(em * strike);
    return new RasterSystemFont(std::move(state));
}
