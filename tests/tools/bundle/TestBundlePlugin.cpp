// The plug-in of the tests' bundle: a gain and a fixed delay that it reports as its latency, so that
// a host's latency compensation shows as output equal to input, and the peak of the input it was fed
// and how many of its samples were not silent, which show what a host's editor plays into it.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gui/framework/IColor.h"
#include "gui/framework/IControl.h"
#include "gui/mac/IGraphicsMac.h"
#include "host/rtas/PluginRTAS.h"

namespace {
constexpr int kLatency = 37;
constexpr int kGuiWidth = 300;
constexpr int kGuiHeight = 200;

// A square whose shade shows its value: the wheel moves it, a click on a two-state one flips it.
class TestKnob : public IControl {
public:
    TestKnob(PluginBase* plug, IRECT rect, int param, bool toggle = false)
        : IControl(plug, IRECTResize::Scaled(rect), param), mToggle(toggle)
    {
    }
    bool Draw(IGraphics* graphics) override
    {
        const IColor color(255, int(255 * GetValue()), 80, 160);
        return graphics->FillRect(&color, &mRECT, nullptr);
    }
    void OnMouseDown(int, int, IMouseMod*) override
    {
        if (mToggle) {
            ApplyUserValue(GetValue() > 0.5 ? 0.0 : 1.0);
        }
    }
    void OnMouseWheel(int, int, IMouseMod*, int delta) override
    {
        ApplyUserValue(std::clamp(GetValue() + 0.1 * delta, 0.0, 1.0));
    }

private:
    bool mToggle;
};

// A swatch that asks the desktop for a colour when clicked; its tooltip tells the colour and how
// many asks were cancelled.
class TestSwatch : public IControl {
public:
    TestSwatch(PluginBase* plug, IRECT rect) : IControl(plug, IRECTResize::Scaled(rect)) { Describe(); }
    bool Draw(IGraphics* graphics) override { return graphics->FillRect(&mColor, &mRECT, nullptr); }
    void OnMouseDown(int, int, IMouseMod*) override
    {
        if (!mPlug->GetGUI()->ChooseColor(&mColor)) {
            ++mCancelled;
        }
        Describe();
        MarkDirty(false);
    }

private:
    void Describe()
    {
        char text[80];
        std::snprintf(text, sizeof text, "colour %d %d %d %d, %d cancelled", mColor.A, mColor.R, mColor.G,
                      mColor.B, mCancelled);
        SetTooltip(text);
    }

    IColor mColor{200, 1, 2, 3};
    int mCancelled = 0;
};

class TestBundlePlugin : public PluginRTAS {
public:
    enum { kMode, kGain, kStages, kScale, kNumParams };

    TestBundlePlugin()
        : PluginRTAS(kNumParams, kNumParams, "2-1 3-2", 1, "Ostrel", "Ostrel", "Velmorande", 1, 0, 0, 0,
                     false, false, false, 1)
    {
        SetPresetFileIdentity("Velmorande", "Ostrel", "1.0.0");
        IParam* mode = GetParam(kMode);
        mode->DefineEnum("Mode", 0, 3);
        mode->AddDisplayText(0, "a");
        mode->AddDisplayText(1, "b");
        mode->AddDisplayText(2, "c");
        GetParam(kGain)->DefineDouble("Gain", 0.0, -24.0, 24.0, 0.1, "dB");
        GetParam(kStages)->DefineInt("Stages", 1, 1, 5);
        IParam* scale = GetParam(kScale);
        scale->DefineEnum("GUI Scale", 0, 2);
        scale->AddDisplayText(0, "100%");
        scale->AddDisplayText(1, "150%");
        auto* gui = new IGraphicsMac(this, kGuiWidth, kGuiHeight, 60);
        ConnectGraphics(gui);
        gui->AddControl(new TestKnob(this, IRECT(0, 0, kGuiWidth, kGuiHeight), -1));
        gui->AddControl(new TestKnob(this, IRECT(20, 20, 80, 80), kGain));
        gui->AddControl(new TestKnob(this, IRECT(100, 20, 160, 80), kScale, true));
        gui->AddControl(new TestSwatch(this, IRECT(200, 100, 280, 180)));
        for (auto& ring : mRings) {
            ring.assign(kLatency, 0.0);
        }
    }

    void ProcessBlock(double** inputs, double** outputs, int frames) override
    {
        if (Latency() != kLatency) {
            UpdateLatency(kLatency);
        }
        const double gain = std::pow(10.0, GetParam(kGain)->Value() / 20.0);
        for (int c = 0; c < NOutChannels(); ++c) {
            for (int s = 0; s < frames; ++s) {
                if (c == 0 && std::fabs(inputs[c][s]) > mInputPeak.load()) {
                    mInputPeak.store(std::fabs(inputs[c][s]));
                }
                if (c == 0 && inputs[c][s] != 0.0) {
                    mSounding.fetch_add(1);
                }
                const double delayed = mRings[c][mPosition[c]];
                mRings[c][mPosition[c]] = inputs[c][s];
                mPosition[c] = (mPosition[c] + 1) % kLatency;
                outputs[c][s] = delayed * gain;
            }
        }
    }

    // The first opening sizes the editor by the GUI scale (one close, message and reopen); a scale
    // change while it is open resizes on the next tick.
    void EditorOpened() override
    {
        if (!mSized) {
            mSized = true;
            ResizeToScale();
        }
    }
    void EditorIdle() override
    {
        if (mSized && mScaleChanged.exchange(false)) {
            ResizeToScale();
        }
        if (mInputPeak.load() != mShownPeak || mSounding.load() != mShownSounding) {
            Describe();
        }
    }
    void ResetProcessing() override
    {
        PluginRTAS::ResetProcessing();
        Describe();
    }
    void ParamChanged(int index) override
    {
        PluginRTAS::ParamChanged(index);
        if (index == kScale) {
            mScaleChanged.store(true);
        }
    }

private:
    // The background's tooltip names the rate the host runs the instance at, the peak of the first
    // input channel as a float's bits (exact, in any locale) and the count of its samples that were not
    // 0, and shows a half as the host's locale writes it.
    void Describe()
    {
        mShownPeak = mInputPeak.load();
        mShownSounding = mSounding.load();
        const float peak = float(mShownPeak);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &peak, sizeof bits);
        char text[120];
        std::snprintf(text, sizeof text, "%d Hz, input peak 0x%08x, %lld sounding, a half is %.1f",
                      int(SampleRate()), unsigned(bits), static_cast<long long>(mShownSounding), 0.5);
        GetGUI()->GetControl(0)->SetTooltip(text);
    }

    void ResizeToScale()
    {
        const double scale = GetParam(kScale)->Value() > 0.5 ? 1.5 : 1.0;
        GetGUI()->ResizeGUI(int(kGuiWidth * scale), int(kGuiHeight * scale), true);
    }

    bool mSized = false;
    std::atomic<bool> mScaleChanged{false};
    std::atomic<double> mInputPeak{0.0}; // of the first channel, since the instance was made
    double mShownPeak = -1.0;
    std::atomic<std::int64_t> mSounding{0}; // the first channel's samples that were not 0, since then
    std::int64_t mShownSounding = -1;
    std::array<std::vector<double>, 2> mRings;
    std::array<int, 2> mPosition{};
};
} // namespace

PluginRTAS* CreatePluginInstance()
{
    return new TestBundlePlugin;
}
