// An image whose pixels are made a band of rows at a time, when something first reads that band, and
// then kept unchanged while the image lives: the frames of a film strip, of an image file or of a
// scaled copy, so that only what is drawn is ever decoded or scaled.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class RasterBitmap;

class BandedImage {
public:
    // The pixels of one band: row 0 of pixels is row top of the image. Null pixels: the band could
    // not be made.
    struct Band {
        const RasterBitmap* pixels = nullptr;
        int top = 0;
        // Every pixel has alpha 255 (an alpha copy of it is a plain copy).
        bool opaque = false;
        // The smallest rectangle of the band (x, and rows from the band's top) that holds every
        // pixel whose alpha is not 0: blending by alpha changes nothing outside it. Empty (right
        // <= left) when the band is all transparent.
        int visibleLeft = 0, visibleTop = 0, visibleRight = 0, visibleBottom = 0;
        // The longest run of rows (from the band's top) whose every pixel is opaque: what a copy of
        // them hides for certain, as the middle of an image with rounded corners.
        int opaqueTop = 0, opaqueBottom = 0;
    };

    // width x height pixels in bands that start at the rows given (0 first, rising, each below
    // height; an empty list is one band).
    BandedImage(int width, int height, std::vector<int> bandTops);
    virtual ~BandedImage();
    BandedImage(const BandedImage&) = delete;
    BandedImage& operator=(const BandedImage&) = delete;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int Bands() const { return int(mTops.size()); }
    // The band that holds row y, for 0 <= y < Height().
    int BandOf(int y) const;
    int BandTop(int band) const { return mTops[std::size_t(band)]; }
    int BandBottom(int band) const { return band + 1 < Bands() ? BandTop(band + 1) : mHeight; }

    // The band's pixels, made by the first call that asks for them (under this image's lock: a
    // second thread asking meanwhile waits for them) and the same ever after, without a lock. A band
    // that could not be made stays so: it is not tried again and draws nothing.
    Band Pixels(int band);
    // Bands made so far, successfully or not.
    int BandsMade() const;

    // The first row of each of n frames stacked in height rows, as frames are drawn (FrameStart).
    static std::vector<int> FrameTops(int height, int frames);

protected:
    // The pixels of rows [top, bottom): a bitmap of Width() x (bottom - top), or null when they
    // cannot be had.
    virtual std::unique_ptr<RasterBitmap> MakeBand(int top, int bottom) = 0;

private:
    enum State { kPending, kReady, kFailed };
    struct Slot {
        std::atomic<int> state{kPending};
        // Written once, under the lock, before the state leaves kPending.
        std::unique_ptr<RasterBitmap> pixels;
        Band shape;
    };

    const int mWidth;
    const int mHeight;
    const std::vector<int> mTops;
    std::unique_ptr<Slot[]> mSlots;
    std::mutex mLock;
};
