// Bitmap sizes, row spans and failed resizes.
#include <gtest/gtest.h>

#include "platform/raster/RasterBitmap.h"

// Each test builds its own bitmaps and reads them back through the size, row and pixel accessors,
// so no test depends on another or on the order they run in. Between them they pin down how a size
// is turned into a row span, what a resize does to the old pixels, and how a size that cannot be
// used ends as a bitmap without memory.
TEST(RasterBitmap, RowsAreAlignedAndStartTransparent)
{
    // The span is the width rounded up to a multiple of the alignment: 5 at alignment 4 gives 8,
    // while 8 is already a multiple and stays. Alignments 0 and 1 both add no padding.
    const struct {
        int width, alignment, span;
    } cases[] = {{5, 4, 8}, {8, 4, 8}, {1, 4, 4}, {5, 1, 5}, {5, 0, 5}, {7, 16, 16}};
    for (const auto& c : cases) {
        RasterMemBitmap bm(c.width, 3, c.alignment);
        EXPECT_EQ(bm.GetWidth(), c.width);
        EXPECT_EQ(bm.GetHeight(), 3);
        EXPECT_EQ(bm.GetRowSpan(), c.span) << c.width << " " << c.alignment;
        for (int i = 0; i < c.span * 3; ++i) {
            ASSERT_EQ(bm.GetBits()[i], 0u);
        }
    }
    RasterSysBitmap back(836, 740);
    EXPECT_EQ(back.GetRowSpan() % RasterSysBitmap::kRowAlignment, 0);
    EXPECT_GE(back.GetRowSpan(), 836);
}

TEST(RasterBitmap, RefusedSizesLeaveTheBitmapAsItWas)
{
    RasterMemBitmap bm(4, 4);
    bm.GetBits()[5] = 77;
    for (auto [w, h] :
         {std::pair{-1, 4}, {4, -1}, {RasterBitmap::kMaxSide + 1, 1}, {1, RasterBitmap::kMaxSide + 1}}) {
        EXPECT_FALSE(bm.Resize(w, h));
        EXPECT_EQ(bm.GetWidth(), 4);
        EXPECT_EQ(bm.GetHeight(), 4);
        EXPECT_EQ(bm.GetBits()[5], 77u);
    }
    // A resize to another size must clear the memory even when the new area is smaller: index 5
    // still lies inside 6 x 2, so a stale 77 would show there.
    EXPECT_TRUE(bm.Resize(4, 4));
    EXPECT_EQ(bm.GetBits()[5], 77u) << "same size keeps the pixels";
    EXPECT_TRUE(bm.Resize(6, 2));
    EXPECT_EQ(bm.GetBits()[5], 0u);
}

TEST(RasterBitmap, EmptyBitmapsHaveNoPixels)
{
    RasterMemBitmap none;
    EXPECT_EQ(none.GetBits(), nullptr);
    EXPECT_EQ(none.GetWidth(), 0);
    // One zero side empties the whole bitmap, so the width reads 0 and not 10.
    RasterMemBitmap flat(10, 0);
    EXPECT_EQ(flat.GetBits(), nullptr);
    EXPECT_EQ(flat.GetWidth(), 0);
    RasterMemBitmap refused(-3, 5);
    EXPECT_EQ(refused.GetBits(), nullptr);
    RasterMemBitmap bm(3, 3);
    // A zero side is a valid request and answers true, unlike a negative one; the height becomes
    // 0, not 7.
    EXPECT_TRUE(bm.Resize(0, 7));
    EXPECT_EQ(bm.GetBits(), nullptr);
    EXPECT_EQ(bm.GetHeight(), 0);
}

TEST(RasterBitmap, OpaqueOnlyWhenEveryPixelHasFullAlpha)
{
    // Three pixels at alignment 4 leave one padding pixel in each row. It stays 0, so a check that
    // ran over the whole span would find it transparent.
    RasterMemBitmap bitmap(3, 2, 4);
    EXPECT_FALSE(bitmap.IsOpaque()) << "new bitmaps are transparent";
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            bitmap.Row(y)[x] = RasterColor(255, x, y, 7);
    EXPECT_TRUE(bitmap.IsOpaque()) << "the row padding is not looked at";
    bitmap.Row(1)[2] = RasterColor(254, 1, 1, 1);
    EXPECT_FALSE(bitmap.IsOpaque());
    EXPECT_FALSE(RasterMemBitmap().IsOpaque());
}

// Window-sized bitmaps get memory of their own: they start transparent as small ones do, keep their
// pixels when resized to their size, and one the caller fills keeps what it was given.
TEST(RasterBitmap, LargeBitmapsStartTransparentAndKeepWhatIsWritten)
{
    RasterMemBitmap large(1672, 1480);
    ASSERT_NE(large.GetBits(), nullptr);
    for (int y = 0; y < large.GetHeight(); y += 37)
        for (int x = 0; x < large.GetWidth(); x += 13)
            ASSERT_EQ(large.Row(y)[x], 0u) << x << "," << y;
    large.Row(1479)[1671] = RasterColor(255, 1, 2, 3);
    EXPECT_TRUE(large.Resize(1672, 1480));
    EXPECT_EQ(large.Row(1479)[1671], RasterColor(255, 1, 2, 3));
    EXPECT_TRUE(large.Resize(836, 740));
    EXPECT_EQ(large.Row(739)[835], 0u);
    const auto unfilled = RasterMemBitmap::Unfilled(2000, 1000);
    ASSERT_NE(unfilled->GetBits(), nullptr);
    EXPECT_EQ(unfilled->GetRowSpan(), 2000);
    // Every pixel is written before any is read, since the test expects nothing of an unfilled
    // bitmap's first contents.
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 2000; ++x)
            unfilled->Row(y)[x] = RasterColor(255, x, y, 9);
    EXPECT_TRUE(unfilled->IsOpaque());
    EXPECT_EQ(RasterMemBitmap::Unfilled(-1, 5)->GetBits(), nullptr);
}
