// A,R,G,B buffers to the window: visual conversion, shared-memory or plain images, pixel doubling.
#include "platform/x11/ImagePresenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

#include "platform/x11/X11Connection.h"

namespace {

int ShiftOf(std::uint32_t mask)
{
    int shift = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

bool IsStandardMasks(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r == 0xff0000u && g == 0x00ff00u && b == 0x0000ffu;
}

// The pixels of a converted row and those the image holds (every factor-th of its row), as pixel
// i of each: the byte-swapped source pixel for the common visual, else the row converted first.
class RowComparison {
public:
    RowComparison(const std::uint8_t* argb, const std::uint32_t* image, int factor, bool swapOnly,
                  const std::uint32_t* converted)
        : mArgb(argb), mImage(image), mFactor(factor), mSwapOnly(swapOnly), mConverted(converted)
    {
    }
    bool Same(int i) const { return Shown(i) == mImage[std::size_t(i) * mFactor]; }
    // Pixels [i, i + kBlock) all the same; vectorised in the common case.
    bool SameBlock(int i) const
    {
        if (!mSwapOnly || mFactor != 1) {
            for (int k = i; k < i + kBlock; ++k) {
                if (!Same(k))
                    return false;
            }
            return true;
        }
        std::uint32_t differ = 0;
        for (int k = i; k < i + kBlock; ++k) {
            std::uint32_t pixel;
            std::memcpy(&pixel, mArgb + 4 * std::size_t(k), 4);
            differ |= __builtin_bswap32(pixel) ^ mImage[k];
        }
        return differ == 0;
    }
    static constexpr int kBlock = 16;

private:
    std::uint32_t Shown(int i) const
    {
        if (!mSwapOnly)
            return mConverted[i];
        std::uint32_t pixel;
        std::memcpy(&pixel, mArgb + 4 * std::size_t(i), 4);
        return __builtin_bswap32(pixel);
    }

    const std::uint8_t* mArgb;
    const std::uint32_t* mImage;
    int mFactor;
    bool mSwapOnly;
    const std::uint32_t* mConverted;
};

// The first and last of n pixels that differ from what the image holds; false when none does.
bool ChangedSpan(const RowComparison& row, int n, int* first, int* last)
{
    constexpr int kBlock = RowComparison::kBlock;
    int i = 0;
    while (i + kBlock <= n && row.SameBlock(i)) {
        i += kBlock;
    }
    while (i < n && row.Same(i)) {
        ++i;
    }
    if (i == n) {
        return false;
    }
    int j = n - 1;
    while (j - kBlock + 1 > i && row.SameBlock(j - kBlock + 1)) {
        j -= kBlock;
    }
    while (row.Same(j)) {
        --j;
    }
    *first = i;
    *last = j;
    return true;
}

} // namespace

void ConvertArgbRow(const std::uint8_t* argb, int width, std::uint32_t* out, int factor,
                    std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask)
{
    if (IsStandardMasks(redMask, greenMask, blueMask)) {
        // The common visual: the byte-swapped pixel is X, R, G, B from the top byte down, and the
        // server ignores the top byte. A loop the compiler turns into byte shuffles.
        if (factor == 1) {
            for (int x = 0; x < width; ++x) {
                std::uint32_t pixel;
                std::memcpy(&pixel, argb + 4 * x, 4);
                out[x] = __builtin_bswap32(pixel);
            }
        } else {
            for (int x = 0; x < width; ++x) {
                std::uint32_t pixel;
                std::memcpy(&pixel, argb + 4 * x, 4);
                out[2 * x] = out[2 * x + 1] = __builtin_bswap32(pixel);
            }
        }
        return;
    }
    const int rs = ShiftOf(redMask), gs = ShiftOf(greenMask), bs = ShiftOf(blueMask);
    const std::uint32_t rm = redMask >> rs, gm = greenMask >> gs, bm = blueMask >> bs;
    for (int x = 0; x < width; ++x, argb += 4) {
        const std::uint32_t pixel =
            ((argb[1] * rm / 255u) << rs) | ((argb[2] * gm / 255u) << gs) | ((argb[3] * bm / 255u) << bs);
        for (int i = 0; i < factor; ++i) {
            *out++ = pixel;
        }
    }
}

ImagePresenter::ImagePresenter(X11Connection& connection) : mConnection(connection) {}

ImagePresenter::~ImagePresenter()
{
    Release();
    // Also on a lost connection, where Xlib sends nothing more but still owns the GC's own memory.
    if (mGC) {
        XFreeGC(static_cast<Display*>(mConnection.XDisplay()), static_cast<GC>(mGC));
    }
}

void ImagePresenter::Release()
{
    XImage* image = static_cast<XImage*>(mImage);
    auto* shm = static_cast<XShmSegmentInfo*>(mShmInfo);
    if (shm) {
        // The pixels are the segment's: destroying the image leaves them.
        if (image) {
            XDestroyImage(image);
        }
        // The connection keeps the segment attached for its next image, touched already.
        mConnection.KeepImageSegment(shm, mSegmentBytes);
    } else if (image) {
        image->data = nullptr; // the pixels belong to mPlain
        XDestroyImage(image);
    }
    mImage = nullptr;
    mShmInfo = nullptr;
    mImageWidth = mImageHeight = 0;
    mShown = 0;
}

bool ImagePresenter::Prepare(int width, int height)
{
    if (mImage && width <= mImageWidth && height <= mImageHeight) {
        return true;
    }
    Release();
    Display* d = static_cast<Display*>(mConnection.XDisplay());
    const int screen = DefaultScreen(d);
    Visual* visual = DefaultVisual(d, screen);
    const int depth = DefaultDepth(d, screen);
    if (visual->c_class != TrueColor || (depth != 24 && depth != 32)) {
        return false;
    }
    if (mConnection.HasShm() && PrepareKeptSegment(width, height)) {
        return true;
    }
    if (mConnection.HasShm()) {
        auto* shm = new XShmSegmentInfo{};
        XImage* image = XShmCreateImage(d, visual, depth, ZPixmap, nullptr, shm, width, height);
        if (image && image->bits_per_pixel == 32) {
            const std::size_t bytes = std::size_t(image->bytes_per_line) * height;
            shm->shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            if (shm->shmid >= 0) {
                shm->shmaddr = image->data = static_cast<char*>(shmat(shm->shmid, nullptr, 0));
                shm->readOnly = False;
                const unsigned long errors = X11Connection::ErrorCount();
                const bool attached = shm->shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(d, shm);
                XSync(d, False);
                // Marked for removal now, so the segment goes with the last user, whatever happens.
                shmctl(shm->shmid, IPC_RMID, nullptr);
                if (attached && X11Connection::ErrorCount() == errors) {
                    // Page tables made in one call, not a fault per page as the first frame is
                    // written (kernels without it refuse the advice, and the pages fault in as
                    // before).
                    madvise(shm->shmaddr, bytes, MADV_POPULATE_WRITE);
                    mImage = image;
                    mShmInfo = shm;
                    mSegmentBytes = bytes;
                    mImageWidth = width;
                    mImageHeight = height;
                    return true;
                }
                if (shm->shmaddr != reinterpret_cast<char*>(-1)) {
                    shmdt(shm->shmaddr);
                }
            }
        }
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        delete shm;
        // A server that refuses our segments (a remote one) gets plain images from now on.
        mConnection.DisableShm();
    }
    mPlain.assign(std::size_t(width) * height, 0);
    XImage* image = XCreateImage(d, visual, depth, ZPixmap, 0, reinterpret_cast<char*>(mPlain.data()), width,
                                 height, 32, width * 4);
    if (!image || image->bits_per_pixel != 32) {
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        return false;
    }
    image->byte_order = LSBFirst;
    mImage = image;
    mImageWidth = width;
    mImageHeight = height;
    return true;
}

bool ImagePresenter::PrepareKeptSegment(int width, int height)
{
    Display* d = static_cast<Display*>(mConnection.XDisplay());
    const int screen = DefaultScreen(d);
    std::size_t bytes = 0;
    auto* shm = static_cast<XShmSegmentInfo*>(
        mConnection.TakeImageSegment(std::size_t(width) * height * sizeof(std::uint32_t), &bytes));
    if (!shm) {
        return false;
    }
    XImage* image = XShmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap,
                                    shm->shmaddr, shm, width, height);
    if (!image || image->bits_per_pixel != 32 || std::size_t(image->bytes_per_line) * height > bytes) {
        if (image) {
            XDestroyImage(image);
        }
        mConnection.KeepImageSegment(shm, bytes);
        return false;
    }
    mImage = image;
    mShmInfo = shm;
    mSegmentBytes = bytes;
    mImageWidth = width;
    mImageHeight = height;
    return true;
}

PresentArea ImagePresenter::Convert(const std::uint8_t* argb, std::size_t rowBytes, int factor,
                                    const PresentArea& area, bool compare)
{
    XImage* image = static_cast<XImage*>(mImage);
    const std::uint32_t r = image->red_mask, g = image->green_mask, b = image->blue_mask;
    if (mRow.size() < std::size_t(area.width)) {
        mRow.resize(std::size_t(area.width));
    }
    int changedLeft = area.x + area.width, changedRight = area.x, changedTop = -1, changedBottom = -1;
    for (int y = area.y; y < area.y + area.height; ++y) {
        auto* out =
            reinterpret_cast<std::uint32_t*>(image->data + std::size_t(y) * factor * image->bytes_per_line) +
            std::size_t(area.x) * factor;
        const std::uint8_t* in = argb + std::size_t(y) * rowBytes + std::size_t(area.x) * 4;
        int first = 0, last = area.width - 1;
        if (compare) {
            // The image holds what the window shows: only pixels that differ from it are written.
            const bool swapOnly = IsStandardMasks(r, g, b);
            if (!swapOnly) {
                ConvertArgbRow(in, area.width, mRow.data(), 1, r, g, b);
            }
            if (!ChangedSpan(RowComparison(in, out, factor, swapOnly, mRow.data()), area.width, &first,
                             &last)) {
                continue;
            }
        }
        ConvertArgbRow(in + std::size_t(first) * 4, last - first + 1, out + std::size_t(first) * factor,
                       factor, r, g, b);
        for (int i = 1; i < factor; ++i) {
            std::memcpy(reinterpret_cast<char*>(out + std::size_t(first) * factor) +
                            std::size_t(i) * image->bytes_per_line,
                        out + std::size_t(first) * factor, std::size_t(last - first + 1) * factor * 4);
        }
        changedLeft = std::min(changedLeft, area.x + first);
        changedRight = std::max(changedRight, area.x + last + 1);
        changedTop = changedTop < 0 ? y : changedTop;
        changedBottom = y + 1;
    }
    if (changedTop < 0) {
        return PresentArea{};
    }
    return PresentArea{changedLeft, changedTop, changedRight - changedLeft, changedBottom - changedTop};
}

bool ImagePresenter::Show(unsigned long window, const std::uint8_t* argb, int width, int height,
                          std::size_t rowBytes, int factor)
{
    return Show(window, argb, width, height, rowBytes, factor, PresentArea{0, 0, width, height});
}

bool ImagePresenter::Show(unsigned long window, const std::uint8_t* argb, int width, int height,
                          std::size_t rowBytes, int factor, const PresentArea& area)
{
    return Show(window, argb, width, height, rowBytes, factor, &area, 1);
}

bool ImagePresenter::Show(unsigned long window, const std::uint8_t* argb, int width, int height,
                          std::size_t rowBytes, int factor, const PresentArea* areas, int count)
{
    if (!argb || width <= 0 || height <= 0 || mConnection.Broken()) {
        return false;
    }
    factor = factor == 2 ? 2 : 1;
    if (!Prepare(width * factor, height * factor)) {
        return false;
    }
    Display* d = static_cast<Display*>(mConnection.XDisplay());
    if (!mGC || mGCWindow != window) {
        if (mGC) {
            XFreeGC(d, static_cast<GC>(mGC));
        }
        mGC = XCreateGC(d, window, 0, nullptr);
        mGCWindow = window;
    }
    // What the drawable shows is known only while the same image went to the same drawable at the
    // same factor, all of it first, and nothing has been lost from it since (a new image forgets it
    // too).
    const bool known = mShown == window && mShownFactor == factor;
    const bool whole = count == 1 && areas[0].x <= 0 && areas[0].y <= 0 &&
                       areas[0].x + areas[0].width >= width && areas[0].y + areas[0].height >= height;
    if (!known) {
        mShown = whole ? window : 0;
        mShownFactor = factor;
    }
    XImage* xImage = static_cast<XImage*>(mImage);
    GC gc = static_cast<GC>(mGC);
    bool sent = false;
    for (int i = 0; i < count; ++i) {
        const PresentArea& area = areas[i];
        const int left = std::max(area.x, 0), top = std::max(area.y, 0);
        const int right = std::min(area.x + std::max(area.width, 0), width);
        const int bottom = std::min(area.y + std::max(area.height, 0), height);
        if (right <= left || bottom <= top) {
            continue;
        }
        const PresentArea changed =
            Convert(argb, rowBytes, factor, PresentArea{left, top, right - left, bottom - top}, known);
        if (changed.width <= 0) {
            continue;
        }
        const int x = changed.x * factor, y = changed.y * factor;
        const unsigned w = unsigned(changed.width * factor), h = unsigned(changed.height * factor);
        if (mShmInfo) {
            XShmPutImage(d, window, gc, xImage, x, y, x, y, w, h, False);
        } else {
            XPutImage(d, window, gc, xImage, x, y, x, y, w, h);
        }
        sent = true;
    }
    if (sent) {
        mUsedShm = mShmInfo != nullptr;
        // The next conversion writes into the same memory: the server must be done with it.
        XSync(d, False);
    }
    return true;
}
