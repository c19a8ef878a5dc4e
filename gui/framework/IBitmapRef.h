// A loaded image as the GUI's caches hand it out: its pixel size, where its pixels are, its frames
// and the image scale it was loaded at.
#pragma once

class BandedImage;
class RasterBitmap;

struct IBitmapRef {
    int W = 0;
    int H = 0;
    // The pixels when the image has them at hand (images made in memory and their scaled copies):
    // owned by the GUI's cache, never by a reference.
    RasterBitmap* mData = nullptr;
    // Otherwise an image file (SharedImage, sized from its header) or its scaled copy (ScaledImage),
    // whose pixels are made a frame at a time when first drawn; kept alive by the process's
    // SharedImageCache and the GUI's caches. With neither, the image could not be loaded: it has
    // size 0 x 0 and draws nothing.
    BandedImage* mImage = nullptr;
    int N = 1;
    bool mFramesAreHorizontal = false;
    int ID = 0;
    // Pixels per design unit at loading (2.0 for this editor's images).
    double mScaleX = 1.0;
    double mScaleY = 1.0;
    // Set by the caches when every pixel of mData has alpha 255, so that drawing can copy it plainly
    // (an image file or copy knows it of each frame once made).
    bool mOpaque = false;

    IBitmapRef() = default;
    IBitmapRef(RasterBitmap* data, int w, int h, int nFrames = 1, bool framesAreHorizontal = false,
               int id = 0, double scaleX = 1.0, double scaleY = 1.0)
        : W(w), H(h), mData(data), N(nFrames), mFramesAreHorizontal(framesAreHorizontal), ID(id),
          mScaleX(scaleX), mScaleY(scaleY)
    {
    }

    bool Empty() const { return (mData == nullptr && mImage == nullptr) || W <= 0 || H <= 0; }
    // A frame count below 1 counts as 1.
    int Frames() const { return N < 1 ? 1 : N; }
    // One frame's size in design units: pixels over the image scale, then divided by the frame
    // count along the direction the frames lie in.
    int FrameWidth() const { return mFramesAreHorizontal ? DesignWidth() / Frames() : DesignWidth(); }
    int FrameHeight() const { return mFramesAreHorizontal ? DesignHeight() : DesignHeight() / Frames(); }
    // The whole image in design units (int(pixels / image scale)); a scale of 0 or less counts as 1.
    int DesignWidth() const { return static_cast<int>(W / Scale(mScaleX)); }
    int DesignHeight() const { return static_cast<int>(H / Scale(mScaleY)); }
    // The pixel size of the copy for GUI scale factors (sx, sy): int(int(W / image scale) x sx).
    int ScaledWidth(double sx) const { return static_cast<int>(DesignWidth() * sx); }
    int ScaledHeight(double sy) const { return static_cast<int>(DesignHeight() * sy); }

private:
    static double Scale(double s) { return s > 0.0 ? s : 1.0; }
};
