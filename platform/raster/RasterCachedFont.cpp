// Cached fonts: glyphs rendered once by the font layer, then blended from memory.
#include "platform/raster/RasterCachedFont.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/raster/RasterBlend.h"

using namespace raster_detail;

namespace {

// Code points of UTF-8 text; a byte that starts no valid sequence stands for itself (Latin-1).
std::u32string Decode(const char* text, std::size_t length)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::u32string out;
    out.reserve(length);
    std::size_t i = 0;
    while (i < length) {
        const unsigned char c = s[i];
        std::size_t extra = 0;
        char32_t code = c;
        // The smallest code point that needs this many bytes. The bytes C0 AF would decode to
        // 0x2F, which is below 0x80, so the check against least turns them away.
        char32_t least = 0;
        if ((c & 0xe0) == 0xc0) {
            extra = 1, code = c & 0x1f, least = 0x80;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2, code = c & 0x0f, least = 0x800;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3, code = c & 0x07, least = 0x10000;
        }
        // The length test comes before any continuation byte is read, so a sequence cut off by the
        // end of the text is refused without reading past it. A stray continuation byte (0x80 to
        // 0xBF) has extra 0 and is refused here too.
        bool valid = c < 0x80 || (extra > 0 && i + extra < length);
        for (std::size_t k = 1; valid && k <= extra; ++k) {
            valid = (s[i + k] & 0xc0) == 0x80;
            // Each continuation byte adds six low bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC,
            // the euro sign.
            code = code << 6 | (s[i + k] & 0x3f);
        }
        // Overlong forms, surrogates and values past Unicode are not valid either.
        valid = valid && code >= least && code <= 0x10ffff && !(code >= 0xd800 && code < 0xe000);
        if (valid) {
            out.push_back(code);
            i += extra + 1;
        } else {
            out.push_back(c);
            // Only the one byte is used up, so the bytes after it are tried again as the start of
            // a sequence.
            ++i;
        }
    }
    return out;
}

int FloorHalf(int v)
{
    // Rounds toward minus infinity, where plain division rounds toward zero: -3 gives -2, not -1.
    // Centred text that is larger than its rectangle thus still rounds toward the top left.
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

} // namespace

struct RasterCachedFont::State {
    RasterSystemFont* font = nullptr;
    bool owns = false;
    RasterPixel color = RasterColor(255, 0, 0, 0);

    struct Glyph {
        unsigned index = 0;
        bool rendered = false;
        RasterGlyph image;
    };
    // Holds glyphs of the current font only, keyed by code point, and grows until
    // SetFromSystemFont clears it. References to its elements survive later insertions.
    std::unordered_map<char32_t, Glyph> glyphs;

    const Glyph& Get(char32_t code)
    {
        // Renders on the first request only. A glyph that failed to render is kept as well, so it
        // is not tried again at each use. The font must not be null; DrawText checks that before
        // it gets here.
        auto [it, made] = glyphs.try_emplace(code);
        if (made) {
            it->second.index = font->GlyphIndex(code);
            it->second.rendered = font->RenderGlyph(it->second.index, &it->second.image);
        }
        return it->second;
    }

    // Pixel width of one line of code points.
    int Width(const char32_t* line, std::size_t n)
    {
        int width = 0;
        unsigned previous = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Glyph& g = Get(line[i]);
            // Adds kerning and advance exactly as the pen moves in DrawText, starting from
            // previous glyph 0. The two loops must stay alike, or right-aligned and centred lines
            // end up off their place.
            width += font->Kerning(previous, g.index) + g.image.advance;
            previous = g.index;
        }
        return width;
    }
};

RasterCachedFont::RasterCachedFont() : mState(std::make_unique<State>()) {}

RasterCachedFont::~RasterCachedFont()
{
    // Setting a null font takes the path that deletes an owned one.
    SetFromSystemFont(nullptr, 0);
}

void RasterCachedFont::SetFromSystemFont(RasterSystemFont* font, int flags)
{
    // Setting the same font again does not delete it, but the flags of the new call decide from
    // then on whether it is owned.
    if (mState->owns && mState->font != font) {
        delete mState->font;
    }
    mState->glyphs.clear();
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

// Decodes the text, splits it into lines and measures them, then either reports the size or places
// the lines and blends each glyph through plot. Measuring and drawing share the same glyph cache,
// so measuring a text first also renders its glyphs.
int RasterCachedFont::DrawText(RasterBitmap* dest, const char* text, int length, RasterRect* rect, int flags,
                               const RasterRect* clip)
{
    State& st = *mState;
    if (!st.font || !text || !rect) {
        return 0;
    }
    const std::size_t bytes = length < 0 ? std::strlen(text) : std::size_t(length);
    if (bytes == 0) {
        return 0;
    }
    std::u32string codes = Decode(text, bytes);
    // With carriage returns removed, "\r\n" counts as one line break and a lone "\r" as none.
    codes.erase(std::remove(codes.begin(), codes.end(), U'\r'), codes.end());
    // Lines as [start, end) of codes, with their widths.
    struct Line {
        std::size_t start, end;
        int width;
    };
    std::vector<Line> lines;
    std::size_t start = 0;
    // Runs one step past the last code so that the final line is closed as well. "a\n" therefore
    // gives two lines, the second one empty, and both count in the height.
    for (std::size_t i = 0; i <= codes.size(); ++i) {
        if (i == codes.size() || codes[i] == U'\n') {
            lines.push_back({start, i, st.Width(codes.data() + start, i - start)});
            start = i + 1;
        }
    }
    const int lineHeight = st.font->LineHeight();
    const int height = int(lines.size()) * lineHeight;
    // Handled before dest is looked at, since measuring allows a null bitmap.
    if (flags & kRasterTextMeasure) {
        int width = 0;
        for (const Line& line : lines) {
            width = std::max(width, line.width);
        }
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return height;
    }
    if (!dest || !dest->GetBits()) {
        return height;
    }
    // Pixels that may change: the bitmap, the clip when given, and the rectangle unless told otherwise.
    int clipL = 0, clipT = 0, clipR = dest->GetWidth(), clipB = dest->GetHeight();
    const auto narrow = [&](const RasterRect& r) {
        clipL = std::max(clipL, r.left);
        clipT = std::max(clipT, r.top);
        clipR = std::min(clipR, r.right);
        clipB = std::min(clipB, r.bottom);
    };
    if (!(flags & kRasterTextNoClip)) {
        narrow(*rect);
    }
    if (clip) {
        narrow(*clip);
    }
    if (clipL >= clipR || clipT >= clipB) {
        return height;
    }
    int top = rect->top;
    if (flags & kRasterTextVCenter) {
        // Text taller than the rectangle sticks out on both sides: 13 pixels in a height of 10
        // start 2 above the top and end 1 below the bottom.
        top += FloorHalf(rect->bottom - rect->top - height);
    } else if (flags & kRasterTextBottom) {
        top = rect->bottom - height;
    }
    // Text is laid over the destination as a colour with the glyphs' coverage as its alpha.
    const RasterPixel color = (flags & kRasterTextUseColorAlpha) ? st.color : (st.color | 0xff);
    Blend blend;
    MakeBlend(1.0f, kRasterBlendCopy | kRasterBlendUseSourceAlpha, &blend);
    // Positions stay in long long until they have passed the clip test, which also proves that
    // they fit the bitmap, so the narrowing to int loses nothing.
    const auto plot = [&](long long x, long long y, std::uint32_t coverage) {
        if (x >= clipL && x < clipR && y >= clipT && y < clipB && coverage > 0) {
            RasterPixel* p = dest->Row(int(y)) + x;
            *p = BlendPixelCovered(*p, color, coverage, blend);
        }
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        long long x = rect->left;
        if (flags & kRasterTextHCenter) {
            x += FloorHalf(rect->right - rect->left - line.width);
        } else if (flags & kRasterTextRight) {
            x = static_cast<long long>(rect->right) - line.width;
        }
        const long long lineTop = static_cast<long long>(top) + static_cast<long long>(n) * lineHeight;
        const long long baseline = lineTop + st.font->Ascent();
        const long long lineStart = x;
        unsigned previous = 0;
        for (std::size_t i = line.start; i < line.end; ++i) {
            const State::Glyph& g = st.Get(codes[i]);
            // Kerning moves the pen before the glyph is drawn, the advance after it.
            x += st.font->Kerning(previous, g.index);
            previous = g.index;
            const RasterGlyph& img = g.image;
            for (int gy = 0; gy < img.height; ++gy) {
                for (int gx = 0; gx < img.width; ++gx) {
                    // The image's left is counted from the pen, its top upward from the baseline:
                    // with the baseline at 20 and a top of 9, the first row lands on 11.
                    plot(x + img.left + gx, baseline - img.top + gy,
                         img.coverage[std::size_t(gy) * img.width + gx]);
                }
            }
            x += img.advance;
        }
        // Underline and strike-out run under the whole line.
        const int thickness = st.font->LineThickness();
        for (int t = 0; t < thickness; ++t) {
            // Spans from the line's start to the final pen position, so spaces are covered too.
            // The underline offset counts down from the baseline, the strike-out offset up, and
            // further rows of thickness go downward.
            for (long long px = lineStart; px < x; ++px) {
                if (st.font->Underline()) {
                    plot(px, baseline + st.font->UnderlineOffset() + t, 255);
                }
                if (st.font->StrikeOut()) {
                    plot(px, baseline - st.font->StrikeOutOffset() + t, 255);
                }
            }
        }
    }
    return height;
}
