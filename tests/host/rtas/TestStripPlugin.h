// A small plug-in on the RTAS base for the binding's tests: five parameters of every kind, a
// processing callback that shows what reached each input, and counters for the hooks.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/rtas/PluginRTAS.h"

class TestStripPlugin : public PluginRTAS {
public:
    enum { kMode, kGain, kStages, kCeiling, kSwitch, kNumParams };
    static constexpr int kMaxFrames = 4096;
    // Texts of kMode, defined out of value order as the plug-in's display-mode list is.
    static constexpr const char* kModeTexts[] = {"Gate1", "Gate2", "Deesser1", "Deesser2", "Comp1"};
    static inline int sLiving = 0;

    TestStripPlugin()
        : PluginRTAS(kNumParams, kNumParams, "2-1 3-2", 3, "Ostrel", "Ostrel", "Velmorande", 1, 0, 0, 0,
                     false, false, false, 1)
    {
        ++sLiving;
        SetPresetFileIdentity("Velmorande", "Ostrel", "1.0.0");
        IParam* mode = GetParam(kMode);
        mode->DefineEnum("Module Display Mode", 2, 5);
        for (int value : {4, 0, 1, 2, 3}) {
            mode->AddDisplayText(value, kModeTexts[value]);
        }
        GetParam(kGain)->DefineDouble("Gain", 0.0, -12.0, 12.0, 0.1, "dB");
        GetParam(kGain)->SetValue(3.0); // as a loaded default preset file would leave it
        GetParam(kStages)->DefineInt("Stages", 1, 1, 5);
        GetParam(kCeiling)->DefineDouble("Clip Ceiling", -0.3, -60.0, 0.0, -0.1, "dB");
        IParam* toggle = GetParam(kSwitch);
        toggle->DefineEnum("Clip Off/On", 1, 2);
        toggle->AddDisplayText(0, "off");
        toggle->AddDisplayText(1, "on");
        for (auto& seen : mSeen) {
            seen.assign(kMaxFrames, 0.0);
        }
    }
    ~TestStripPlugin() override { --sLiving; }

    void ParamChanged(int index) override
    {
        PluginRTAS::ParamChanged(index);
        mChanged.push_back(index);
    }
    void ResetProcessing() override
    {
        PluginRTAS::ResetProcessing();
        ++mResets;
    }
    // Output k = input k; every input's samples are kept for the test to look at.
    void ProcessBlock(double** inputs, double** outputs, int frames) override
    {
        ++mBlocks;
        mLargestBlock = std::max(mLargestBlock, frames);
        for (int c = 0; c < NInChannels(); ++c) {
            for (int s = 0; s < frames && mSeenCount + s < kMaxFrames; ++s) {
                mSeen[c][mSeenCount + s] = inputs[c][s];
            }
        }
        mSeenCount += frames;
        for (int c = 0; c < NOutChannels(); ++c) {
            for (int s = 0; s < frames; ++s) {
                outputs[c][s] = inputs[c][s];
            }
        }
    }

    std::vector<int> mChanged;
    int mResets = 0;
    int mBlocks = 0;
    int mLargestBlock = 0;
    int mSeenCount = 0;
    std::array<std::vector<double>, 3> mSeen;
};
