// Rectangle and circle fills: clipping, modes, disc shape and antialiased edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/raster/RasterFill.h"
#include "tests/platform/raster/RasterTestImages.h"

using namespace raster_test;

namespace {
// Rectangles and circles are filled into small bitmaps, and the visible pixels are compared with a
// plain membership test worked out beside the call. The background is a known value, so a pixel
// painted by mistake shows as clearly as one left out. Rows with extreme, empty or non-finite
// values share the loops of the ordinary ones, and the clipping tests also look at the row padding
// for writes beyond the width.
constexpr RasterPixel kRed = RasterColor(255, 255, 0, 0);
}

TEST(RasterFill, RectanglesClipToTheBitmap)
{
    const struct {
        int x, y, w, h;
    } cases[] = {{1, 1, 3, 2},
                 {-2, -2, 4, 4},
                 {5, 4, 10, 10},
                 {-5, 2, 100, 1},
                 {7, 0, 3, 3},
                 {0, 6, 3, 3},
                 {0, 0, 0, 5},
                 {0, 0, 5, -1},
                 {-10, -10, 3, 3},
                 {std::numeric_limits<int>::max(), 0, 5, 5},
                 {-3, -3, std::numeric_limits<int>::max(), 9}};
    for (const auto& c : cases) {
        auto bm = Filled(7, 6, kUntouched);
        RasterFillRect(bm.get(), c.x, c.y, c.w, c.h, kRed, 1.0f, kRasterBlendCopy);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 7; ++x) {
                // Comparing x - c.x with the width avoids forming c.x + c.w, which overflows an
                // int in the row that starts at the largest int.
                const bool in = x >= c.x && x - c.x < c.w && y >= c.y && y - c.y < c.h;
                ASSERT_EQ(bm->Row(y)[x], in ? kRed : kUntouched)
                    << c.x << "," << c.y << " at " << x << "," << y;
            }
        }
        EXPECT_TRUE(PaddingClear(*bm));
    }
}

TEST(RasterFill, RectanglesBlendLikeBlits)
{
    auto bm = Filled(2, 2, RasterColor(255, 100, 100, 100));
    // The share is 0.5 * 128 / 255, about 0.251, so 100 moves to 125 towards 200, to 75 towards 0
    // and to 90 towards 60.
    RasterFillRect(bm.get(), 0, 0, 2, 2, RasterColor(128, 200, 0, 60), 0.5f, kRasterBlendUseSourceAlpha);
    EXPECT_EQ(bm->Row(1)[1], RasterColor(255, 125, 75, 90));
    RasterFillRect(bm.get(), 0, 0, 1, 1, RasterColor(0, 10, 10, 10), 1.0f, kRasterBlendCopy);
    EXPECT_EQ(bm->Row(0)[0], RasterColor(0, 10, 10, 10)) << "a plain copy writes the alpha too";
}

TEST(RasterFill, HardCircleTakesPixelsWhoseCentreIsInside)
{
    auto bm = Filled(12, 12, 0);
    RasterFillCircle(bm.get(), 5.0f, 5.0f, 5.0f, kRed, 1.0f, kRasterBlendCopy, false);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Whole coordinates are pixel centres, and a centre exactly on the edge counts as
            // inside: (5, 0) and (1, 2) both give 25.
            const bool in = (x - 5) * (x - 5) + (y - 5) * (y - 5) <= 25;
            ASSERT_EQ(bm->Row(y)[x], in ? kRed : 0u) << x << "," << y;
        }
    }
}

TEST(RasterFill, AntialiasedCircleMixesOnlyItsEdge)
{
    auto bm = Filled(12, 12, RasterColor(255, 0, 0, 0));
    // Along row 5 with radius 4, x = 2 lies 3 from the centre and is full, x = 1 lies exactly 4
    // away and gets half, and x = 0 lies 5 away and gets nothing.
    RasterFillCircle(bm.get(), 5.0f, 5.0f, 4.0f, RasterColor(255, 255, 255, 255), 1.0f, kRasterBlendCopy,
                     true);
    EXPECT_EQ(bm->Row(5)[5], RasterColor(255, 255, 255, 255));
    EXPECT_EQ(bm->Row(5)[2], RasterColor(255, 255, 255, 255));
    EXPECT_EQ(RasterRed(bm->Row(5)[1]), 128) << "the edge crosses the pixel's centre";
    EXPECT_EQ(bm->Row(5)[0], RasterColor(255, 0, 0, 0));
    EXPECT_EQ(bm->Row(1)[1], RasterColor(255, 0, 0, 0));
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Rows mirror about row 5, so y pairs with 10 - y. Row 11 has no partner in the bitmap
            // and is compared with itself.
            EXPECT_EQ(bm->Row(y)[x], bm->Row(10 - y < 0 ? y : 10 - y)[x]) << "symmetric";
        }
    }
}

TEST(RasterFill, CirclesClipAndRefuseBadValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        // A negative radius, values that are not finite, and two sound circles that lie wholly off
        // the bitmap must all leave it untouched.
        float cx, cy, r;
    } nothing[] = {{5, 5, -1}, {nan, 5, 3}, {5, nan, 3}, {5, 5, nan}, {5, 5, inf}, {-100, 5, 3}, {5, 300, 3}};
    for (const auto& c : nothing) {
        for (bool aa : {false, true}) {
            auto bm = Filled(7, 6, kUntouched);
            RasterFillCircle(bm.get(), c.cx, c.cy, c.r, kRed, 1.0f, 0, aa);
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 7; ++x) {
                    ASSERT_EQ(bm->Row(y)[x], kUntouched);
                }
            }
            EXPECT_TRUE(PaddingClear(*bm));
        }
    }
    auto bm = Filled(7, 6, kUntouched);
    // A huge but finite radius is valid and covers everything. Its extent does not fit an int, so
    // it has to be cut to the bitmap before any conversion.
    RasterFillCircle(bm.get(), 3.0f, 3.0f, 1e30f, kRed, 1.0f, 0, true);
    EXPECT_EQ(bm->Row(0)[0], kRed);
    EXPECT_EQ(bm->Row(5)[6], kRed);
    EXPECT_TRUE(PaddingClear(*bm));
    auto corner = Filled(7, 6, kUntouched);
    // The centre is the bitmap's last pixel, so most of the disc is cut off; (3, 5) lies exactly 3
    // away and is still inside.
    RasterFillCircle(corner.get(), 6.0f, 5.0f, 3.0f, kRed, 1.0f, 0, false);
    EXPECT_EQ(corner->Row(5)[6], kRed);
    EXPECT_EQ(corner->Row(5)[3], kRed);
    EXPECT_EQ(corner->Row(0)[0], kUntouched);
    EXPECT_TRUE(PaddingClear(*corner));
}
