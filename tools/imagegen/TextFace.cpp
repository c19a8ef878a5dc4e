// Label text: the font layer names the face file, FreeType renders greyscale glyphs with light hinting.
#include "tools/imagegen/TextFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "platform/raster/RasterFontFamily.h"
#include "platform/raster/RasterSystemFont.h"

namespace {

// The family the editor's own texts ask for; the images draw it with the same named font.
constexpr const char* kEditorFamily = "Verdana";

// The next code point of a UTF-8 text; a byte that starts no valid sequence stands for itself.
unsigned NextCodePoint(const unsigned char*& p)
{
    // The lead byte is consumed before any check, so each call moves on by at least one byte and
    // the caller's loop ends.
    const unsigned lead = *p++;
    if (lead < 0x80) {
        return lead;
    }
    const int extra = lead >= 0xf0 ? 3 : (lead >= 0xe0 ? 2 : (lead >= 0xc0 ? 1 : 0));
    // The mask drops the lead's length bits: 0x1f, 0x0f or 0x07 for one, two or three further
    // bytes. For c3 a9 the lead gives 3, and 3 << 6 | 0x29 is 0xe9.
    unsigned code = lead & (0x3fu >> extra);
    for (int i = 0; i < extra; ++i) {
        // The terminating zero fails this test too, so a sequence cut short by the text's end is
        // not read past it.
        if ((*p & 0xc0) != 0x80) {
            return lead;
        }
        code = (code << 6) | (*p++ & 0x3fu);
    }
    return code;
}

} // namespace

TextFace::TextFace(bool bold)
{
    const RasterFontFamily* family = RasterFindFontFamily(kEditorFamily);
    const int weight = bold ? kRasterFontWeightBold : kRasterFontWeightNormal;
    RasterFontFile file;
    if (!family || !RasterFindNamedFont(*family, weight, false, &file)) {
        mError = family ? RasterMissingFontText(*family, weight, false)
                        : std::string("no font is named for the family ") + kEditorFamily;
        return;
    }
    // A library that fails to start skips the opening of the face; either failure leaves the face
    // null, which Ok() reports.
    if (FT_Init_FreeType(&mLibrary) != 0 ||
        FT_New_Face(mLibrary, file.path.c_str(), file.index, &mFace) != 0) {
        mError = "cannot open the font file " + file.path;
        mFace = nullptr;
    }
}

TextFace::~TextFace()
{
    // The face goes before its library, since FT_Done_FreeType also frees the faces still open in
    // it.
    if (mFace != nullptr) {
        FT_Done_Face(mFace);
    }
    if (mLibrary != nullptr) {
        FT_Done_FreeType(mLibrary);
    }
}

int TextFace::Layout(int pixels, const char* text, TextMask* mask) const
{
    // Sets the size on the shared face even though the method is const; the metrics read below and
    // in Render depend on it.
    if (mFace == nullptr || text == nullptr || pixels < 1 || FT_Set_Pixel_Sizes(mFace, 0, pixels) != 0) {
        return 0;
    }
    // FreeType's metrics are in 64ths of a pixel; adding 63 rounds up, so 641 becomes 11 rows.
    const int ascent = static_cast<int>((mFace->size->metrics.ascender + 63) >> 6);
    int pen = 0;
    FT_UInt previous = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        const FT_UInt glyph = FT_Get_Char_Index(mFace, NextCodePoint(p));
        // Index 0 means the font lacks the character, so no kerning is sought on either side of
        // it.
        if (previous != 0 && glyph != 0 && FT_HAS_KERNING(mFace)) {
            FT_Vector kerning{};
            FT_Get_Kerning(mFace, previous, glyph, FT_KERNING_DEFAULT, &kerning);
            pen += static_cast<int>(kerning.x >> 6);
        }
        // A glyph that fails to load adds no width, and the previous glyph stays the kerning
        // partner.
        if (FT_Load_Glyph(mFace, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
            continue;
        }
        const FT_GlyphSlot slot = mFace->glyph;
        if (mask != nullptr) {
            const FT_Bitmap& bitmap = slot->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                // bitmap_top counts rows up from the baseline: with an ascent of 11 and a top of
                // 8, the glyph starts in row 3.
                const int y = ascent - slot->bitmap_top + static_cast<int>(row);
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    const int x = pen + slot->bitmap_left + static_cast<int>(column);
                    if (x < 0 || y < 0 || x >= mask->width || y >= mask->height) {
                        continue;
                    }
                    std::uint8_t& cell = mask->coverage[static_cast<std::size_t>(y) * mask->width + x];
                    // Where neighbouring glyphs overlap, the stronger coverage stays, so a later
                    // glyph's empty pixels do not erase an earlier one.
                    cell = std::max(cell, bitmap.buffer[row * bitmap.pitch + column]);
                }
            }
        }
        // Rounds the advance to the nearest pixel: 400 gives 6, 420 gives 7.
        pen += static_cast<int>((slot->advance.x + 32) >> 6);
        previous = glyph;
    }
    return pen;
}

int TextFace::Measure(int pixels, const char* text) const
{
    return Layout(pixels, text, nullptr);
}

TextMask TextFace::Render(int pixels, const char* text) const
{
    TextMask mask;
    const int width = Measure(pixels, text);
    // Also catches a missing face, so the metrics below are read from an open one at the size
    // Measure has set.
    if (width <= 0) {
        return mask;
    }
    mask.ascent = static_cast<int>((mFace->size->metrics.ascender + 63) >> 6);
    // Room to the sides for glyphs that overhang their advance.
    const int descent = static_cast<int>((-mFace->size->metrics.descender + 63) >> 6);
    // The extra columns lie at the right end: at 12 pixels the mask is 3 wider than Measure
    // answers.
    mask.width = width + pixels / 4;
    mask.height = mask.ascent + descent;
    mask.coverage.assign(static_cast<std::size_t>(mask.width) * mask.height, 0);
    Layout(pixels, text, &mask);
    return mask;
}

// FreeType faces are not shared between threads: each drawing thread has its own.
const TextFace& BoldFace()
{
    // Built on the thread's first call and destroyed when the thread ends, so the reference must
    // not outlive or leave that thread.
    thread_local const TextFace face(true);
    return face;
}

const TextFace& RegularFace()
{
    thread_local const TextFace face(false);
    return face;
}
