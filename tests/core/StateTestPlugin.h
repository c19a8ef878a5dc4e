// A small plug-in for the state and preset tests: eight parameters of every kind (one global, one
// name that needs escaping, two sharing a name), five preset slots, the product's identity texts.
#pragma once

#include <vector>

#include "tests/core/RecordingPlugin.h"

// Gives the tests parameters that differ in type, range and default, and records the callbacks
// that reach the plug-in. The constructor defines each parameter by its enum index; tests then
// write with Set, read with Value or Values, and inspect mChanged and mRecalls. Nothing here
// clears those two records, so they accumulate over the object's life.
class StateTestPlugin : public RecordingPlugin {
public:
    // kNumParams must stay last, because its value, 8, is the parameter count given to the base.
    enum { kBypass, kInVolume, kRatio, kMode, kTrim, kDupFirst, kDupSecond, kFreq, kNumParams };

    explicit StateTestPlugin(int nPresets = 5) : RecordingPlugin(kNumParams, "2-1 3-2", 0, 256, nPresets)
    {
        SetPresetFileIdentity("Velmorande", "Ostrel", "1.4.13");
        GetParam(kBypass)->DefineEnum("Bypass", 0, 2);
        GetParam(kBypass)->SetIsPresetParam(false);
        GetParam(kInVolume)->DefineDouble("In Volume L", 0.0, -24.0, 24.0, 0.1, "dB");
        GetParam(kRatio)->DefineDouble("Comp0 Ratio", 4.0, 1.0, 20.0, 0.01);
        GetParam(kMode)->DefineEnum("Mode", 1, 3);
        GetParam(kTrim)->DefineDouble("Trim & <Gain> \"x\" 'y'", 0.0, -12.0, 12.0, 0.5);
        // The defaults 5 and 7 tell the two same-named parameters apart.
        GetParam(kDupFirst)->DefineInt("Dup", 5, 0, 10);
        GetParam(kDupSecond)->DefineInt("Dup", 7, 0, 10);
        GetParam(kFreq)->DefineDouble("Freq", 1000.0, 20.0, 20000.0, 1.0, "Hz");
    }

    void ParamChanged(int index) override
    {
        RecordingPlugin::ParamChanged(index);
        mChanged.push_back(index);
    }
    void PresetRecalled() override { ++mRecalls; }

    // Unlike Set, this has no null check, so index must name an existing parameter.
    double Value(int index) const { return GetParam(index)->Value(); }
    void Set(int index, double value)
    {
        if (IParam* param = GetParam(index))
            param->SetValue(value);
    }
    std::vector<double> Values() const
    {
        std::vector<double> v;
        for (int i = 0; i < NParams(); ++i)
            v.push_back(Value(i));
        return v;
    }

    std::vector<int> mChanged;
    int mRecalls = 0;
};
