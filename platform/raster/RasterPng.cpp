// PNG files in the kit's A, R, G, B byte order: read whole through libpng's simplified API, written by
// the kit's own encoder (RasterPngBands).
#include "platform/raster/RasterPng.h"

#include <png.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/raster/RasterPngBands.h"

RasterBitmap* RasterLoadPNG(const char* path)
{
    if (!path || !*path) {
        return nullptr;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        png_image_free(&image);
        return nullptr;
    }
    if (image.width == 0 || image.height == 0 || image.width > kRasterMaxPngSide ||
        image.height > kRasterMaxPngSide) {
        png_image_free(&image);
        return nullptr;
    }
    // The kit's byte order is libpng's ARGB format. 16-bit files without gamma information are taken
    // as sRGB like 8-bit ones, so that their samples are only reduced in depth, never re-encoded.
    image.format = PNG_FORMAT_ARGB;
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    // The decoder writes every pixel: nothing is filled first.
    std::unique_ptr<RasterBitmap> bitmap = RasterMemBitmap::Unfilled(int(image.width), int(image.height));
    if (!bitmap->GetBits()) {
        png_image_free(&image);
        return nullptr;
    }
    const png_int_32 stride = bitmap->GetRowSpan() * 4;
    if (!png_image_finish_read(&image, nullptr, bitmap->GetBits(), stride, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return bitmap.release();
}

namespace {

// The signature, then the IHDR chunk: length 13, type, width, height, five one-byte fields, CRC.
constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kHeaderDataBytes = 13;
constexpr std::size_t kHeaderChunkBytes = 4 + 4 + kHeaderDataBytes + 4;

std::uint32_t BigEndian32(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
           std::uint32_t(bytes[3]);
}

} // namespace

bool RasterReadPNGSize(const char* path, int* width, int* height)
{
    if (!path || !*path || !width || !height) {
        return false;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        return false;
    }
    unsigned char bytes[kSignatureBytes + kHeaderChunkBytes];
    const bool read = std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
    std::fclose(file);
    if (!read || png_sig_cmp(bytes, 0, kSignatureBytes) != 0) {
        return false;
    }
    const unsigned char* chunk = bytes + kSignatureBytes;
    if (BigEndian32(chunk) != kHeaderDataBytes || std::memcmp(chunk + 4, "IHDR", 4) != 0) {
        return false;
    }
    // The CRC covers the chunk type and its data.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), chunk + 4, uInt(4 + kHeaderDataBytes));
    if (crc != BigEndian32(chunk + 8 + kHeaderDataBytes)) {
        return false;
    }
    const std::uint32_t w = BigEndian32(chunk + 8);
    const std::uint32_t h = BigEndian32(chunk + 12);
    if (w == 0 || h == 0 || w > std::uint32_t(kRasterMaxPngSide) || h > std::uint32_t(kRasterMaxPngSide)) {
        return false;
    }
    *width = int(w);
    *height = int(h);
    return true;
}

bool RasterWritePNG(const RasterBitmap* bitmap, const char* path, int bandRows)
{
    if (!path || !*path) {
        return false;
    }
    // Encoded in memory first, so that a failed encoding never touches the file.
    const std::vector<unsigned char> encoded = RasterPngBands::Encode(bitmap, bandRows);
    if (encoded.empty()) {
        return false;
    }
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
    if (std::fclose(file) != 0 || !written) {
        std::remove(path);
        return false;
    }
    return true;
}
