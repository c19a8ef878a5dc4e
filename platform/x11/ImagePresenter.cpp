// A,R,G,B buffers to the window: visual conversion, shared-memory or plain images, pixel doubling.
#include "platform/x11/ImagePresenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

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
    if (mGC && !mConnection.Broken()) {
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

void ImagePresenter::Convert(const std::uint8_t* argb, int width, int height, std::size_t rowBytes,
                             int factor)
{
    XImage* image = static_cast<XImage*>(mImage);
    const std::uint32_t r = image->red_mask, g = image->green_mask, b = image->blue_mask;
    for (int y = 0; y < height; ++y) {
        auto* out =
            reinterpret_cast<std::uint32_t*>(image->data + std::size_t(y) * factor * image->bytes_per_line);
        ConvertArgbRow(argb + std::size_t(y) * rowBytes, width, out, factor, r, g, b);
        for (int i = 1; i < factor; ++i) {
            std::memcpy(image->data + (std::size_t(y) * factor + i) * image->bytes_per_line, out,
                        std::size_t(width) * factor * 4);
        }
    }
}

bool ImagePresenter::Show(unsigned long window, const std::uint8_t* argb, int width, int height,
                          std::size_t rowBytes, int factor)
{
    if (!argb || width <= 0 || height <= 0 || mConnection.Broken()) {
        return false;
    }
    factor = factor == 2 ? 2 : 1;
    const int outWidth = width * factor, outHeight = height * factor;
    if (!Prepare(outWidth, outHeight)) {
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
    Convert(argb, width, height, rowBytes, factor);
    XImage* image = static_cast<XImage*>(mImage);
    GC gc = static_cast<GC>(mGC);
    if (mShmInfo) {
        XShmPutImage(d, window, gc, image, 0, 0, 0, 0, outWidth, outHeight, False);
    } else {
        XPutImage(d, window, gc, image, 0, 0, 0, 0, outWidth, outHeight);
    }
    mUsedShm = mShmInfo != nullptr;
    // The next conversion writes into the same memory: the server must be done with it.
    XSync(d, False);
    return true;
}
