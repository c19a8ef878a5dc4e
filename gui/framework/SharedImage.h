// One image file of the process: its size from the PNG header, its pixels decoded a band at a time
// when first drawn (the frames of a file written in bands, the whole file otherwise), and its copies
// at other sizes, all shared read-only by every GUI object that shows it.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "gui/framework/BandedImage.h"

class RasterPngBands;
class ScaledImage;

class SharedImage : public BandedImage {
public:
    // The PNG file at path, whose header gave width x height. bands: the file's band layout (its
    // frames then decode one by one), null for a file that is decoded whole. decodes, when given,
    // counts every decode this image makes; it must outlive the image.
    SharedImage(std::string path, int width, int height, std::unique_ptr<RasterPngBands> bands,
                std::atomic<int>* decodes = nullptr);
    ~SharedImage() override;

    const std::string& Path() const { return mPath; }
    // Whether the file decodes a band at a time.
    bool Banded() const { return mBands != nullptr; }
    // Whether the image's pixels can be drawn, as far as that is known without decoding anything
    // twice. A file decoded whole is decoded now, unless a draw has done so already, and its pixels
    // (or its failure) are kept for the draws. A file in bands answers true: its chunks were read
    // to the last, so every band's data is there, and a band is decoded only when drawn (one whose
    // data is damaged then draws nothing, unseen here).
    bool Drawable();

    // Rows [first, last) of the image for a reader that keeps none of them (a scaler): from a banded
    // file, decoded for this call alone and owned by the result; otherwise the image's own pixels,
    // decoded whole the first time and kept. False when they cannot be had: the file cannot be
    // decoded, or no longer has the header's size.
    struct Rows {
        const RasterBitmap* pixels = nullptr;
        int top = 0;
        std::unique_ptr<RasterBitmap> owned;
    };
    bool ReadRows(int first, int last, Rows* rows);

    // The copy of this image at width x height in the given number of frames, made when first asked
    // for and shared while anyone holds it; its pixels are scaled frame by frame when first drawn.
    std::shared_ptr<ScaledImage> Scaled(int width, int height, int frames);
    // Copies alive now.
    int ScaledCount();

protected:
    std::unique_ptr<RasterBitmap> MakeBand(int top, int bottom) override;

private:
    std::unique_ptr<RasterBitmap> Decode(int top, int bottom);

    const std::string mPath;
    const std::unique_ptr<RasterPngBands> mBands;
    std::atomic<int>* mDecodes;
    std::mutex mScaledLock;
    std::map<std::tuple<int, int, int>, std::weak_ptr<ScaledImage>> mScaled;
};

// An image file's copy at another size, drawn a frame at a time: each frame is scaled from the rows
// of the file it needs when first drawn, exactly as the whole strip would scale (bilinear, on
// premultiplied values), and kept.
class ScaledImage : public BandedImage {
public:
    ScaledImage(SharedImage* source, int width, int height, int frames);
    SharedImage* Source() const { return mSource; }

protected:
    std::unique_ptr<RasterBitmap> MakeBand(int top, int bottom) override;

private:
    // A copy of the source's own size: its rows as they are.
    std::unique_ptr<RasterBitmap> SameSizeBand(int top, int bottom);

    SharedImage* const mSource;
};
