// A plug-in with a few parameters and a GUI object whose bundle images are synthetic film strips
// (frame k one solid colour) and whose menu and text entry are test doubles that record what was
// asked and the mouse flags seen meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/framework/IPanelControl.h"
#include "tests/core/RecordingPlugin.h"
#include "tests/gui/framework/BackBufferDump.h"
#include "tests/gui/framework/PromptRecordingGui.h"
#include "tests/gui/framework/StripImages.h"

namespace widgets {

using Events = std::vector<std::string>;

enum Param { kGain = 0, kChoice = 1, kSwitch = 2, kOversampling = 3, kMonitor = 4, kVolume = 5, kNParams };
// Image ids: frames, and frame size in pixels (twice the design size).
enum Image {
    kKnob5 = 1,
    kSwitch2,
    kSwitch3,
    kSwitch4,
    kBar31,
    kFader,
    kButton,
    kRoute13,
    kChooser6,
    kKnob40
};

class WidgetPlug : public RecordingPlugin {
public:
    WidgetPlug() : RecordingPlugin(kNParams)
    {
        GetParam(kGain)->DefineDouble("Gain", 0.0, 0.0, 10.0, 0.01);
        // Display texts defined out of value order.
        GetParam(kChoice)->DefineEnum("Choice", 2, 6);
        const char* texts[] = {"Two", "Zero", "Five", "One", "Four", "Three"};
        const int values[] = {2, 0, 5, 1, 4, 3};
        for (int i = 0; i < 6; ++i)
            GetParam(kChoice)->AddDisplayText(values[i], texts[i]);
        GetParam(kSwitch)->DefineEnum("Switch", 0, 4);
        GetParam(kOversampling)->DefineEnum("OS", 0, 3);
        GetParam(kMonitor)->DefineEnum("Monitor", 0, 5);
        GetParam(kVolume)->DefineDouble("Volume", 0.0, -60.0, 12.0, 0.1, "dB");
    }
    ~WidgetPlug() override { StopGraphicsThread(); }
    void ParamChanged(int index) override
    {
        RecordingPlugin::ParamChanged(index);
        const IGraphics* gui = GetGUI();
        mFlagsSeen.push_back(gui && gui->mMouseIsDown.load() && gui->mLastMouseMod.load().L);
    }
    std::vector<bool> mFlagsSeen;
};

using WidgetGui = PromptRecordingGui<StripGui>;

inline const IMouseMod kLeft(true);
inline const IMouseMod kRight(false, true);
inline const IMouseMod kShift(true, false, true);
inline const IMouseMod kControl(true, false, false, true);
inline const IMouseMod kOption(true, false, false, false, true);

class Widgets : public ::testing::Test {
protected:
    static constexpr int kWidth = 1672;
    static constexpr int kHeight = 1480;

    Widgets()
    {
        gui = new WidgetGui(&plug, kWidth, kHeight, 60);
        plug.ConnectGraphics(gui);
        gui->CreateDrawSurfaces();
        gui->SetImageScale(2.0, 2.0);
        gui->AddStrip(kKnob5, {5, 80, 80, false});
        gui->AddStrip(kSwitch2, {2, 40, 20, false});
        gui->AddStrip(kSwitch3, {3, 40, 20, false});
        gui->AddStrip(kSwitch4, {4, 40, 20, false});
        gui->AddStrip(kBar31, {31, 20, 60, false});
        gui->AddStrip(kFader, {1, 60, 60, false});
        gui->AddStrip(kButton, {2, 40, 40, false});
        gui->AddStrip(kRoute13, {13, 60, 20, false});
        gui->AddStrip(kChooser6, {6, 60, 20, false});
        gui->AddStrip(kKnob40, {101, 80, 80, false});
        gui->AddBackgroundPanel(&kBlackPanel);
    }
    ~Widgets() override { DumpBackBufferOnFailure(*gui); }

    IBitmapRef Image(int id, int frames) { return gui->LoadBitmap(id, "strip.png", frames); }
    // Adds the control and gives it its first rescale at the GUI scale, as the editor build does.
    template <class C> C* Add(C* control)
    {
        gui->AddControl(control);
        control->SetReference(0, 0);
        control->SetScale(gui->GUIScaleX(), gui->GUIScaleY());
        control->Rescale(gui->GUIScaleX(), gui->GUIScaleY());
        control->SetBounds(control->GetScaledRect());
        return control;
    }
    // As the editor rescales: the scaled copies are made anew for the new scale.
    void Scale(double s)
    {
        gui->ClearScaledBitmapCache();
        gui->SetGUIScale(s, s);
        gui->RescaleControls(0, 0, s, s);
    }
    void DrawAll()
    {
        IRECT all(0, 0, gui->Width(), gui->Height());
        gui->DrawControls(&all);
    }
    RasterPixel At(int x, int y) const { return gui->GetBackBuffer()->Row(y)[x]; }
    // The frame whose colour the pixel shows, or 0 for none.
    int FrameAt(int x, int y, int frames = 101) const
    {
        for (int k = 1; k <= frames; ++k)
            if (At(x, y) == FrameColor(k))
                return k;
        return 0;
    }
    template <class C> int FrameAtCentre(const C* control, int frames = 101) const
    {
        const IRECT& r = control->GetRECT();
        return FrameAt((r.L + r.R) / 2, (r.T + r.B) / 2, frames);
    }
    void ClearEvents()
    {
        plug.mEvents.clear();
        plug.mFlagsSeen.clear();
    }

    inline static const IColor kBlackPanel{255, 0, 0, 0};
    WidgetPlug plug;
    WidgetGui* gui;
};

} // namespace widgets
