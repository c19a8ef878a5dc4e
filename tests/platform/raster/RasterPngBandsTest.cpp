// PNG files in bands: libpng reads them whole as any PNG, any run of rows decodes from its band alone
// with the same pixels, and files that are not banded, or changed since, are not decoded by bands.
#include <gtest/gtest.h>

#include <png.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/raster/RasterPng.h"
#include "platform/raster/RasterPngBands.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/TempDir.h"

using ostrel::test::TempDir;

namespace {

constexpr int kWidth = 13;
constexpr int kHeight = 24;

// Pixels of every kind a film strip holds: opaque, translucent, and fully transparent with a colour
// left in them; rows differ so that every filter has something to predict.
std::unique_ptr<RasterMemBitmap> Strip()
{
    auto bitmap = std::make_unique<RasterMemBitmap>(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int alpha = (x + y) % 5 == 0             ? 0
                              : (x * 37 + y * 11) % 3 == 0 ? 255
                                                           : (x * 19 + y * 7) % 256;
            bitmap->Row(y)[x] = RasterColor(alpha, (x * 23 + y * 5) % 256, (y * 31) % 256, (x * y) % 256);
        }
    }
    return bitmap;
}

// libpng's own reading of the file, whole: the independent reference.
std::unique_ptr<RasterBitmap> LoadWhole(const std::string& path)
{
    return std::unique_ptr<RasterBitmap>(RasterLoadPNG(path.c_str()));
}

void ExpectRows(const RasterBitmap& rows, const RasterBitmap& whole, int first, const std::string& what)
{
    ASSERT_EQ(rows.GetWidth(), whole.GetWidth()) << what;
    for (int y = 0; y < rows.GetHeight(); ++y)
        for (int x = 0; x < rows.GetWidth(); ++x)
            ASSERT_EQ(rows.Row(y)[x], whole.Row(first + y)[x]) << what << " at " << x << "," << first + y;
}

} // namespace

TEST(RasterPngBands, AnyRowsDecodeFromTheirBandAsTheWholeFileReads)
{
    TempDir dir("pngbands");
    const auto strip = Strip();
    // Bands that divide the height, that leave a shorter last band, of one row, of the whole image.
    for (const int bandRows : {6, 7, 1, kHeight, 100}) {
        const std::string path = dir.File("strip" + std::to_string(bandRows) + ".png");
        ASSERT_TRUE(RasterWritePNG(strip.get(), path.c_str(), bandRows));
        const auto whole = LoadWhole(path);
        ASSERT_NE(whole, nullptr) << bandRows;
        ExpectRows(*whole, *strip, 0, "libpng, bands of " + std::to_string(bandRows));
        const auto bands = RasterPngBands::Open(path.c_str());
        ASSERT_NE(bands, nullptr) << bandRows;
        EXPECT_EQ(bands->Width(), kWidth);
        EXPECT_EQ(bands->Height(), kHeight);
        EXPECT_EQ(bands->Bands(), (kHeight + std::min(bandRows, kHeight) - 1) / std::min(bandRows, kHeight));
        const std::pair<int, int> ranges[] = {{0, kHeight}, {0, 1},   {6, 12}, {7, 14},
                                              {5, 9},       {23, 24}, {13, 22}};
        for (const auto& [first, last] : ranges) {
            const std::string what = "bands of " + std::to_string(bandRows) + ", rows " +
                                     std::to_string(first) + " to " + std::to_string(last);
            const auto rows = bands->DecodeRows(first, last);
            ASSERT_NE(rows, nullptr) << what;
            ASSERT_EQ(rows->GetHeight(), last - first) << what;
            ExpectRows(*rows, *strip, first, what);
        }
        for (const auto& [first, last] : {std::pair{-1, 3}, {3, 3}, {5, 2}, {20, kHeight + 1}})
            EXPECT_EQ(bands->DecodeRows(first, last), nullptr) << first << " to " << last;
    }
}

TEST(RasterPngBands, OnlyFilesWithTheirBandListBeforeTheDataAreBanded)
{
    TempDir dir("pngbands");
    const auto strip = Strip();
    ASSERT_TRUE(RasterWritePNG(strip.get(), dir.File("plain.png").c_str()));
    ASSERT_TRUE(RasterWritePNG(strip.get(), dir.File("banded.png").c_str(), 6));
    std::string banded = ostrel::test::ReadWholeFile(dir.File("banded.png"));
    const std::size_t list = banded.find(RasterPngBands::kChunkType);
    ASSERT_NE(list, std::string::npos);
    // The list's CRC no longer matching: the list cannot be trusted.
    std::string badList = banded;
    badList[list + 8] ^= 1;
    std::ofstream(dir.File("badlist.png"), std::ios::binary) << badList;
    // Cut inside the image data.
    std::ofstream(dir.File("cut.png"), std::ios::binary) << banded.substr(0, banded.find("IDAT") + 40);
    std::ofstream(dir.File("text.png"), std::ios::binary) << "not a picture";
    for (const char* name : {"plain.png", "badlist.png", "cut.png", "text.png", "missing.png"})
        EXPECT_EQ(RasterPngBands::Open(dir.File(name).c_str()), nullptr) << name;
    EXPECT_EQ(RasterPngBands::Open(nullptr), nullptr);
    EXPECT_NE(LoadWhole(dir.File("plain.png")), nullptr) << "a plain file decodes whole";
}

TEST(RasterPngBands, AFileChangedSinceItsLayoutWasReadDecodesNothing)
{
    TempDir dir("pngbands");
    const auto strip = Strip();
    const std::string path = dir.File("strip.png");
    ASSERT_TRUE(RasterWritePNG(strip.get(), path.c_str(), 6));
    const auto bands = RasterPngBands::Open(path.c_str());
    ASSERT_NE(bands, nullptr);
    RasterMemBitmap other(kWidth, kHeight);
    ASSERT_TRUE(RasterWritePNG(&other, path.c_str(), 12));
    EXPECT_EQ(bands->DecodeRows(0, 6), nullptr);
}
