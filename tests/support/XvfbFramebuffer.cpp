// Reading Xvfb's screen file: an XWD header (big-endian 32-bit fields), a colour map, then the
// 32-bit pixels row by row.
#include "support/XvfbFramebuffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace ostrel::test {

namespace {

// Field positions (in 32-bit words) of the XWD header, and the size of one colour-map entry.
constexpr int kHeaderSizeField = 0;
constexpr int kWidthField = 4;
constexpr int kHeightField = 5;
constexpr int kBitsPerPixelField = 11;
constexpr int kBytesPerLineField = 12;
constexpr int kColorCountField = 19;
constexpr int kHeaderFields = 25;
constexpr std::size_t kColorEntryBytes = 12;
// The colour bytes of one pixel, and of two pixels read as one word.
constexpr std::uint32_t kColourMask = 0x00ffffff;
// The same mask in both halves, so each pixel of a pair loses its fourth byte, which holds no
// colour and must not change the hash.
constexpr std::uint64_t kPairColourMask = 0x00ffffff00ffffffull;
constexpr std::uint64_t kFnvBasis = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// Puts the number together byte by byte, so neither the host's byte order nor alignment matters:
// 00 00 04 00 gives 1024.
std::uint32_t Field(const std::uint8_t* header, int index)
{
    const std::uint8_t* b = header + 4 * index;
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

} // namespace

XvfbFramebuffer::XvfbFramebuffer(const std::string& framebufferDir)
{
    const int fd = open((framebufferDir + "/Xvfb_screen0").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    // More than 100 bytes (25 fields of 4), so each Field call below stays inside the mapping.
    if (fstat(fd, &info) == 0 && info.st_size > std::int64_t(4 * kHeaderFields)) {
        mMapBytes = std::size_t(info.st_size);
        // Shared, so later calls to Hash and Blank see what the server has drawn since.
        void* map = mmap(nullptr, mMapBytes, PROT_READ, MAP_SHARED, fd, 0);
        mMap = map == MAP_FAILED ? nullptr : map;
    }
    // The mapping outlives its descriptor.
    close(fd);
    if (!mMap)
        return;
    const auto* header = static_cast<const std::uint8_t*>(mMap);
    // With a header of 160 bytes and 256 colours, the pixels start at 160 + 256 * 12 = 3232.
    const std::size_t start =
        Field(header, kHeaderSizeField) + Field(header, kColorCountField) * kColorEntryBytes;
    mWidth = int(Field(header, kWidthField));
    mHeight = int(Field(header, kHeightField));
    mRowBytes = Field(header, kBytesPerLineField);
    // mPixels is set only where the pixels have 32 bits and all rows lie inside the file; Clip
    // refuses every rectangle while it is null. A row may be longer than its pixels, hence the
    // steps of mRowBytes.
    if (Field(header, kBitsPerPixelField) == 32 && mRowBytes >= std::size_t(mWidth) * 4 &&
        start + mRowBytes * std::size_t(mHeight) <= mMapBytes)
        mPixels = header + start;
}

XvfbFramebuffer::~XvfbFramebuffer()
{
    if (mMap)
        munmap(mMap, mMapBytes);
}

bool XvfbFramebuffer::Clip(int* x, int* y, int* width, int* height) const
{
    // The far edges are taken before x and y move, so a part off the left or top shortens the
    // rectangle: x -10, width 30 becomes x 0, width 20.
    const int right = std::min(*x + *width, mWidth), bottom = std::min(*y + *height, mHeight);
    *x = std::max(*x, 0);
    *y = std::max(*y, 0);
    *width = right - *x;
    *height = bottom - *y;
    return mPixels && *width > 0 && *height > 0;
}

std::uint64_t XvfbFramebuffer::Hash(int x, int y, int width, int height) const
{
    // FNV-1a over the pixels' colours, two at a time: fast enough to run between two loop turns.
    std::uint64_t hash = kFnvBasis;
    // A rectangle with nothing on the screen hashes to the bare basis.
    if (!Clip(&x, &y, &width, &height))
        return hash;
    for (int row = y; row < y + height; ++row) {
        const std::uint8_t* p = mPixels + mRowBytes * std::size_t(row) + 4 * std::size_t(x);
        int i = 0;
        // A width of 5 takes pairs at 0 and 2, then pixel 4 alone.
        for (; i + 2 <= width; i += 2) {
            std::uint64_t pair;
            // Copied, since at an odd x the pair is not aligned to 8 bytes.
            std::memcpy(&pair, p + 4 * std::size_t(i), 8);
            hash = (hash ^ (pair & kPairColourMask)) * kFnvPrime;
        }
        if (i < width) {
            std::uint32_t pixel;
            std::memcpy(&pixel, p + 4 * std::size_t(i), 4);
            hash = (hash ^ (pixel & kColourMask)) * kFnvPrime;
        }
    }
    return hash;
}

// True where each pixel is black or white, a mix of both included; false where no part is on the
// screen.
bool XvfbFramebuffer::Blank(int x, int y, int width, int height) const
{
    if (!Clip(&x, &y, &width, &height))
        return false;
    for (int row = y; row < y + height; ++row) {
        const std::uint8_t* p = mPixels + mRowBytes * std::size_t(row) + 4 * std::size_t(x);
        for (int i = 0; i < width; ++i) {
            std::uint32_t pixel;
            std::memcpy(&pixel, p + 4 * std::size_t(i), 4);
            pixel &= kColourMask;
            if (pixel != 0 && pixel != kColourMask)
                return false;
        }
    }
    return true;
}

} // namespace ostrel::test
