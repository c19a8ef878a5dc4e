// Decoding an image file once, whichever GUI object draws it first.
#include "gui/framework/SharedImage.h"

#include "core/TraceCall.h"
#include "platform/raster/RasterBitmap.h"
#include "platform/raster/RasterPng.h"

SharedImage::SharedImage(std::string path, int width, int height, std::atomic<int>* decodes)
    : mPath(std::move(path)), mWidth(width), mHeight(height), mDecodes(decodes)
{
}

SharedImage::~SharedImage() = default;

const RasterBitmap* SharedImage::Pixels()
{
    int state = mState.load(std::memory_order_acquire);
    if (state == kPending) {
        std::lock_guard<std::mutex> lock(mDecodeLock);
        state = mState.load(std::memory_order_acquire);
        if (state == kPending) {
            std::unique_ptr<RasterBitmap> pixels(RasterLoadPNG(mPath.c_str()));
            if (mDecodes)
                mDecodes->fetch_add(1, std::memory_order_relaxed);
            // The sizes already laid out controls; a file replaced since by one of another size
            // would draw out of its frames.
            if (pixels && pixels->GetWidth() == mWidth && pixels->GetHeight() == mHeight) {
                mOpaque = pixels->IsOpaque();
                mPixels = std::move(pixels);
                state = kReady;
            } else {
                TraceCall("SharedImage", __LINE__, "%s not decoded", mPath.c_str());
                state = kFailed;
            }
            mState.store(state, std::memory_order_release);
        }
    }
    return state == kReady ? mPixels.get() : nullptr;
}
