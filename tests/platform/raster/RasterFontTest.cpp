// System fonts and cached fonts: the face found, heights, measuring, placement, clipping, colour.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/raster/RasterCachedFont.h"
#include "tests/platform/raster/FontConfigWithout.h"
#include "tests/platform/raster/RasterTestImages.h"

using namespace raster_test;

namespace {

// Fonts are made through small helpers, measured without a bitmap or drawn on a known background,
// and judged by the rectangle of pixels that changed. Widths are compared with each other or held
// to a range, as they depend on the font file found, while line heights are exact. Which face was
// chosen is checked by opening its file with FreeType. The notice about a missing font is given
// once per process, so each of its cases runs in a child process with a font configuration of its
// own.
constexpr RasterPixel kBackground = RasterColor(255, 0, 0, 0);
constexpr RasterPixel kWhite = RasterColor(255, 255, 255, 255);

// The pointer owns the font and is null when the arguments are refused or no font is found. Most
// tests give the height alone and rely on the defaults.
std::unique_ptr<RasterSystemFont> SystemFont(int height, int quality = kRasterFontQualityAntialiased,
                                             int weight = kRasterFontWeightNormal, bool italic = false,
                                             const char* face = "Verdana")
{
    return std::unique_ptr<RasterSystemFont>(
        RasterCreateSystemFont(height, 0, 0, 0, weight, italic, false, false, 0, 0, 0, quality, 0, face));
}

std::unique_ptr<RasterCachedFont> Font(int height, int quality = kRasterFontQualityAntialiased)
{
    auto font = std::make_unique<RasterCachedFont>();
    // The system font is released from its unique_ptr because the ownership flag hands it to the
    // cached font; without that flag nothing would be left to delete it.
    font->SetFromSystemFont(SystemFont(height, quality).release(),
                            kRasterFontOwnsSystemFont | kRasterFontNativeRendering);
    return font;
}

// Draws nothing: the null bitmap goes with the measuring flag, and the size comes back in the
// rectangle. That starts at (0, 0), so right is the text's width and bottom its height.
RasterRect Measure(RasterCachedFont& font, const char* text, int length = -1)
{
    RasterRect r;
    font.DrawText(nullptr, text, length, &r, kRasterTextMeasure);
    return r;
}

// The smallest rectangle holding every pixel that is not the background.
RasterRect Ink(const RasterBitmap& bm)
{
    // Starts inside out, so a bitmap without ink returns left equal to its width and right 0;
    // tests that need ink check that left is below right. The right and bottom found are one past
    // the last inked pixel.
    RasterRect ink{bm.GetWidth(), bm.GetHeight(), 0, 0};
    for (int y = 0; y < bm.GetHeight(); ++y) {
        for (int x = 0; x < bm.GetWidth(); ++x) {
            if (bm.Row(y)[x] != kBackground) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
        }
    }
    return ink;
}

// A face as FreeType reads it from its file: the names and style flags the font itself carries.
struct FaceOfFile {
    std::string family;
    std::string style;
    bool bold = false;
    bool italic = false;
};

// A file that cannot be opened gives empty names and false flags, so the caller's check of the
// family fails and names the path.
FaceOfFile ReadFace(const char* path)
{
    FaceOfFile read;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face is opened only once the library is there, and it is closed before the library is,
    // since the library owns what the face uses.
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, path, 0, &face) == 0) {
        // FreeType leaves a name null when the font has none, and a std::string must not be made
        // from null.
        read.family = face->family_name ? face->family_name : "";
        read.style = face->style_name ? face->style_name : "";
        read.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        read.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        FT_Done_Face(face);
    }
    if (library) {
        FT_Done_FreeType(library);
    }
    return read;
}

// For a child process: fontconfig is set up from the configuration file, then the editor's family is
// made in its regular and bold styles, twice over. Exits 0 when each was made, or each was not, as
// expected; 2 when the configuration could not be loaded, 3 otherwise.
[[noreturn]] void MakeEachStyleTwiceUnder(const std::string& configFile, bool fonts)
{
    // The configuration has to be current before the first font is made, since fonts are looked up
    // in the current one. It is loaded, its font list built and then made current, and any step
    // that fails gives exit code 2, apart from a wrong font result.
    FcConfig* config = FcConfigCreate();
    if (!config ||
        !FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(configFile.c_str()), FcTrue) ||
        !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config)) {
        std::_Exit(2);
    }
    // The second round makes the same two styles again, so a notice given per font and not per
    // process would appear twice and fail the caller's pattern.
    for (int round = 0; round < 2; ++round) {
        for (int weight : {kRasterFontWeightNormal, kRasterFontWeightBold}) {
            if ((SystemFont(12, kRasterFontQualityAntialiased, weight) != nullptr) != fonts) {
                std::_Exit(3);
            }
        }
    }
    // _Exit ends the child at once, without the exit handlers and static destructors it shares
    // with the test program.
    std::_Exit(0);
}

} // namespace

// The editor's family is drawn with DejaVu Sans's own faces, as FreeType reads them from the file found:
// a regular face emboldened or slanted by fontconfig would change every text.
TEST(RasterSystemFont, VerdanaIsDrawnWithDejaVuSansInTheStyleAsked)
{
    struct Case {
        const char* face;
        int weight;
        bool italic;
        bool bold; // the face drawn is bold
    };
    // Bold starts at weight 600: 599 must still give the regular face. The weights 1 and 1000 are
    // the ends of the accepted range, and the last row shows that the case of the name does not
    // matter.
    const Case cases[] = {
        {"Verdana", kRasterFontWeightNormal, false, false},
        {"Verdana", kRasterFontWeightBold, false, true},
        {"Verdana", kRasterFontWeightNormal, true, false},
        {"Verdana", kRasterFontWeightBold, true, true},
        {"Verdana", 1, false, false},
        {"Verdana", 599, false, false},
        {"Verdana", 600, false, true},
        {"Verdana", 1000, false, true},
        {"verdana", kRasterFontWeightNormal, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.weight) + (c.italic ? " italic" : ""));
        auto font = SystemFont(12, kRasterFontQualityAntialiased, c.weight, c.italic, c.face);
        ASSERT_NE(font, nullptr);
        // Reading the file itself tells a real bold or italic face from a regular one that is only
        // emboldened or slanted when drawn, as the flags come from the font's own data.
        const FaceOfFile face = ReadFace(font->FilePath());
        EXPECT_EQ(face.family, "DejaVu Sans") << font->FilePath();
        EXPECT_EQ(face.bold, c.bold) << font->FilePath();
        EXPECT_EQ(face.italic, c.italic) << font->FilePath();
        // The family name alone does not tell the narrow faces apart, so the style name is
        // searched as well.
        EXPECT_EQ(face.style.find("Condensed"), std::string::npos) << font->FilePath();
    }
}

// Where DejaVu Sans (or its bold) is missing, the editor's family still gets a font, fontconfig's nearest,
// and the process says once which font is missing and where to get it; nothing is said while it is there.
TEST(RasterSystemFont, AMissingNamedFontIsToldOncePerProcess)
{
    // A regular expression, hence the escaped parentheses. Anchored at both ends in the cases
    // below, it must match all that the child writes to its error output, so a repeated or further
    // line fails.
    const std::string notice =
        "^Ostrel: the font DejaVu Sans is not installed \\(Debian package fonts-dejavu-core\\): ";
    struct Case {
        const char* rejected;
        bool fonts; // a font is made for each style
        std::string told;
    };
    // With nothing rejected the output must be empty. With only the bold face rejected the nearest
    // font is known, the regular DejaVu Sans, so that row names it, while the row before accepts
    // any name on the line.
    const Case cases[] = {
        {ostrel::test::kRejectNothing, true, "^$"},
        {ostrel::test::kRejectDejaVuSans, true,
         notice + "the editor's texts are drawn with the nearest installed font, [^\n]+\n$"},
        {ostrel::test::kRejectDejaVuSansBold, true,
         "^Ostrel: the font DejaVu Sans \\(bold\\) is not installed \\(Debian package fonts-dejavu-core\\): "
         "the editor's texts are drawn with the nearest installed font, DejaVu Sans\n$"},
        {ostrel::test::kRejectEveryFont, false, notice + "the editor's texts are not drawn\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rejected);
        const ostrel::test::FontConfigWithout config(c.rejected);
        // The death test runs the helper in a child, which starts without the notice having been
        // given and whose exit code and error output can both be checked. The configuration stays
        // in scope until the child has ended, since the child reads its file.
        EXPECT_EXIT(MakeEachStyleTwiceUnder(config.File(), c.fonts), testing::ExitedWithCode(0), c.told);
    }
}

TEST(RasterSystemFont, PositiveHeightsAreTheLineHeight)
{
    for (int h : {1, 2, 7, 11, 12, 13, 40, 200}) {
        auto font = SystemFont(h);
        ASSERT_NE(font, nullptr) << h;
        EXPECT_EQ(font->LineHeight(), h);
        EXPECT_GT(font->Ascent(), font->Descent()) << h;
    }
    // A negative height is the em: the line is taller than that.
    auto em = SystemFont(-20);
    ASSERT_NE(em, nullptr);
    // An em of 20 gives a line of more than 20 pixels, and the upper bound of 28 catches a height
    // scaled twice or taken from the wrong measure.
    EXPECT_GT(em->LineHeight(), 20);
    EXPECT_LT(em->LineHeight(), 28);
    // Height 0 asks for the default, a line of 12 pixels.
    auto byDefault = SystemFont(0);
    ASSERT_NE(byDefault, nullptr);
    EXPECT_EQ(byDefault->LineHeight(), 12);
}

TEST(RasterSystemFont, RefusedArgumentsGiveNoFont)
{
    EXPECT_EQ(RasterCreateSystemFont(12, 0, 900, 900, 400, false, false, false, 0, 0, 0, 0, 0, "Verdana"),
              nullptr)
        << "rotated text is not drawn";
    // The weights -1 and 1001 and the height one above the maximum sit just outside their limits,
    // so a bound that is off by one shows.
    EXPECT_EQ(RasterCreateSystemFont(12, 0, 0, 0, -1, false, false, false, 0, 0, 0, 0, 0, "Verdana"),
              nullptr);
    EXPECT_EQ(RasterCreateSystemFont(12, 0, 0, 0, 1001, false, false, false, 0, 0, 0, 0, 0, "Verdana"),
              nullptr);
    EXPECT_EQ(RasterCreateSystemFont(kRasterFontMaxHeight + 1, 0, 0, 0, 400, false, false, false, 0, 0, 0, 0,
                                     0, "Verdana"),
              nullptr);
}

TEST(RasterSystemFont, FaceNamesAreReadBounded)
{
    // No terminator: only the first kRasterFontFaceMax bytes may be read.
    std::array<char, kRasterFontFaceMax> name;
    name.fill('Q');
    auto font = std::unique_ptr<RasterSystemFont>(
        RasterCreateSystemFont(12, 0, 0, 0, 400, false, false, false, 0, 0, 0, 0, 0, name.data()));
    EXPECT_NE(font, nullptr) << "an unknown face falls back to the nearest one";
    // A null name is accepted like an unknown one and still gives a font.
    auto unnamed = std::unique_ptr<RasterSystemFont>(
        RasterCreateSystemFont(12, 0, 0, 0, 400, false, false, false, 0, 0, 0, 0, 0, nullptr));
    EXPECT_NE(unnamed, nullptr);
}

TEST(RasterCachedFont, MeasuresBySizeAndLines)
{
    auto font = Font(13);
    EXPECT_EQ(font->GetLineHeight(), 13);
    const RasterRect hello = Measure(*font, "Hello");
    EXPECT_EQ(hello.left, 0);
    EXPECT_EQ(hello.top, 0);
    EXPECT_EQ(hello.bottom, 13);
    EXPECT_GT(hello.right, 20);
    EXPECT_LT(hello.right, 45);
    EXPECT_GT(Measure(*font, "Hello, world").right, hello.right);
    // The box of several lines is as wide as the widest and as high as all together: 2 * 13 = 26.
    // The short line comes first, so a width taken from the first line alone would fail.
    const RasterRect two = Measure(*font, "a\nHello");
    EXPECT_EQ(two.bottom, 26);
    EXPECT_EQ(two.right, hello.right);
    EXPECT_EQ(Measure(*font, "Hello world", 5).right, hello.right) << "length counts bytes";
    // Measuring keeps the left and top it is given, even with a centring flag, and sets only the
    // far edges: 20 + 13 = 33. The return value is the text's height, not its bottom.
    RasterRect placed{10, 20, 0, 0};
    EXPECT_EQ(font->DrawText(nullptr, "Hello", -1, &placed, kRasterTextMeasure | kRasterTextHCenter), 13);
    EXPECT_EQ(placed.right, 10 + hello.right);
    EXPECT_EQ(placed.bottom, 33);
    auto big = Font(26);
    // Twice the height should be about twice the width; the room from 1.7 to 2.3 allows for glyph
    // widths rounded to whole pixels.
    const int doubled = Measure(*big, "Hello").right;
    EXPECT_GT(doubled, hello.right * 17 / 10);
    EXPECT_LT(doubled, hello.right * 23 / 10);
}

TEST(RasterCachedFont, NothingToDrawAnswersZeroAndKeepsTheRectangle)
{
    auto font = Font(12);
    // Four different values, so an edge that is reset or swapped would be noticed.
    RasterRect r{1, 2, 3, 4};
    EXPECT_EQ(font->DrawText(nullptr, "", -1, &r, kRasterTextMeasure), 0);
    EXPECT_EQ(font->DrawText(nullptr, nullptr, -1, &r, kRasterTextMeasure), 0);
    EXPECT_EQ(font->DrawText(nullptr, "abc", 0, &r, kRasterTextMeasure), 0);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);
    // A cached font that was never given a system font answers 0 as empty text does.
    RasterCachedFont none;
    EXPECT_EQ(none.GetLineHeight(), 0);
    EXPECT_EQ(none.DrawText(nullptr, "abc", -1, &r, kRasterTextMeasure), 0);
}

TEST(RasterCachedFont, InvalidUtf8StandsForLatin1)
{
    auto font = Font(12);
    // The single byte E9 is not valid UTF-8 and is read as the Latin-1 letter of that code, which
    // UTF-8 writes as C3 A9, so both must be equally wide.
    EXPECT_EQ(Measure(*font, "\xe9").right, Measure(*font, "\xc3\xa9").right);
    EXPECT_GT(Measure(*font, "\xe9").right, 0);
    // F0 announces four bytes but the text ends after two; the decoder must stop at the end and
    // still give something to draw.
    EXPECT_GT(Measure(*font, "\xf0\x9f").right, 0) << "a cut sequence";
}

TEST(RasterCachedFont, PlacesTextByTheFlags)
{
    auto font = Font(20);
    font->SetTextColor(kWhite);
    const int width = Measure(*font, "HH").right;
    const struct {
        int flags;
        int wantLeft, wantTop; // where the text's box starts in the 100 x 60 rectangle at (10, 10)
    } cases[] = {
        {0, 10, 10},
        {kRasterTextHCenter, 10 + (100 - width) / 2, 10},
        {kRasterTextRight, 110 - width, 10},
        {kRasterTextVCenter, 10, 10 + (60 - 20) / 2},
        {kRasterTextBottom, 10, 70 - 20},
        {kRasterTextHCenter | kRasterTextVCenter, 10 + (100 - width) / 2, 30},
        {kRasterTextRight | kRasterTextBottom, 110 - width, 50},
    };
    RasterRect reference;
    for (const auto& c : cases) {
        auto bm = Filled(120, 80, kBackground);
        RasterRect r{10, 10, 110, 70};
        EXPECT_EQ(font->DrawText(bm.get(), "HH", -1, &r, c.flags), 20);
        const RasterRect ink = Ink(*bm);
        ASSERT_LT(ink.left, ink.right) << c.flags;
        // The row without flags has to stay first: it records where the ink sits inside the text's
        // box, and each later row is compared with that. Ink does not start at the box's corner,
        // so the placement cannot be read from it directly.
        if (c.flags == 0) {
            reference = {ink.left - 10, ink.top - 10, ink.right - 10, ink.bottom - 10};
            EXPECT_LE(reference.left, 3);
            EXPECT_GE(reference.top, 1) << "the cap height sits below the line's top";
            EXPECT_LE(reference.bottom, 20);
        }
        EXPECT_EQ(ink.left - c.wantLeft, reference.left) << c.flags;
        EXPECT_EQ(ink.top - c.wantTop, reference.top) << c.flags;
        EXPECT_EQ(ink.right - ink.left, reference.right - reference.left) << c.flags;
    }
}

TEST(RasterCachedFont, ClipsToTheRectangleAndAlwaysToTheBitmap)
{
    auto font = Font(30);
    font->SetTextColor(kWhite);
    auto bm = Filled(50, 40, kBackground);
    RasterRect r{5, 5, 20, 15};
    font->DrawText(bm.get(), "WWWW", -1, &r, 0);
    const RasterRect ink = Ink(*bm);
    EXPECT_GE(ink.left, 5);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.right, 20);
    EXPECT_LE(ink.bottom, 15);
    EXPECT_LT(ink.left, ink.right);

    // Without clipping the text runs past the rectangle, never past the bitmap.
    for (int flags : {kRasterTextNoClip, kRasterTextNoClip | kRasterTextRight | kRasterTextBottom}) {
        auto edge = Filled(50, 40, kBackground);
        // The rectangle reaches past all four sides of the bitmap and the text is 3 * 30 = 90
        // high, so with either alignment there is ink to cut at each edge. Ink that reaches
        // exactly 0, 0, 50 and 40 shows that nothing is cut too early.
        RasterRect over{-20, -12, 70, 55};
        font->DrawText(edge.get(), "WWWWWW\nWWWWWW\nWWWWWW", -1, &over, flags);
        const RasterRect spread = Ink(*edge);
        EXPECT_EQ(spread.left, 0);
        EXPECT_EQ(spread.top, 0);
        EXPECT_EQ(spread.right, 50);
        EXPECT_EQ(spread.bottom, 40);
        EXPECT_TRUE(PaddingClear(*edge));
    }
    auto inside = Filled(50, 40, kBackground);
    RasterRect small{5, 5, 20, 15};
    font->DrawText(inside.get(), "WWWW", -1, &small, kRasterTextNoClip);
    EXPECT_GT(Ink(*inside).right, 20);
}

TEST(RasterCachedFont, AClipRectangleCutsTheTextWhereItIsWithoutMovingIt)
{
    auto font = Font(24);
    // A half-transparent colour shows a pixel drawn twice, which an opaque one would hide.
    font->SetTextColor(RasterColor(128, 255, 255, 255));
    const int flags = kRasterTextNoClip | kRasterTextHCenter | kRasterTextUseColorAlpha;
    auto whole = Filled(80, 40, kBackground);
    // The rectangle is only 20 wide, so the centred text runs out on both sides. Were the text
    // placed by the clip rectangle instead, the pixels inside it would differ from the whole
    // drawing.
    RasterRect r{30, 10, 50, 22};
    font->DrawText(whole.get(), "Wide text", -1, &r, flags);
    const RasterRect clip{20, 14, 41, 30};
    // The second clip has equal left and right edges, so it lets nothing through; the call still
    // answers the line height, as the text was laid out all the same.
    for (const RasterRect& given : {clip, RasterRect{10, 5, 10, 30}}) {
        auto cut = Filled(80, 40, kBackground);
        RasterRect again{30, 10, 50, 22};
        EXPECT_EQ(font->DrawText(cut.get(), "Wide text", -1, &again, flags, &given), font->GetLineHeight());
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 80; ++x) {
                const bool in = x >= given.left && x < given.right && y >= given.top && y < given.bottom;
                ASSERT_EQ(cut->Row(y)[x], in ? whole->Row(y)[x] : kBackground) << x << "," << y;
            }
        }
    }
    // Ink returns the bitmap's width as its left edge when it finds nothing, so any other value
    // means there was ink to compare.
    EXPECT_NE(Ink(*whole).left, 80) << "the unclipped text has ink";
}

TEST(RasterCachedFont, QualityAndColour)
{
    const RasterPixel red = RasterColor(255, 255, 0, 0);
    // One-bit glyphs leave only the exact text colour.
    auto hard = Font(24, kRasterFontQualityNonAntialiased);
    hard->SetTextColor(red);
    auto bm = Filled(80, 30, kBackground);
    RasterRect r{0, 0, 80, 30};
    hard->DrawText(bm.get(), "Ostrel", -1, &r, 0);
    int inked = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 80; ++x) {
            const RasterPixel p = bm->Row(y)[x];
            ASSERT_TRUE(p == kBackground || p == red) << std::hex << p;
            inked += p == red;
        }
    }
    EXPECT_GT(inked, 50);

    // Antialiased glyphs have edges in between; the colour's alpha counts only when asked.
    auto soft = Font(24, kRasterFontQualityAntialiased);
    // The first round ignores the colour's alpha of 100 and a fully covered pixel reaches 255; the
    // second applies it over black, so the strongest red is 255 * 100 / 255 = 100.
    int partial = 0;
    int strongest[2] = {0, 0};
    for (int useAlpha = 0; useAlpha < 2; ++useAlpha) {
        soft->SetTextColor(RasterColor(100, 255, 0, 0));
        auto out = Filled(80, 30, kBackground);
        RasterRect all{0, 0, 80, 30};
        soft->DrawText(out.get(), "Ostrel", -1, &all, useAlpha ? kRasterTextUseColorAlpha : 0);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 80; ++x) {
                const RasterPixel p = out->Row(y)[x];
                ASSERT_EQ(RasterAlpha(p), 255);
                ASSERT_EQ(RasterGreen(p), 0);
                strongest[useAlpha] = std::max(strongest[useAlpha], RasterRed(p));
                // Edge pixels are counted in the first round only, since in the second even a
                // fully covered pixel stays below 255.
                partial += !useAlpha && RasterRed(p) > 0 && RasterRed(p) < 255;
            }
        }
    }
    EXPECT_EQ(strongest[0], 255);
    EXPECT_EQ(strongest[1], 100);
    EXPECT_GT(partial, 0);
}

TEST(RasterCachedFont, TextOnATransparentBitmapKeepsItsColour)
{
    auto font = Font(24);
    font->SetTextColor(RasterColor(255, 200, 150, 100));
    // The bitmap starts as transparent black. Glyph edges must carry their coverage in the alpha
    // alone; mixing the colour with that black would darken them.
    auto bm = Filled(60, 30, 0);
    RasterRect r{0, 0, 60, 30};
    font->DrawText(bm.get(), "Os", -1, &r, 0);
    int inked = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 60; ++x) {
            const RasterPixel p = bm->Row(y)[x];
            if (RasterAlpha(p) > 0) {
                // The mask leaves out the alpha, the low byte, which varies with the coverage, and
                // compares the three colours exactly.
                ASSERT_EQ(p & ~0xffu, RasterColor(0, 200, 150, 100));
                ++inked;
            }
        }
    }
    EXPECT_GT(inked, 20);
}

TEST(RasterCachedFont, ReplacingTheFontDropsItsGlyphs)
{
    RasterCachedFont font;
    font.SetFromSystemFont(SystemFont(12).release(), kRasterFontOwnsSystemFont);
    const int small = Measure(font, "Hello").right;
    // The first font is owned by the cache, this one by the test. It is declared after the cached
    // font and so destroyed before it, and the cache is given null at the end so that it does not
    // keep a pointer to a deleted font.
    auto big = SystemFont(36);
    font.SetFromSystemFont(big.get(), 0);
    EXPECT_EQ(font.GetSystemFont(), big.get());
    // From 12 to 36 the width should about triple; glyphs kept from the small font would leave it
    // unchanged.
    EXPECT_GT(Measure(font, "Hello").right, 2 * small);
    font.SetFromSystemFont(nullptr, 0);
    EXPECT_EQ(font.GetLineHeight(), 0);
}
