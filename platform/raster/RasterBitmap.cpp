// Pixel storage of raster bitmaps.
#include "platform/raster/RasterBitmap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Bitmaps of a huge page or more (window-sized ones) get pages of their own from the system, asked for
// as huge pages: the first touch of such a bitmap then costs one page fault per huge page instead of
// one per small page, its pages come zero without being written, and they are given back when the
// bitmap goes. Smaller ones come from the heap, whose memory is mostly reused without faults.
constexpr std::size_t kHugePage = 2 * 1024 * 1024;

std::size_t RoundUp(std::size_t bytes, std::size_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}

std::size_t PageBytes(std::size_t bytes)
{
    return RoundUp(bytes, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
}

// Fresh zero pages for bytes, aligned to a huge page; null when the system gives none.
void* MapPages(std::size_t bytes)
{
    const std::size_t length = PageBytes(bytes);
    // A huge page more is mapped, then what lies before the aligned start and after the end given back.
    void* area =
        mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = RoundUp(start, kHugePage);
    if (aligned > start) {
        munmap(area, aligned - start);
    }
    const std::uintptr_t end = start + length + kHugePage;
    if (end > aligned + length) {
        munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    }
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

} // namespace

void RasterBitmap::Release::operator()(RasterPixel* pixels) const
{
    if (mappedBytes > 0) {
        munmap(pixels, PageBytes(mappedBytes));
    } else {
        std::free(pixels);
    }
}

bool RasterBitmap::Allocate(int width, int height, bool zeroed)
{
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) {
        return false;
    }
    if (width == mWidth && height == mHeight) {
        return true;
    }
    if (width == 0 || height == 0) {
        mPixels.reset();
        mWidth = mHeight = mRowSpan = 0;
        return true;
    }
    const int span = (width + mRowAlignment - 1) / mRowAlignment * mRowAlignment;
    const std::size_t bytes =
        static_cast<std::size_t>(span) * static_cast<std::size_t>(height) * sizeof(RasterPixel);
    // Mapped pages come zero: only blocks from the heap need filling.
    const bool mapped = bytes >= kHugePage;
    void* pixels = mapped ? MapPages(bytes) : zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
    if (!pixels) {
        return false;
    }
    mPixels =
        std::unique_ptr<RasterPixel, Release>(static_cast<RasterPixel*>(pixels), Release(mapped ? bytes : 0));
    mWidth = width;
    mHeight = height;
    mRowSpan = span;
    return true;
}

bool RasterBitmap::IsOpaque() const
{
    if (!GetBits()) {
        return false;
    }
    for (int y = 0; y < mHeight; ++y) {
        const RasterPixel* row = Row(y);
        for (int x = 0; x < mWidth; ++x) {
            if (RasterAlpha(row[x]) != 255) {
                return false;
            }
        }
    }
    return true;
}

RasterMemBitmap::RasterMemBitmap(int width, int height, int rowAlignment) : RasterBitmap(rowAlignment)
{
    Resize(width, height);
}

std::unique_ptr<RasterMemBitmap> RasterMemBitmap::Unfilled(int width, int height, int rowAlignment)
{
    auto bitmap = std::make_unique<RasterMemBitmap>(0, 0, rowAlignment);
    bitmap->ResizeUnfilled(width, height);
    return bitmap;
}

RasterSysBitmap::RasterSysBitmap(int width, int height) : RasterBitmap(kRowAlignment)
{
    Resize(width, height);
}
