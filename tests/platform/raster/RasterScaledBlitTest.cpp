// Scaled blits: exact at scale 1, alpha kept, no dark fringes, area averages, clipping.
#include <gtest/gtest.h>

#include <limits>

#include "platform/raster/RasterBlit.h"
#include "tests/platform/raster/RasterTestImages.h"

using namespace raster_test;

namespace {
constexpr int kBilinear = kRasterBlendFilterBilinear;

// Stretches the whole of src over a new w x h bitmap at full opacity. The bitmap starts at 0, so a
// pixel the blit skips reads as transparent black.
std::unique_ptr<RasterMemBitmap> Scaled(const RasterBitmap& src, int w, int h, int mode = kBilinear)
{
    auto out = Filled(w, h, 0);
    RasterScaledBlit(out.get(), &src, 0, 0, w, h, 0.0f, 0.0f, float(src.GetWidth()), float(src.GetHeight()),
                     1.0f, mode);
    return out;
}
} // namespace

TEST(RasterScaledBlit, ScaleOneIsAnExactCopy)
{
    auto src = CodedImage(6, 5);
    src->Row(2)[3] = RasterColor(77, 1, 2, 3);
    src->Row(0)[0] = 0;
    // Fully transparent with a colour: premultiplied, it is transparent black.
    src->Row(4)[5] = RasterColor(0, 90, 91, 92);
    for (int mode : {0, kBilinear}) {
        // The target is 3 pixels larger than the image each way, which leaves a border of
        // kUntouched around x 2 to 7 and y 1 to 5 to reveal writes outside the rectangle.
        auto out = Filled(9, 8, kUntouched);
        RasterScaledBlit(out.get(), src.get(), 2, 1, 6, 5, 0.0f, 0.0f, 6.0f, 5.0f, 1.0f, mode);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 9; ++x) {
                const bool in = x >= 2 && x < 8 && y >= 1 && y < 6;
                const RasterPixel s = in ? src->Row(y - 1)[x - 2] : 0;
                // A source pixel with alpha 0 is expected as 0, so the coloured one at (5, 4) must
                // arrive at (7, 5) without its colour.
                ASSERT_EQ(out->Row(y)[x], in ? (RasterAlpha(s) > 0 ? s : 0) : kUntouched)
                    << mode << " " << x << "," << y;
            }
        }
    }
}

TEST(RasterScaledBlit, ScaledCopiesKeepAlpha)
{
    // With equal pixels throughout, each average must return the same pixel. Premultiplied, the
    // green is 200 * 128 / 255 = 100.4; rounded to 100 and divided back it would become 199, so
    // exact equality also bounds the rounding on the way.
    const RasterPixel glass = RasterColor(128, 10, 200, 30);
    auto src = Filled(4, 4, glass);
    const std::pair<int, int> sizes[] = {{7, 5}, {2, 2}, {13, 9}, {1, 1}, {3, 11}};
    for (auto [w, h] : sizes) {
        for (int mode : {0, kBilinear}) {
            auto out = Scaled(*src, w, h, mode);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    ASSERT_EQ(out->Row(y)[x], glass)
                        << w << "x" << h << " mode " << mode << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(RasterScaledBlit, TransparentNeighboursNeverDarkenTheEdge)
{
    // The left half is transparent black, the right half an opaque colour. Averaging channels
    // without weighting them by alpha would pull the edge colour towards black.
    auto src = Filled(6, 6, 0);
    for (int y = 0; y < 6; ++y) {
        for (int x = 3; x < 6; ++x) {
            src->Row(y)[x] = RasterColor(255, 255, 40, 0);
        }
    }
    // One enlargement by 2.5 and reductions by 1.5 and 3, so that different amounts of source go
    // into a pixel.
    for (auto [w, h] : {std::pair{15, 15}, {4, 4}, {2, 2}}) {
        auto out = Scaled(*src, w, h);
        bool sawEdge = false;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const RasterPixel p = out->Row(y)[x];
                // A fully transparent pixel has no colour to compare.
                if (RasterAlpha(p) == 0) {
                    continue;
                }
                sawEdge |= RasterAlpha(p) < 255;
                // The mask clears the low byte, which holds alpha in a packed pixel, so the colour
                // must be exact whatever the alpha.
                ASSERT_EQ(p & ~0xffu, RasterColor(0, 255, 40, 0)) << w << " at " << x << "," << y;
            }
        }
        // At width 15 the centre of pixel 7 lies at 7.5 / 2.5 = 3.0 in the source, right on the
        // edge, so its alpha has to be a mixture.
        if (w == 15) {
            EXPECT_TRUE(sawEdge) << "upscaling blends the edge's alpha";
        }
    }
}

TEST(RasterScaledBlit, HalvingAveragesEachTwoByTwoBlock)
{
    auto src = Filled(8, 6, 0);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int base = 30 * (x / 2) + 7 * (y / 2);
            // Only the lower right pixel of each 2 x 2 block is raised, by 1 in red and 3 in
            // green. At half size a destination centre falls on the corner shared by the four
            // pixels, which gives each a weight of a quarter.
            const bool odd = x % 2 && y % 2;
            src->Row(y)[x] = RasterColor(255, base + (odd ? 1 : 0), base + (odd ? 3 : 0), 200);
        }
    }
    auto out = Scaled(*src, 4, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int base = 30 * x + 7 * y;
            // Block sums are 4 base + 1 and 4 base + 3: averages base + 0.25 and base + 0.75.
            EXPECT_EQ(out->Row(y)[x], RasterColor(255, base, base + 1, 200)) << x << "," << y;
        }
    }
}

TEST(RasterScaledBlit, ShrinkingMoreThanTwiceAveragesWholeAreas)
{
    // Every fourth column is bright: a quarter of each 4 x 4 area.
    auto src = Filled(16, 4, RasterColor(255, 0, 0, 0));
    for (int y = 0; y < 4; ++y) {
        for (int x = 3; x < 16; x += 4) {
            src->Row(y)[x] = RasterColor(255, 240, 240, 240);
        }
    }
    // Each area has one column of 240 among four: 240 / 4 = 60. Sampling only the two columns
    // nearest the centre at 2.0, columns 1 and 2, would miss the bright one and give 0.
    auto out = Scaled(*src, 4, 1);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(out->Row(0)[x], RasterColor(255, 60, 60, 60)) << x;
    }
}

TEST(RasterScaledBlit, ClippedDrawMatchesTheSameRegionOfAFullDraw)
{
    auto src = CodedImage(5, 4);
    src->Row(1)[1] = RasterColor(40, 250, 0, 250);
    auto full = Filled(40, 40, kUntouched);
    RasterScaledBlit(full.get(), src.get(), 10, 10, 13, 9, 0.0f, 0.0f, 5.0f, 4.0f, 1.0f, kBilinear);
    // These cut the 13 x 9 picture at the left and top, at the right and bottom, and down to its
    // last three columns or last two rows.
    const std::pair<int, int> offsets[] = {{-4, -3}, {3, 2}, {-10, 0}, {0, -7}};
    for (auto [ox, oy] : offsets) {
        auto small = Filled(7, 6, kUntouched);
        RasterScaledBlit(small.get(), src.get(), ox, oy, 13, 9, 0.0f, 0.0f, 5.0f, 4.0f, 1.0f, kBilinear);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 7; ++x) {
                // Both draws are aligned on the picture's origin: with ox = -4, column 0 of the
                // small target is column 14 of the full one. Clipping must therefore not move the
                // sampling positions.
                ASSERT_EQ(small->Row(y)[x], full->Row(y + 10 - oy)[x + 10 - ox])
                    << ox << "," << oy << " at " << x << "," << y;
            }
        }
        EXPECT_TRUE(PaddingClear(*small));
    }
}

TEST(RasterScaledBlit, SourcePastTheImageLeavesThoseDestinationPixels)
{
    auto src = CodedImage(4, 3);
    for (int mode : {0, kBilinear}) {
        auto out = Filled(8, 3, kUntouched);
        // The source rectangle is as wide as the destination, so scale is 1 and destination x
        // reads source x - 2. Columns 0, 1, 6 and 7 fall outside the 4-pixel image and must keep
        // their old value rather than be cleared.
        RasterScaledBlit(out.get(), src.get(), 0, 0, 8, 3, -2.0f, 0.0f, 8.0f, 3.0f, 1.0f, mode);
        for (int x = 0; x < 8; ++x) {
            const RasterPixel want = x >= 2 && x < 6 ? Coded(x - 2, 1) : kUntouched;
            EXPECT_EQ(out->Row(1)[x], want) << mode << " at " << x;
        }
    }
}

TEST(RasterScaledBlit, SamplesStayInsideTheSourceRectangle)
{
    auto src = Filled(4, 2, RasterColor(255, 255, 0, 0));
    for (int y = 0; y < 2; ++y) {
        // Blue starts right beside the 2 x 2 source rectangle. The last destination centre is at
        // 6.5 * 2 / 7 = 1.86, between columns 1 and 2, so an unclamped filter would mix in about a
        // third of blue.
        src->Row(y)[2] = src->Row(y)[3] = RasterColor(255, 0, 0, 255);
    }
    auto out = Filled(7, 5, 0);
    RasterScaledBlit(out.get(), src.get(), 0, 0, 7, 5, 0.0f, 0.0f, 2.0f, 2.0f, 1.0f, kBilinear);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            ASSERT_EQ(out->Row(y)[x], RasterColor(255, 255, 0, 0)) << x << "," << y;
        }
    }
}

TEST(RasterScaledBlit, BlendsLikeAPlainBlit)
{
    auto src = CodedImage(3, 3);
    src->Row(1)[1] = RasterColor(90, 200, 10, 60);
    // Each mode is drawn by both functions at scale 1 and a quarter opacity over the same opaque
    // background. The filter flag must neither change the blending nor disturb the other bits of
    // the mode.
    for (int mode : {0x10000, 0x10001, 0x10002, 1}) {
        auto viaBlit = Filled(3, 3, RasterColor(255, 100, 120, 140));
        auto viaScaled = Filled(3, 3, RasterColor(255, 100, 120, 140));
        RasterBlit(viaBlit.get(), src.get(), 0, 0, 0, 0, 3, 3, 0.25f, mode);
        RasterScaledBlit(viaScaled.get(), src.get(), 0, 0, 3, 3, 0, 0, 3, 3, 0.25f, mode | kBilinear);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(viaScaled->Row(y)[x], viaBlit->Row(y)[x]) << std::hex << mode;
            }
        }
    }
}

TEST(RasterScaledBlit, BadArgumentsDrawNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto src = Filled(4, 4, RasterColor(255, 9, 9, 9));
    auto out = Filled(5, 5, kUntouched);
    // Empty and negative sizes, NaN and infinity, then two finite rectangles wholly outside the
    // image: one starts at its right edge, x = 4, the other ends at -9 + 4 = -5.
    const struct {
        int dw, dh;
        float sx, sy, sw, sh;
    } cases[] = {{0, 5, 0, 0, 4, 4},   {5, -1, 0, 0, 4, 4},  {5, 5, 0, 0, 0, 4},   {5, 5, 0, 0, 4, -2},
                 {5, 5, nan, 0, 4, 4}, {5, 5, 0, 0, nan, 4}, {5, 5, inf, 0, 4, 4}, {5, 5, 0, 0, 4, inf},
                 {5, 5, 4, 0, 4, 4},   {5, 5, -9, 0, 4, 4}};
    for (const auto& c : cases) {
        RasterScaledBlit(out.get(), src.get(), 0, 0, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh, 1.0f, kBilinear);
    }
    // Source and destination are the same bitmap, which must be refused too.
    RasterScaledBlit(out.get(), out.get(), 0, 0, 5, 5, 0, 0, 4, 4, 1.0f, kBilinear);
    // The smallest int plus the largest is -1, so this rectangle ends left of the target; edge
    // arithmetic at these extremes must not wrap into view.
    RasterScaledBlit(out.get(), src.get(), std::numeric_limits<int>::min(), 0,
                     std::numeric_limits<int>::max(), 5, 0, 0, 4, 4, 1.0f, kBilinear);
    // All the calls share one target, so a single pass at the end catches a pixel drawn by any of
    // them.
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            ASSERT_EQ(out->Row(y)[x], kUntouched) << x << "," << y;
        }
    }
}

TEST(RasterScaledBlit, ABandDrawnFromTheRowsItReadsMatchesTheWholeDraw)
{
    // A film strip of translucent gradients, so that every tap's weight shows in the result.
    auto src = Filled(14, 60, 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 14; ++x)
            src->Row(y)[x] = RasterColor((x * 18 + y * 4) % 256, (y * 9) % 256, x * 17, (x + y) * 3 % 256);
    // Halving (bilinear), 0.75, 0.375 (area averages), 1:1 and enlarging; bands of uneven heights.
    const std::pair<int, int> sizes[] = {{7, 30}, {10, 45}, {5, 22}, {14, 60}, {21, 90}};
    for (const auto& [w, h] : sizes) {
        const auto whole = Scaled(*src, w, h);
        // Bands of 7 rows with a shorter last one where 7 does not divide the height: 30 rows give
        // four bands of 7 and one of 2.
        for (int top = 0; top < h; top += 7) {
            const int bottom = std::min(h, top + 7);
            int first = -1, last = -1;
            // The offset -top moves the full picture up so that its row top lands on row 0 of the
            // band. The answer is a half-open range of source rows, first up to but not including
            // last, within the 60 of the image.
            ASSERT_TRUE(
                RasterScaledBlitRowsRead(bottom - top, -top, h, 0.0f, 60.0f, 60, kBilinear, &first, &last));
            ASSERT_LE(0, first);
            ASSERT_LT(first, last);
            ASSERT_LE(last, 60);
            auto rows = Filled(14, last - first, 0);
            for (int y = first; y < last; ++y)
                for (int x = 0; x < 14; ++x)
                    rows->Row(y - first)[x] = src->Row(y)[x];
            auto band = Filled(w, bottom - top, kUntouched);
            // The row band carries its first row's number and the full image size, so the source
            // rectangle is still given in whole-image coordinates although only last - first rows
            // are in memory.
            RasterScaledBlitBand(band.get(), RasterRowBand{rows.get(), first, 14, 60}, 0, -top, w, h, 0.0f,
                                 0.0f, 14.0f, 60.0f, 1.0f, kBilinear);
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(band->Row(y - top)[x], whole->Row(y)[x])
                        << w << "x" << h << " at " << x << "," << y;
            // One row short of what the band reads: nothing is drawn.
            auto shortRows = Filled(14, last - first - 1, 0);
            auto untouched = Filled(w, bottom - top, kUntouched);
            RasterScaledBlitBand(untouched.get(), RasterRowBand{shortRows.get(), first, 14, 60}, 0, -top, w,
                                 h, 0.0f, 0.0f, 14.0f, 60.0f, 1.0f, kBilinear);
            // The missing source row is the last one, so in a band of several rows the top could
            // still have been computed. Finding it untouched shows that the draw is refused as a
            // whole, not just where data is lacking.
            ASSERT_EQ(untouched->Row(0)[0], kUntouched) << w << "x" << h << " band at " << top;
        }
    }
}
