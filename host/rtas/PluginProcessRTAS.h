// The process object as the real-time library sees it: render entry, delay answer and automation.
#pragma once

#include "host/rtas/PluginProcess.h"
#include "platform/rtas/CEffectProcessRTAS.h"

class PluginProcessRTAS : public PluginProcess, public CEffectProcessRTAS {
public:
    // Makes the plug-in with the factory (the plug-in class's CreatePluginInstance for the host's
    // instances) and attaches it to this process.
    explicit PluginProcessRTAS(FourCC plugInId, PluginFactory factory = &CreatePluginInstance);

    // Renders in sub-blocks of at most the host block size; without a plug-in the outputs stay as
    // they are.
    void RenderHostBlock(float** inputs, float** outputs, int frames) override;
    int HostLatency(int* samples) override;
    // 1 for the master bypass, the parameter's can-automate flag for its control, 0 otherwise.
    int ControlAutomatable(int index, std::int16_t* answer) override;
    int HostBlockSize() override { return MaxBlockSize(); }

    // Most host buffers one render call passes (main inputs and side-chain, or outputs).
    static constexpr int kMaxHostBuffers = 16;
};

// The creator of every effect type: a new process for the plug-in id.
CEffectProcess* CreateProcessInstance();
