// The plug-in of the tests' bundle: a gain and a fixed delay that it reports as its latency, so that
// a host's latency compensation shows as output equal to input.
#include <array>
#include <cmath>
#include <vector>

#include "host/rtas/PluginRTAS.h"

namespace {
constexpr int kLatency = 37;

class TestBundlePlugin : public PluginRTAS {
public:
    enum { kMode, kGain, kStages, kNumParams };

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
                const double delayed = mRings[c][mPosition[c]];
                mRings[c][mPosition[c]] = inputs[c][s];
                mPosition[c] = (mPosition[c] + 1) % kLatency;
                outputs[c][s] = delayed * gain;
            }
        }
    }

private:
    std::array<std::vector<double>, 2> mRings;
    std::array<int, 2> mPosition{};
};
} // namespace

PluginRTAS* CreatePluginInstance()
{
    return new TestBundlePlugin;
}
