// One image file of the process: its size from the PNG header, its pixels decoded on first use and
// then shared, read-only, by every GUI object that shows it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class RasterBitmap;

class SharedImage {
public:
    // The PNG file at path, whose header gave width x height. decodes, when given, counts every
    // decode this image makes; it must outlive the image.
    SharedImage(std::string path, int width, int height, std::atomic<int>* decodes = nullptr);
    ~SharedImage();
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    const std::string& Path() const { return mPath; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    // The decoded pixels, never changed once decoded. The first call decodes the file under this
    // image's own lock (a second thread asking meanwhile waits for that decode); callers draw on
    // the GUI thread, never on the audio thread. Null when the file cannot be decoded or no longer
    // has the header's size: that failure is kept, so a broken file is decoded once and then draws
    // nothing.
    const RasterBitmap* Pixels();
    // Whether the decoded pixels all have alpha 255; false before a decode and after a failed one.
    bool Opaque() const { return mState.load(std::memory_order_acquire) == kReady && mOpaque; }
    // Whether a decode has been made, successful or not.
    bool Decoded() const { return mState.load(std::memory_order_acquire) != kPending; }

private:
    enum State { kPending, kReady, kFailed };

    const std::string mPath;
    const int mWidth;
    const int mHeight;
    std::atomic<int>* mDecodes;
    std::mutex mDecodeLock;
    std::atomic<int> mState{kPending};
    // Written once, under the lock, before the state becomes kReady.
    std::unique_ptr<RasterBitmap> mPixels;
    bool mOpaque = false;
};
