// Scaled copies made a frame at a time give the pixels of the whole strip scaled at once, at every GUI
// scale of the editor, from files in bands and from files decoded whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/framework/FrameForValue.h"
#include "gui/framework/SharedImageCache.h"
#include "platform/raster/RasterBlit.h"
#include "platform/raster/RasterPng.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kFrames = 7;
constexpr int kFrameWidth = 24;  // pixels: 12 design units
constexpr int kFrameHeight = 40; // pixels: 20 design units, whole at every editor scale

// Frames of translucent gradients with fully transparent pixels that keep a colour, so that every
// tap's weight, and the premultiplied filtering, shows in the result.
std::unique_ptr<RasterMemBitmap> Strip()
{
    auto strip = std::make_unique<RasterMemBitmap>(kFrameWidth, kFrameHeight * kFrames);
    for (int y = 0; y < strip->GetHeight(); ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const int alpha = (x * 3 + y) % 11 == 0 ? 0 : (x * 21 + y * 5) % 256;
            strip->Row(y)[x] = RasterColor(alpha, (x * 10 + y) % 256, (y * 7) % 256, (x * y * 3) % 256);
        }
    }
    return strip;
}

TEST(ScaledImage, FramesMadeOneByOneMatchTheWholeStripScaledAtOnce)
{
    ostrel::test::TempDir dir("scaledimage");
    const auto strip = Strip();
    SharedImageCache cache;
    for (const int bandRows : {kFrameHeight, 0}) {
        const std::string path = dir.File("strip" + std::to_string(bandRows) + ".png");
        ASSERT_TRUE(RasterWritePNG(strip.get(), path.c_str(), bandRows));
        SharedImage* file = cache.Open(path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->Banded(), bandRows > 0);
        // The editor's GUI scales, as a control sizes its copy: int(int(pixels / 2) x scale).
        for (const double scale : {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0}) {
            const int w = int(int(kFrameWidth / 2) * scale);
            const int h = int(int(kFrameHeight * kFrames / 2) * scale);
            auto whole = std::make_unique<RasterMemBitmap>(w, h);
            RasterScaledBlit(whole.get(), strip.get(), 0, 0, w, h, 0.0f, 0.0f, float(strip->GetWidth()),
                             float(strip->GetHeight()), 1.0f, kRasterBlendCopy | kRasterBlendFilterBilinear);
            std::shared_ptr<ScaledImage> copy = file->Scaled(w, h, kFrames);
            ASSERT_EQ(copy->Bands(), kFrames);
            // Last frame first: nothing depends on the frames above having been made.
            for (int frame = kFrames - 1; frame >= 0; --frame) {
                const BandedImage::Band band = copy->Pixels(frame);
                ASSERT_NE(band.pixels, nullptr) << scale;
                EXPECT_EQ(band.top, FrameStart(frame, h, kFrames));
                ASSERT_EQ(band.pixels->GetHeight(), FrameStart(frame + 1, h, kFrames) - band.top);
                for (int y = 0; y < band.pixels->GetHeight(); ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(band.pixels->Row(y)[x], whole->Row(band.top + y)[x])
                            << "bands of " << bandRows << ", scale " << scale << ", frame " << frame + 1
                            << " at " << x << "," << band.top + y;
            }
        }
    }
}

} // namespace
