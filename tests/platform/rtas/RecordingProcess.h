// A small library process for the library's own tests: records what the library calls on it.
#pragma once

#include <vector>

#include "platform/rtas/CEffectProcessRTAS.h"
#include "platform/rtas/CPluginControl_Linear.h"
#include "platform/rtas/CPluginControl_OnOff.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

// Stands in for a plug-in: it publishes three controls, doubles its audio, and keeps what the
// library calls on it in public fields for tests to read. Controls get their indices from the
// order of adding, so tests rely on bypass, gain and mode being 1, 2 and 3.
class RecordingProcess : public CEffectProcessRTAS {
public:
    static constexpr int kLatency = 7;

    void PublishHostControls() override
    {
        AddControl(std::make_unique<CPluginControl_OnOff>(MakeFourCC("bypa"), "Master Bypass", false, true));
        // Index 1 is the control just added, as indices count from one.
        SetMasterBypassIndex(1);
        AddControl(
            std::make_unique<CPluginControl_Linear>(MakeFourCC("gain"), "Gain", -12.0, 12.0, 0.1, 0.0, true));
        AddControl(std::make_unique<CPluginControl_List>(MakeFourCC("mode"), "Mode",
                                                         std::vector<std::string>{"a", "b", "c"}, 1, false));
    }
    void ApplyHostControlChange(int index) override { changes.push_back(index); }
    void SideChainConnected() override
    {
        // The base's handling is kept; the count only adds to it.
        CEffectProcessRTAS::SideChainConnected();
        ++sideChainNotices;
    }
    void RenderHostBlock(float** inputs, float** outputs, int frames) override
    {
#if defined(__SSE__) || defined(__x86_64__)
        // Read inside the call, since the caller's state is back once rendering returns.
        csrDuringRender = _mm_getcsr();
#endif
        for (int i = 0; i < frames; ++i) {
            // Only channel 0 is processed, so both arrays need at least one buffer.
            outputs[0][i] = 2.0f * inputs[0][i];
        }
        renderedFrames += frames;
    }
    int HostLatency(int* samples) override
    {
        *samples = kLatency;
        return 0;
    }

    std::vector<int> changes;
    int sideChainNotices = 0;
    int renderedFrames = 0;
    unsigned csrDuringRender = 0;
};
