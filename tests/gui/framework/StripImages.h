// Synthetic film strips for drawing tests: frame k of an image is one solid colour, so the colour
// at a control's centre tells which frame was drawn, at what size and with what weight.
#pragma once

#include <map>

#include "gui/framework/FrameForValue.h"
#include "gui/framework/IGraphics.h"
#include "platform/raster/RasterBitmap.h"
#include "platform/raster/RasterPixel.h"

// The opaque colour of frame k (counted from 1); every frame differs in every channel.
inline RasterPixel FrameColor(int frame)
{
    return RasterColor(255, 40 + 20 * frame, 200 - 15 * frame, 10 * frame);
}

// A strip of frames stacked vertically (or side by side), each frameW x frameH pixels.
inline RasterMemBitmap* MakeStrip(int frames, int frameW, int frameH, bool horizontal = false)
{
    RasterMemBitmap* strip =
        new RasterMemBitmap(horizontal ? frameW * frames : frameW, horizontal ? frameH : frameH * frames);
    for (int y = 0; y < strip->GetHeight(); ++y)
        for (int x = 0; x < strip->GetWidth(); ++x)
            strip->Row(y)[x] = FrameColor(1 + (horizontal ? x / frameW : y / frameH));
    return strip;
}

// A GUI object whose bundle images are strips registered by id; other ids are missing images.
class StripGui : public IGraphics {
public:
    struct Strip {
        int frames, frameW, frameH;
        bool horizontal;
    };
    using IGraphics::IGraphics;
    void AddStrip(int id, Strip strip) { mStrips[id] = strip; }
    RasterBitmap* LoadBundleImage(int id, const char*) override
    {
        ++mLoads;
        const auto it = mStrips.find(id);
        if (it == mStrips.end())
            return nullptr;
        return MakeStrip(it->second.frames, it->second.frameW, it->second.frameH, it->second.horizontal);
    }
    bool BlitToScreen(IRECT*) override
    {
        ++mShown;
        return true;
    }
    int mLoads = 0;
    int mShown = 0;

private:
    std::map<int, Strip> mStrips;
};

// An image control as the widget set draws one: the frame of its value, its scaled copy at each rescale.
class StripControl : public IControl {
public:
    StripControl(PluginBase* plug, int x, int y, const IBitmapRef& bitmap, int paramIdx = -1)
        : IControl(plug, IRECTResize::Scaled(x, y, bitmap.FrameWidth(), bitmap.FrameHeight()), paramIdx),
          mBitmap(bitmap), mUnscaled(bitmap)
    {
    }
    void Rescale(double sx, double sy) override
    {
        IControl::Rescale(sx, sy);
        mBitmap = GetGUI()->GetRescaledBitmap(&mUnscaled, sx, sy);
    }
    bool Draw(IGraphics* graphics) override
    {
        ++mDraws;
        const IChannelBlend blend = GetBlend();
        return graphics->BlitBitmapFrame(&mBitmap, &mRECT, FrameForValue(GetValue(), mBitmap.N), &blend);
    }
    void SetFrameValue(double value) { SetValue(value); }
    IBitmapRef mBitmap;
    IBitmapRef mUnscaled;
    int mDraws = 0;
};
