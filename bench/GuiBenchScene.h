// The editor-sized redraw scene of the GUI benchmarks: an opaque background image and a grid of
// knobs whose round edges are translucent, laid out at a GUI scale.
#pragma once

#include <cmath>

#include "gui/framework/FrameForValue.h"
#include "gui/framework/IGraphics.h"
#include "platform/raster/RasterBitmap.h"
#include "platform/raster/RasterPixel.h"

constexpr int kDesignW = 836;
constexpr int kDesignH = 740;
constexpr double kImageScale = 2.0;
constexpr int kBackgroundId = 1;
constexpr int kKnobId = 2;
constexpr int kKnobFrames = 61;
constexpr int kKnobPixels = 80; // 40 design units
constexpr int kKnobPitch = 44;  // design units between knob origins

// Editor images as the artwork draws them: an opaque background and a knob strip whose frames
// are discs with antialiased, translucent edges.
class BenchGui : public IGraphics {
public:
    using IGraphics::IGraphics;
    RasterBitmap* LoadBundleImage(int id, const char*) override
    {
        if (id == kBackgroundId) {
            auto* bg = new RasterMemBitmap(int(kDesignW * kImageScale), int(kDesignH * kImageScale));
            for (int y = 0; y < bg->GetHeight(); ++y)
                for (int x = 0; x < bg->GetWidth(); ++x)
                    bg->Row(y)[x] = RasterColor(255, x & 0xff, y & 0xff, (x ^ y) & 0xff);
            return bg;
        }
        auto* strip = new RasterMemBitmap(kKnobPixels, kKnobPixels * kKnobFrames);
        const float r = kKnobPixels * 0.5f;
        for (int y = 0; y < strip->GetHeight(); ++y) {
            const int frame = y / kKnobPixels;
            const float dy = (y % kKnobPixels) + 0.5f - r;
            for (int x = 0; x < kKnobPixels; ++x) {
                const float dx = x + 0.5f - r;
                const float cover = std::fmin(std::fmax(r - std::sqrt(dx * dx + dy * dy), 0.0f), 1.0f);
                strip->Row(y)[x] = RasterColor(int(cover * 255.0f), 60 + frame * 3, 90, 200 - frame * 2);
            }
        }
        return strip;
    }
};

class ImageControl : public IControl {
public:
    ImageControl(int x, int y, const IBitmapRef& bitmap, double value)
        : IControl(nullptr, IRECTResize::Scaled(x, y, bitmap.FrameWidth(), bitmap.FrameHeight())),
          mBitmap(bitmap), mUnscaled(bitmap), mGui(nullptr)
    {
        SetValue(value);
    }
    void Attach(IGraphics* gui) { mGui = gui; }
    void Rescale(double sx, double sy) override
    {
        IControl::Rescale(sx, sy);
        mBitmap = mGui->GetRescaledBitmap(&mUnscaled, sx, sy);
    }
    bool Draw(IGraphics* graphics) override
    {
        const IChannelBlend blend = GetBlend();
        return graphics->BlitBitmapFrame(&mBitmap, &mRECT, FrameForValue(GetValue(), mBitmap.N), &blend);
    }

private:
    IBitmapRef mBitmap;
    IBitmapRef mUnscaled;
    IGraphics* mGui;
};

// Surfaces, images and controls of the scene at the scale.
inline void BuildScene(BenchGui& gui, double scale)
{
    gui.CreateDrawSurfaces();
    gui.SetImageScale(kImageScale, kImageScale);
    const IBitmapRef background = gui.LoadBitmap(kBackgroundId, "bg.png");
    const IBitmapRef knob = gui.LoadBitmap(kKnobId, "knob.png", kKnobFrames);
    auto add = [&](ImageControl* control) {
        control->Attach(&gui);
        gui.AddControl(control);
    };
    add(new ImageControl(0, 0, background, 0.0));
    int n = 0;
    for (int y = 2; y + 40 <= kDesignH; y += kKnobPitch)
        for (int x = 2; x + 40 <= kDesignW; x += kKnobPitch)
            add(new ImageControl(x, y, knob, (n++ % kKnobFrames) / double(kKnobFrames - 1)));
    gui.RescaleControls(kDesignW, kDesignH, scale, scale);
}
