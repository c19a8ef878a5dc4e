// PNG files of every colour type decode to exact A, R, G, B; damaged files give nothing; writing
// round-trips.
#include <gtest/gtest.h>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/raster/RasterPng.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/TempDir.h"

using ostrel::test::TempDir;

namespace {

// A PNG fixture: samples in file order (one entry per channel of each pixel, at the file's depth).
struct PngFixture {
    const char* name;
    int colorType;
    // Depths below 8 are still listed one sample per entry; WriteFixture leaves the packing to
    // libpng.
    int bitDepth;
    int width;
    int height;
    // Row by row: sample i of row y is at y * width * channels + i, so the list needs width *
    // height * channels entries.
    std::vector<unsigned> samples;
    std::vector<png_color> palette;
    // May be shorter than the palette: PNG treats the entries past its end as opaque.
    std::vector<png_byte> paletteAlpha; // tRNS of a palette image
    bool keyed = false;                 // tRNS colour key of a grey or RGB image
    // Read only when keyed is set; only the fields matching the colour type matter, gray or red,
    // green and blue.
    png_color_16 key{};
    // The decoded pixels row by row, width * height of them; left empty by fixtures whose pixels
    // are not compared.
    std::vector<RasterPixel> want;
};

// Samples per pixel in the file. Grey and palette images both take the default: a palette pixel is
// a single index, whatever its colour.
int Channels(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// Writes the fixture with libpng's own writer.
bool WriteFixture(const PngFixture& f, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = Channels(f.colorType);
    // Depths of 1, 2 and 4 also take a whole byte here, because png_set_packing below expects one
    // sample per byte.
    const int bytesPerSample = f.bitDepth == 16 ? 2 : 1;
    // The 2-pixel "rgb 16-bit" fixture, for example, gets rows of 2 * 3 * 2 = 12 bytes.
    std::vector<std::vector<png_byte>> rows(f.height,
                                            std::vector<png_byte>(f.width * channels * bytesPerSample));
    for (int y = 0; y < f.height; ++y) {
        for (int i = 0; i < f.width * channels; ++i) {
            const unsigned v = f.samples[y * f.width * channels + i];
            if (bytesPerSample == 2) {
                // PNG stores 16-bit samples high byte first: 0x1234 is written as 0x12, 0x34.
                rows[y][2 * i] = png_byte(v >> 8);
                rows[y][2 * i + 1] = png_byte(v);
            } else {
                rows[y][i] = png_byte(v);
            }
        }
    }
    // The pointers lead into the buffers of rows, so rows must be neither resized nor destroyed
    // before png_write_image returns.
    std::vector<png_bytep> rowPointers;
    for (auto& row : rows) {
        rowPointers.push_back(row.data());
    }
    // A libpng error in the calls below jumps back here with a nonzero result. The vectors are
    // built before this point, so the jump passes over no destructor; anything that owns memory
    // belongs above this line too.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // The header has to be set first: libpng checks the palette against the colour type and bit
    // depth given here.
    png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!f.palette.empty()) {
        png_set_PLTE(png, info, f.palette.data(), int(f.palette.size()));
    }
    if (!f.paletteAlpha.empty()) {
        png_set_tRNS(png, info, f.paletteAlpha.data(), int(f.paletteAlpha.size()), nullptr);
    }
    if (f.keyed) {
        // For grey and RGB images tRNS is a single colour rather than a list of alphas, hence the
        // null list and zero count.
        png_set_tRNS(png, info, nullptr, 0, &f.key);
    }
    // Writes the chunks that precede the image data, so the palette and tRNS must be set by now.
    // Packing is a change to the rows, not to the header, and is asked for afterwards.
    png_write_info(png, info);
    if (f.bitDepth < 8) {
        png_set_packing(png);
    }
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write.
    return std::fclose(file) == 0;
}

constexpr RasterPixel Opaque(int r, int g, int b)
{
    return RasterColor(255, r, g, b);
}

// One fixture for each combination of colour type, depth and transparency to be checked. The
// initialisers are positional, so a new field in PngFixture must be added at the same place in
// each of them.
std::vector<PngFixture> Fixtures()
{
    const std::vector<png_color> palette = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}};
    std::vector<PngFixture> list;
    list.push_back({"palette",
                    PNG_COLOR_TYPE_PALETTE,
                    8,
                    2,
                    2,
                    {0, 1, 2, 1},
                    palette,
                    {},
                    false,
                    {},
                    {Opaque(10, 20, 30), Opaque(200, 100, 50), Opaque(0, 255, 0), Opaque(200, 100, 50)}});
    // The three indices share one byte in the file, 10 00 01 and two spare bits, so a wrong bit
    // order or a missing unpack gives other colours.
    list.push_back({"palette 2-bit",
                    PNG_COLOR_TYPE_PALETTE,
                    2,
                    3,
                    1,
                    {2, 0, 1},
                    palette,
                    {},
                    false,
                    {},
                    {Opaque(0, 255, 0), Opaque(10, 20, 30), Opaque(200, 100, 50)}});
    // Two alphas for three palette entries: index 0 becomes transparent but keeps its colour,
    // index 1 gets 128, and index 2, beyond the list, stays opaque.
    list.push_back({"palette tRNS",
                    PNG_COLOR_TYPE_PALETTE,
                    8,
                    3,
                    1,
                    {0, 1, 2},
                    palette,
                    {0, 128},
                    false,
                    {},
                    {RasterColor(0, 10, 20, 30), RasterColor(128, 200, 100, 50), Opaque(0, 255, 0)}});
    list.push_back({"grey",
                    PNG_COLOR_TYPE_GRAY,
                    8,
                    3,
                    1,
                    {0, 77, 255},
                    {},
                    {},
                    false,
                    {},
                    {Opaque(0, 0, 0), Opaque(77, 77, 77), Opaque(255, 255, 255)}});
    // Low depths are stretched to the full range: at 1 bit, sample 1 becomes 255, not 1.
    list.push_back({"grey 1-bit",
                    PNG_COLOR_TYPE_GRAY,
                    1,
                    3,
                    1,
                    {1, 0, 1},
                    {},
                    {},
                    false,
                    {},
                    {Opaque(255, 255, 255), Opaque(0, 0, 0), Opaque(255, 255, 255)}});
    // At 4 bits the factor is 255 / 15 = 17, so 5 becomes 85 and 15 becomes 255.
    list.push_back({"grey 4-bit",
                    PNG_COLOR_TYPE_GRAY,
                    4,
                    2,
                    1,
                    {5, 15},
                    {},
                    {},
                    false,
                    {},
                    {Opaque(85, 85, 85), Opaque(255, 255, 255)}});
    // The samples are pairs of grey and alpha: 77 with 128, then 200 with 255.
    list.push_back({"grey alpha",
                    PNG_COLOR_TYPE_GRAY_ALPHA,
                    8,
                    2,
                    1,
                    {77, 128, 200, 255},
                    {},
                    {},
                    false,
                    {},
                    {RasterColor(128, 77, 77, 77), Opaque(200, 200, 200)}});
    list.push_back({"rgb",
                    PNG_COLOR_TYPE_RGB,
                    8,
                    2,
                    1,
                    {1, 2, 3, 250, 128, 7},
                    {},
                    {},
                    false,
                    {},
                    {Opaque(1, 2, 3), Opaque(250, 128, 7)}});
    // The file holds alpha last while RasterColor takes it first, so the sample 4 of the first
    // pixel moves to the front.
    list.push_back({"rgba",
                    PNG_COLOR_TYPE_RGB_ALPHA,
                    8,
                    2,
                    1,
                    {1, 2, 3, 4, 250, 128, 7, 200},
                    {},
                    {},
                    false,
                    {},
                    {RasterColor(4, 1, 2, 3), RasterColor(200, 250, 128, 7)}});
    // 16-bit samples v become v / 257 rounded: 0x1234 -> 18.13, 0x807f -> 127.996, 0x8080 -> 128.
    list.push_back({"rgb 16-bit",
                    PNG_COLOR_TYPE_RGB,
                    16,
                    2,
                    1,
                    {0x1234, 0x807f, 0xffff, 0, 0x8080, 0x0101},
                    {},
                    {},
                    false,
                    {},
                    {Opaque(18, 128, 255), Opaque(0, 128, 1)}});
    // Alpha is reduced like the colours: 0x8080 / 257 = 128. The colours come back as stored, not
    // multiplied by alpha.
    list.push_back({"rgba 16-bit",
                    PNG_COLOR_TYPE_RGB_ALPHA,
                    16,
                    1,
                    1,
                    {0xffff, 0x8080, 0x0000, 0x8080},
                    {},
                    {},
                    false,
                    {},
                    {RasterColor(128, 255, 128, 0)}});
    // 0x4d4d is exactly 77 * 257, and 0xfffe / 257 = 254.996 rounds up to 255.
    list.push_back({"grey 16-bit",
                    PNG_COLOR_TYPE_GRAY,
                    16,
                    2,
                    1,
                    {0x4d4d, 0xfffe},
                    {},
                    {},
                    false,
                    {},
                    {Opaque(77, 77, 77), Opaque(255, 255, 255)}});
    list.push_back({"grey alpha 16-bit",
                    PNG_COLOR_TYPE_GRAY_ALPHA,
                    16,
                    1,
                    1,
                    {0x4d4d, 0x8080},
                    {},
                    {},
                    false,
                    {},
                    {RasterColor(128, 77, 77, 77)}});
    // The pixel equal to the key turns transparent but keeps its grey of 77; its neighbour, one
    // step away, must stay opaque.
    PngFixture greyKey{"grey tRNS", PNG_COLOR_TYPE_GRAY, 8, 2, 1, {77, 78}, {}, {}, true, {}, {}};
    greyKey.key.gray = 77;
    greyKey.want = {RasterColor(0, 77, 77, 77), Opaque(78, 78, 78)};
    list.push_back(greyKey);
    // The second pixel differs from the key in blue alone, 4 against 3, so a match on two channels
    // is not enough.
    PngFixture rgbKey{"rgb tRNS", PNG_COLOR_TYPE_RGB, 8, 2, 1, {1, 2, 3, 1, 2, 4}, {}, {}, true, {}, {}};
    rgbKey.key.red = 1;
    rgbKey.key.green = 2;
    rgbKey.key.blue = 3;
    rgbKey.want = {RasterColor(0, 1, 2, 3), Opaque(1, 2, 4)};
    list.push_back(rgbKey);
    return list;
}

// Takes ownership of the bitmap RasterLoadPNG returns; a refused file arrives as a null pointer.
std::unique_ptr<RasterBitmap> Load(const std::string& path)
{
    return std::unique_ptr<RasterBitmap>(RasterLoadPNG(path.c_str()));
}

} // namespace

TEST(RasterPng, EveryColourTypeGivesExactPixels)
{
    TempDir dir("rasterpng");
    for (const PngFixture& f : Fixtures()) {
        const std::string path = dir.File(std::string(f.name) + ".png");
        ASSERT_TRUE(WriteFixture(f, path)) << f.name;
        auto bm = Load(path);
        ASSERT_NE(bm, nullptr) << f.name;
        // The size is asserted before the pixels are compared, since a smaller bitmap would make
        // the loops below read outside it.
        ASSERT_EQ(bm->GetWidth(), f.width) << f.name;
        ASSERT_EQ(bm->GetHeight(), f.height) << f.name;
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                EXPECT_EQ(bm->Row(y)[x], f.want[y * f.width + x])
                    << f.name << " at " << x << "," << y << std::hex << " got " << bm->Row(y)[x];
            }
        }
    }
}

namespace {

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps bytes such as 0x0a unchanged on each platform. The temporary stream is
    // destroyed at the end of the statement, so the file is complete and closed before a test
    // reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A valid RGBA file big enough for its image data to span several rows of compressed data.
std::string ValidFile(const TempDir& dir)
{
    // The expected pixels stay empty: callers use this file for its size and for being accepted or
    // refused.
    PngFixture f{"valid", PNG_COLOR_TYPE_RGB_ALPHA, 8, 40, 30, {}, {}, {}, false, {}, {}};
    for (int i = 0; i < 40 * 30 * 4; ++i) {
        // 7919 leaves 138 when divided by 251, so the samples run 0, 138, 25, 163 and so on;
        // neighbours differ and the compressed data does not shrink to a few bytes.
        f.samples.push_back(unsigned(i * 7919 % 251));
    }
    const std::string path = dir.File("valid.png");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(WriteFixture(f, path));
    return ostrel::test::ReadWholeFile(path);
}

} // namespace

TEST(RasterPng, TruncatedFilesGiveNothing)
{
    TempDir dir("rasterpng");
    const std::string whole = ValidFile(dir);
    // Keeps the fixed cuts below inside the file and whole.size() - 20 from wrapping around.
    ASSERT_GT(whole.size(), 100u);
    // The uncut file must load, or the null results below would say nothing about the cuts.
    ASSERT_NE(Load(dir.File("valid.png")), nullptr);
    // The cuts fall in the signature (0, 4), right after it (8), inside the header chunk (20),
    // right after that chunk (33) and in the image data. The last cut removes the 12 bytes of
    // IEND, the CRC of the image data and the 4-byte checksum that ends the compressed stream, so
    // even a file with nearly everything present is refused.
    for (std::size_t length : {std::size_t(0), std::size_t(4), std::size_t(8), std::size_t(20),
                               std::size_t(33), std::size_t(60), whole.size() / 2, whole.size() - 20}) {
        const std::string path = dir.File("cut.png");
        WriteBytes(path, whole.substr(0, length));
        EXPECT_EQ(Load(path), nullptr) << "cut at " << length << " of " << whole.size();
    }
}

TEST(RasterPng, DamagedFilesGiveNothing)
{
    TempDir dir("rasterpng");
    const std::string whole = ValidFile(dir);
    const std::string path = dir.File("damaged.png");
    // Finds the chunk's type; its data starts 4 bytes later, so idat + 10 is the seventh data
    // byte.
    const std::size_t idat = whole.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // A byte of the compressed data, a byte of the header's width (CRC no longer matches), the
    // signature.
    for (std::size_t at : {idat + 10, std::size_t(18), std::size_t(1)}) {
        std::string bytes = whole;
        // XOR with a nonzero value changes the byte whatever it was. At offset 18, the third byte
        // of the width, 40 becomes 0x5a28 = 23080 while the stored CRC still belongs to 40.
        bytes[at] = char(bytes[at] ^ 0x5a);
        WriteBytes(path, bytes);
        EXPECT_EQ(Load(path), nullptr) << "byte " << at;
    }
    WriteBytes(path, "not a picture at all, just some text that is long enough");
    EXPECT_EQ(Load(path), nullptr);
    EXPECT_EQ(Load(dir.File("missing.png")), nullptr);
    EXPECT_EQ(Load(dir.Path()), nullptr) << "a folder";
    EXPECT_EQ(RasterLoadPNG(nullptr), nullptr);
    EXPECT_EQ(RasterLoadPNG(""), nullptr);
}

TEST(RasterPng, TheSizeComesFromTheHeaderAlone)
{
    TempDir dir("rasterpng");
    const std::string whole = ValidFile(dir);
    int width = -1, height = -1;
    ASSERT_TRUE(RasterReadPNGSize(dir.File("valid.png").c_str(), &width, &height));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    // Intact signature and header: the size, whatever follows (the decoder refuses these files).
    const std::size_t idat = whole.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::string damagedData = whole;
    damagedData[idat + 10] = char(damagedData[idat + 10] ^ 0x5a);
    const std::string path = dir.File("file.png");
    // 33 bytes are the least that hold the whole header: 8 of signature, 4 of length, 4 of type,
    // 13 of data and 4 of CRC.
    for (const std::string& bytes : {whole.substr(0, 33), whole.substr(0, idat + 20), damagedData}) {
        WriteBytes(path, bytes);
        // Reset on each pass, so that a size left over from the previous file cannot satisfy the
        // checks.
        width = height = -1;
        EXPECT_TRUE(RasterReadPNGSize(path.c_str(), &width, &height)) << bytes.size();
        EXPECT_EQ(width, 40);
        EXPECT_EQ(height, 30);
        EXPECT_EQ(Load(path), nullptr) << bytes.size();
    }
    // A header cut short, a width byte that no longer matches the CRC, a damaged signature, a
    // chunk other than IHDR first.
    std::string otherChunk = whole;
    // The type follows the 8 signature bytes and the 4 length bytes. The CRC covers the type as
    // well, so it no longer matches either.
    otherChunk.replace(12, 4, "IHDX");
    // 32 bytes lack only the last byte of the header's CRC; 8 bytes are the signature alone.
    std::vector<std::string> refused = {whole.substr(0, 32), whole.substr(0, 8), otherChunk};
    for (std::size_t at : {std::size_t(18), std::size_t(1)}) {
        refused.push_back(whole);
        // Damages the copy just pushed; whole stays intact for the next pass.
        refused.back()[at] = char(refused.back()[at] ^ 0x5a);
    }
    for (const std::string& bytes : refused) {
        WriteBytes(path, bytes);
        width = height = -1;
        EXPECT_FALSE(RasterReadPNGSize(path.c_str(), &width, &height));
        EXPECT_EQ(width, -1) << "outputs unchanged";
    }
    EXPECT_FALSE(RasterReadPNGSize(dir.File("missing.png").c_str(), &width, &height));
    EXPECT_FALSE(RasterReadPNGSize(dir.Path().c_str(), &width, &height)) << "a folder";
    EXPECT_FALSE(RasterReadPNGSize(nullptr, &width, &height));
    EXPECT_FALSE(RasterReadPNGSize("", &width, &height));
}

TEST(RasterPng, OversizedImagesAreRefusedBeforeDecoding)
{
    TempDir dir("rasterpng");
    // One pixel past the limit in width. At 1 bit per pixel and a single row the file stays tiny,
    // and since libpng writes it without complaint, the refusal below is the reader's own.
    PngFixture wide{"wide", PNG_COLOR_TYPE_GRAY, 1, kRasterMaxPngSide + 1, 1, {}, {}, {}, false, {}, {}};
    wide.samples.assign(kRasterMaxPngSide + 1, 0);
    ASSERT_TRUE(WriteFixture(wide, dir.File("wide.png")));
    EXPECT_EQ(Load(dir.File("wide.png")), nullptr);
    int width = -1, height = -1;
    EXPECT_FALSE(RasterReadPNGSize(dir.File("wide.png").c_str(), &width, &height));
}

TEST(RasterPng, WrittenFilesLoadBackExactlyAndRepeatByteForByte)
{
    TempDir dir("rasterpng");
    RasterMemBitmap bm(5, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Column 0 has alpha 0 but colours such as 255, 0, 17, so the round trip must also
            // keep the colour of fully transparent pixels.
            bm.Row(y)[x] = RasterColor(x * 60, 255 - y * 40, x * y * 9, 17);
        }
    }
    ASSERT_TRUE(RasterWritePNG(&bm, dir.File("a.png").c_str()));
    ASSERT_TRUE(RasterWritePNG(&bm, dir.File("b.png").c_str()));
    // Equal bytes rule out anything in the file that varies between writes, such as a time stamp.
    EXPECT_EQ(ostrel::test::ReadWholeFile(dir.File("a.png")), ostrel::test::ReadWholeFile(dir.File("b.png")));
    auto back = Load(dir.File("a.png"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetWidth(), 5);
    ASSERT_EQ(back->GetHeight(), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(back->Row(y)[x], bm.Row(y)[x]) << x << "," << y;
        }
    }
}

TEST(RasterPng, WritingFailsCleanly)
{
    TempDir dir("rasterpng");
    RasterMemBitmap bm(2, 2), empty;
    EXPECT_FALSE(RasterWritePNG(&bm, dir.File("no/such/folder.png").c_str()));
    EXPECT_FALSE(RasterWritePNG(&empty, dir.File("empty.png").c_str()));
    EXPECT_FALSE(RasterWritePNG(nullptr, dir.File("null.png").c_str()));
    EXPECT_FALSE(RasterWritePNG(&bm, nullptr));
    // A refused write must leave no file behind; opening for reading does not create one, so the
    // probe itself cannot spoil the check.
    std::FILE* probe = std::fopen(dir.File("empty.png").c_str(), "rb");
    EXPECT_EQ(probe, nullptr);
    if (probe) {
        std::fclose(probe);
    }
}
