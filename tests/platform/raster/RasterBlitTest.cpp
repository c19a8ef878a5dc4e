// Blits: clipping against both bitmaps, and the exact result of every mode at full and greyed weight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/raster/RasterBlit.h"
#include "tests/platform/raster/RasterTestImages.h"

using namespace raster_test;

namespace {

// Blits are checked against expectations worked out here, pixel by pixel, and not against stored
// images. The clipping tests feed rows of offsets and sizes to one helper, which maps each
// destination pixel back to its source pixel. The blending tests send pixels through the real blit
// and compare them with a slow double-precision formula, which is itself anchored by a few results
// worked by hand. Bitmaps are made anew for each blit compared, because a blit overwrites its
// destination.
struct BlitCase {
    const char* name;
    int dstX, dstY, srcX, srcY, w, h;
};

// Every destination pixel is either the source pixel the blit maps onto it or untouched.
void ExpectClippedCopy(const BlitCase& c)
{
    // The two bitmaps differ in both width and height, so a clip against the wrong one gives a
    // visible error.
    auto src = CodedImage(5, 4);
    auto dst = Filled(7, 6, kUntouched);
    RasterBlit(dst.get(), src.get(), c.dstX, c.dstY, c.srcX, c.srcY, c.w, c.h, 1.0f, kRasterBlendCopy);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 7; ++x) {
            // In 64 bits: the extreme rows' offsets and sizes overflow an int here.
            const std::int64_t sx = std::int64_t{c.srcX} + x - c.dstX;
            // The source position follows from the destination pixel: for the row "partial
            // source", which puts source (1, 2) at destination (2, 1), pixel (3, 2) must show
            // source pixel (2, 3).
            const std::int64_t sy = std::int64_t{c.srcY} + y - c.dstY;
            const bool inArea = x >= c.dstX && x < std::int64_t{c.dstX} + c.w && y >= c.dstY &&
                                y < std::int64_t{c.dstY} + c.h;
            const bool inSource = sx >= 0 && sx < 5 && sy >= 0 && sy < 4;
            // A pixel inside the asked area but with no source pixel behind it keeps its old
            // value. The casts to int are reached only when inSource has bounded sx and sy, so
            // they lose nothing.
            const RasterPixel want =
                inArea && inSource ? Coded(static_cast<int>(sx), static_cast<int>(sy)) : kUntouched;
            ASSERT_EQ(dst->Row(y)[x], want) << c.name << " at " << x << "," << y;
        }
    }
    // The loop above visits visible pixels only; a row written too far would land in the padding.
    EXPECT_TRUE(PaddingClear(*dst)) << c.name;
}

} // namespace

TEST(RasterBlit, ClipsToBothBitmapsAtEveryEdge)
{
    // Each edge is crossed alone first, so a failure names the clip that broke, then several
    // together. The wholly outside rows start exactly one pixel past the edge, at x 7 of a
    // destination 7 wide and x 5 of a source 5 wide.
    const BlitCase cases[] = {
        {"inside", 1, 1, 0, 0, 5, 4},
        {"partial source", 2, 1, 1, 2, 3, 2},
        {"past dest left", -2, 1, 0, 0, 5, 4},
        {"past dest top", 1, -3, 0, 0, 5, 4},
        {"past dest right", 4, 1, 0, 0, 5, 4},
        {"past dest bottom", 1, 4, 0, 0, 5, 4},
        {"past every dest edge", -1, -1, 0, 0, 9, 8},
        {"source left of image", 1, 1, -2, 0, 5, 4},
        {"source above image", 1, 1, 0, -3, 5, 4},
        {"source past image right", 1, 1, 3, 0, 5, 4},
        {"source past image bottom", 1, 1, 0, 2, 5, 4},
        {"larger than both", -3, -3, -2, -2, 40, 40},
        {"both clipped left and top", -1, -2, -2, -1, 6, 6},
        {"dest wholly outside right", 7, 0, 0, 0, 5, 4},
        {"dest wholly outside left", -5, 0, 0, 0, 5, 4},
        {"source wholly outside", 0, 0, 5, 0, 5, 4},
        {"source wholly above", 0, 0, 0, -4, 5, 4},
        {"zero width", 1, 1, 0, 0, 0, 4},
        {"negative height", 1, 1, 0, 0, 5, -2},
        {"extreme offsets", std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::min(), 0, 5, 4},
        {"extreme size", 0, 0, 0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases) {
        ExpectClippedCopy(c);
    }
}

TEST(RasterBlit, NullAndEmptyBitmapsDrawNothing)
{
    auto dst = Filled(4, 4, kUntouched);
    RasterMemBitmap empty;
    // Each side is null once and empty once. The last two calls use dst as the source, so it must
    // come through all four unchanged.
    RasterBlit(dst.get(), nullptr, 0, 0, 0, 0, 4, 4, 1.0f, 0);
    RasterBlit(dst.get(), &empty, 0, 0, 0, 0, 4, 4, 1.0f, 0);
    RasterBlit(nullptr, dst.get(), 0, 0, 0, 0, 4, 4, 1.0f, 0);
    RasterBlit(&empty, dst.get(), 0, 0, 0, 0, 4, 4, 1.0f, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dst->Row(i)[i], kUntouched);
    }
}

TEST(RasterBlit, OverlappingBlitWithinOneBitmapReadsTheOldPixels)
{
    auto bm = CodedImage(6, 5);
    // The area asked for, 6 x 5 at (1, 1), is cut to 5 x 4. Copying forwards in place would read
    // pixels already replaced and smear the first one down the diagonal: (2, 2) would get the
    // pixel of (0, 0) where (1, 1) is wanted.
    RasterBlit(bm.get(), bm.get(), 1, 1, 0, 0, 6, 5, 1.0f, kRasterBlendCopy);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const RasterPixel want = x >= 1 && y >= 1 ? Coded(x - 1, y - 1) : Coded(x, y);
            ASSERT_EQ(bm->Row(y)[x], want) << x << "," << y;
        }
    }
}

namespace {

// The documented arithmetic, in double precision.
RasterPixel Reference(RasterPixel d, RasterPixel s, double weight, int mode)
{
    const int op = mode & kRasterBlendOperationMask;
    const bool useAlpha = (mode & kRasterBlendUseSourceAlpha) != 0;
    // The share of the source in the result, from 0 to 1: alpha 128 at weight 0.5 gives 0.5 * 128
    // / 255, about 0.251.
    const double c = weight * (useAlpha ? RasterAlpha(s) / 255.0 : 1.0);
    const int dc[4] = {RasterAlpha(d), RasterRed(d), RasterGreen(d), RasterBlue(d)};
    const int sc[4] = {RasterAlpha(s), RasterRed(s), RasterGreen(s), RasterBlue(s)};
    int out[4];
    // Without source alpha a copy moves all four channels, alpha included, towards the source: 100
    // towards 200 at 0.25 gives 125.
    if (op == kRasterBlendCopy && !useAlpha) {
        for (int i = 0; i < 4; ++i) {
            out[i] = Round(dc[i] + (sc[i] - dc[i]) * c);
        }
    } else if (op == kRasterBlendCopy) {
        // The colours are weighted by their alphas and divided by the resulting alpha, so what is
        // stored is straight, not premultiplied. The division needs a above 0; the tests that call
        // this pass opaque destinations, for which a stays 255.
        const double a = 255.0 * c + dc[0] * (1.0 - c);
        out[0] = Round(a);
        for (int i = 1; i < 4; ++i) {
            out[i] = Round((sc[i] * 255.0 * c + dc[i] * dc[0] * (1.0 - c)) / a);
        }
    } else {
        // Add and dodge bring the alpha towards 255 by the share c whatever the operation does to
        // the colours, so an opaque destination stays opaque.
        out[0] = Round(dc[0] + (255 - dc[0]) * c);
        for (int i = 1; i < 4; ++i) {
            if (op == kRasterBlendAdd) {
                out[i] = std::min(255, Round(dc[i] + sc[i] * c));
            } else {
                // The order of the cases matters: a black destination stays black even under a
                // source of 255, and that source must be taken out before the division, where 255
                // - 255 would be the divisor.
                const double dodge = dc[i] == 0     ? 0.0
                                     : sc[i] == 255 ? 255.0
                                                    : std::min(255.0, dc[i] * 255.0 / (255 - sc[i]));
                out[i] = Round(dc[i] + (dodge - dc[i]) * c);
            }
        }
    }
    return RasterColor(out[0], out[1], out[2], out[3]);
}

// Sends a single pixel through the public blit and returns what the destination then holds, so a
// result depends on the two pixels, the weight and the mode alone.
RasterPixel BlitOne(RasterPixel d, RasterPixel s, float weight, int mode)
{
    RasterMemBitmap dst(1, 1), src(1, 1);
    dst.GetBits()[0] = d;
    src.GetBits()[0] = s;
    RasterBlit(&dst, &src, 0, 0, 0, 0, 1, 1, weight, mode);
    return dst.GetBits()[0];
}

} // namespace

TEST(RasterBlit, HandWorkedPixels)
{
    const RasterPixel grey = RasterColor(255, 100, 100, 100);
    const RasterPixel source = RasterColor(255, 200, 0, 60);
    // At weight 0.25 the copy gives 100 + 100 / 4 = 125, 100 - 100 / 4 = 75 and 100 - 40 / 4 = 90.
    // The dodge's red goes a quarter of the way to 255, 138.75, which rounds to 139. These fixed
    // numbers do not pass through Reference, so they would catch a mistake shared by it and the
    // blit.
    const struct {
        int mode;
        float weight;
        RasterPixel want;
    } cases[] = {
        {kRasterBlendCopy, 1.0f, source},
        {kRasterBlendCopy, 0.25f, RasterColor(255, 125, 75, 90)},
        {kRasterBlendAdd, 1.0f, RasterColor(255, 255, 100, 160)},
        {kRasterBlendAdd, 0.25f, RasterColor(255, 150, 100, 115)},
        // Dodge of 100 by 200 saturates; by 60 it is 100 * 255 / 195 = 130.77.
        {kRasterBlendColorDodge, 1.0f, RasterColor(255, 255, 100, 131)},
        {kRasterBlendColorDodge, 0.25f, RasterColor(255, 139, 100, 108)},
        // Half-transparent source by its alpha: c = 0.5 * 128 / 255.
        {kRasterBlendCopy | kRasterBlendUseSourceAlpha, 0.5f, RasterColor(255, 125, 75, 90)},
    };
    for (const auto& c : cases) {
        // The alpha is the low byte of a pixel, so the mask clears it and 128 takes its place. The
        // resulting share of 0.251 rounds to the same pixel as the plain copy at 0.25.
        const RasterPixel s = c.mode & kRasterBlendUseSourceAlpha ? (source & ~0xffu) | 128 : source;
        EXPECT_EQ(BlitOne(grey, s, c.weight, c.mode), c.want) << std::hex << c.mode << " " << c.weight;
    }
}

TEST(RasterBlit, EveryModeAtFullAndGreyedWeightIsExact)
{
    const RasterPixel dests[] = {RasterColor(255, 100, 100, 100), RasterColor(255, 0, 255, 30),
                                 RasterColor(255, 7, 131, 250)};
    // The alphas take in 0, 255 and values between. Channels of 0 and 255 reach the special cases
    // of the dodge, among them a source of 255 over the destination whose red is 0.
    const RasterPixel sources[] = {RasterColor(255, 200, 0, 60), RasterColor(128, 200, 0, 60),
                                   RasterColor(0, 9, 9, 9),      RasterColor(255, 255, 255, 255),
                                   RasterColor(77, 3, 254, 128), RasterColor(200, 0, 0, 0)};
    const int modes[] = {0, 1, 2, 0x10000, 0x10001, 0x10002};
    // Two weights, six modes, three destinations and six sources make 216 single-pixel blits, each
    // compared for equality with no tolerance.
    for (float weight : {1.0f, 0.25f}) {
        for (int mode : modes) {
            for (RasterPixel d : dests) {
                for (RasterPixel s : sources) {
                    EXPECT_EQ(BlitOne(d, s, weight, mode), Reference(d, s, weight, mode))
                        << std::hex << "mode " << mode << " weight " << weight << " d " << d << " s " << s;
                }
            }
        }
    }
}

TEST(RasterBlit, RowsOverAnOpaqueDestinationFollowThePixelRule)
{
    // Runs of transparent, opaque and translucent source pixels of every length up to 9: the row
    // code's blocks of pixels come all transparent, all opaque or mixed, at every alignment.
    const int alphas[] = {0, 255, 128, 1, 254};
    std::vector<RasterPixel> row;
    // Nine lengths for each of five alphas add up to 225 pixels. The colours come from the running
    // index k, so neighbours differ and a result shifted by one pixel does not pass.
    for (int length = 1; length <= 9; ++length)
        for (const int alpha : alphas)
            for (int i = 0; i < length; ++i) {
                const int k = int(row.size());
                row.push_back(RasterColor(alpha, (k * 37) % 256, (k * 91) % 256, (k * 53) % 256));
            }
    const int n = int(row.size());
    RasterMemBitmap src(n, 1);
    std::copy(row.begin(), row.end(), src.GetBits());
    for (const float weight : {1.0f, 0.25f}) {
        // Starting the source 0 to 3 pixels later moves every run against the blocks counted from
        // the row's start. The width shrinks by the same offset, which keeps the blit inside the
        // source.
        for (int offset = 0; offset < 4; ++offset) {
            RasterMemBitmap dst(n, 1);
            for (int x = 0; x < n; ++x)
                dst.GetBits()[x] = RasterColor(255, (x * 11) % 256, (x * 29 + 7) % 256, (x * 3) % 256);
            RasterBlit(&dst, &src, 0, 0, offset, 0, n - offset, 1, weight, kRasterBlendUseSourceAlpha);
            for (int x = 0; x < n - offset; ++x) {
                // Worked out again from x because the blit has replaced the destination's first
                // value; it must stay the same formula as the fill above.
                const RasterPixel d = RasterColor(255, (x * 11) % 256, (x * 29 + 7) % 256, (x * 3) % 256);
                ASSERT_EQ(dst.GetBits()[x],
                          Reference(d, row[std::size_t(x + offset)], weight, kRasterBlendUseSourceAlpha))
                    << "weight " << weight << ", offset " << offset << ", pixel " << x;
            }
        }
    }
}

TEST(RasterBlit, SourceOverATranslucentDestinationKeepsStraightAlpha)
{
    // Over a destination of alpha 0 the old colour has no share, so the division by the resulting
    // alpha gives back the source's colours and its alpha of 128.
    const RasterPixel s = RasterColor(128, 200, 100, 50);
    EXPECT_EQ(BlitOne(0, s, 1.0f, kRasterBlendUseSourceAlpha), s) << "onto nothing, the source itself";
    // 128 over 128: alpha 128 + 128 * 127 / 255 = 191.75; red 255 * 128 / 191.75; blue 128 * 127 / 191.75.
    EXPECT_EQ(
        BlitOne(RasterColor(128, 0, 0, 255), RasterColor(128, 255, 0, 0), 1.0f, kRasterBlendUseSourceAlpha),
        RasterColor(192, 170, 0, 85));
}

TEST(RasterBlit, WeightsThatDrawNothing)
{
    // NaN fails every ordered comparison, so a guard written as weight <= 0 would let it through
    // into the arithmetic.
    for (float weight : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        for (int mode : {0, 1, 2, 0x10000}) {
            EXPECT_EQ(BlitOne(kUntouched, RasterColor(255, 200, 200, 200), weight, mode), kUntouched);
        }
    }
    // Unclamped, a weight of 7 would carry each channel far beyond the source's value.
    EXPECT_EQ(BlitOne(kUntouched, RasterColor(255, 200, 200, 200), 7.0f, 0), RasterColor(255, 200, 200, 200))
        << "weights above 1 count as 1";
}
