// A back buffer of 200 x 100 behind a black panel, with synthetic film strips as bundle images.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gui/framework/IPanelControl.h"
#include "tests/core/RecordingPlugin.h"
#include "tests/gui/framework/BackBufferDump.h"
#include "tests/gui/framework/StripImages.h"
#include "tests/gui/framework/TestControl.h"

inline constexpr int kKnob = 1;    // 5 frames of 40 x 40 pixels: 20 x 20 design units at image scale 2
inline constexpr int kMissing = 9; // no such image
inline const IColor kBlack(255, 0, 0, 0);

class Drawing : public ::testing::Test {
protected:
    Drawing()
    {
        gui = new StripGui(&plug, 200, 100, 60);
        plug.ConnectGraphics(gui);
        gui->CreateDrawSurfaces();
        gui->SetImageScale(2.0, 2.0);
        gui->AddStrip(kKnob, {5, 40, 40, false});
        gui->AddBackgroundPanel(&kBlack);
    }
    ~Drawing() override { DumpBackBufferOnFailure(*gui); }

    StripControl* AddKnob(int x, int y, double value)
    {
        const IBitmapRef bitmap = gui->LoadBitmap(kKnob, "knob.png", 5);
        StripControl* knob = new StripControl(&plug, x, y, bitmap);
        knob->SetFrameValue(value);
        gui->AddControl(knob);
        return knob;
    }
    RasterPixel At(int x, int y) const { return gui->GetBackBuffer()->Row(y)[x]; }
    void DrawAll()
    {
        IRECT all(0, 0, gui->Width(), gui->Height());
        gui->DrawControls(&all);
    }
    // The one colour a weighted copy of frame k over black gives.
    static RasterPixel Dimmed(int frame, float weight)
    {
        const RasterPixel c = FrameColor(frame);
        const auto mix = [&](int v) { return static_cast<int>(std::floor(v * weight + 0.5f)); };
        return RasterColor(255, mix(RasterRed(c)), mix(RasterGreen(c)), mix(RasterBlue(c)));
    }

    RecordingPlugin plug{1};
    StripGui* gui;
};
