// The font layer: system fonts found through fontconfig and rendered with FreeType.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Quality codes of font creation.
constexpr int kRasterFontQualityDefault = 0; // antialiased on this platform
constexpr int kRasterFontQualityNonAntialiased = 3;
constexpr int kRasterFontQualityAntialiased = 4;
// Weight codes of font creation (any value 1..1000 is accepted; 0 means normal).
constexpr int kRasterFontWeightNormal = 400;
constexpr int kRasterFontWeightBold = 700;
// Longest face name kept; longer names are cut at this many bytes.
constexpr int kRasterFontFaceMax = 63;
// Largest height, positive or negative, a font may be created with.
constexpr int kRasterFontMaxHeight = 2048;

// One rendered glyph: coverage 0..255, row by row, placed relative to the pen on the baseline.
struct RasterGlyph {
    int left = 0; // pixels from the pen to the image's left edge
    int top = 0;  // pixels from the baseline up to the image's top row
    int width = 0;
    int height = 0;
    int advance = 0; // pixels the pen moves on
    std::vector<std::uint8_t> coverage;
};

struct RasterSystemFontFace; // FreeType state, private to the font layer

// One face at one pixel size. Made by RasterCreateSystemFont, deleted by its owner (a cached font
// that took it with kRasterFontOwnsSystemFont, or whoever created it).
class RasterSystemFont {
public:
    ~RasterSystemFont();
    RasterSystemFont(const RasterSystemFont&) = delete;
    RasterSystemFont& operator=(const RasterSystemFont&) = delete;

    // Pixels above and below the baseline; the line height is their sum (always at least 1).
    int Ascent() const;
    int Descent() const;
    int LineHeight() const { return Ascent() + Descent(); }
    bool Antialiased() const;
    bool Underline() const;
    bool StrikeOut() const;
    // Where underline and strike-out run: pixels below and above the baseline, and their thickness.
    int UnderlineOffset() const;
    int StrikeOutOffset() const;
    int LineThickness() const;
    // The face's file, for messages and tests.
    const char* FilePath() const;

    // The face's glyph for a code point; 0 (the face's "missing" glyph) when it has none.
    unsigned GlyphIndex(char32_t code) const;
    // Renders a glyph at the font's size and quality; false (glyph unchanged) when FreeType fails.
    bool RenderGlyph(unsigned glyphIndex, RasterGlyph* glyph) const;
    // Extra pen movement between two glyphs, in pixels (0 for faces without kerning).
    int Kerning(unsigned leftIndex, unsigned rightIndex) const;

private:
    friend RasterSystemFont* RasterCreateSystemFont(int, int, int, int, int, bool, bool, bool, int, int, int,
                                                    int, int, const char*);
    explicit RasterSystemFont(std::unique_ptr<RasterSystemFontFace> face);
    std::unique_ptr<RasterSystemFontFace> mFace;
};

// Creates a system font from the classic font-creation arguments:
// - height > 0: the cell height (ascent + descent) in pixels; < 0: the character (em) height -height;
//   0: 12 pixels; beyond kRasterFontMaxHeight either way fails. The em size never falls below 1
//   pixel and the line height never below 1.
// - width, charSet, outputPrecision, clipPrecision and pitch are accepted and not used (glyphs keep
//   their own proportions; text is UTF-8).
// - escapement and orientation: tenths of a degree; text is drawn horizontally only, so any value
//   other than 0 fails.
// - weight: 0 or 1..1000 (400 normal, 700 bold); italic; underline and strike-out draw a line.
// - quality: kRasterFontQualityDefault or kRasterFontQualityAntialiased give greyscale edges,
//   kRasterFontQualityNonAntialiased gives one-bit glyphs; other codes count as the default.
// - face: the family name. A family of kRasterFontFamilies is drawn with its named font ("Verdana"
//   with DejaVu Sans); where that font is missing, the first such font of the process writes one
//   warning naming it and its package on standard error, and fontconfig's nearest face is drawn.
//   Any other name gets fontconfig's nearest face; null or empty asks for the default sans-serif
//   face. At most kRasterFontFaceMax bytes are read.
// Answers null when no font file can be found or opened, an argument is out of range, or on no
// memory. The caller owns the font.
RasterSystemFont* RasterCreateSystemFont(int height, int width, int escapement, int orientation, int weight,
                                         bool italic, bool underline, bool strikeOut, int charSet,
                                         int outputPrecision, int clipPrecision, int quality, int pitch,
                                         const char* face);
