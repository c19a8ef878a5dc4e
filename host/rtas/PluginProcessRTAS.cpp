// Real-time process: sub-block rendering with host bypass, the delay answer and the creator.
#include "host/rtas/PluginProcessRTAS.h"

#include <algorithm>
#include <array>

#include "core/IParam.h"
#include "host/rtas/PluginGroup.h"

// Makes the host's process object and renders its audio in pieces no longer than the plug-in's
// block, each one processed or bypassed. The constructor attaches the plug-in to this process,
// which can happen only once the base constructor has made it. Latency and automation answers are
// taken from the same plug-in.
CEffectProcess* CreateProcessInstance()
{
    return new PluginProcessRTAS(PluginGroup::kPluginCode);
}

PluginProcessRTAS::PluginProcessRTAS(FourCC plugInId, PluginFactory factory)
    : PluginProcess(plugInId, factory)
{
    if (GetPlugIn()) {
        GetPlugIn()->AttachHostProcess(this);
    }
}

void PluginProcessRTAS::RenderHostBlock(float** inputs, float** outputs, int frames)
{
    PluginRTAS* plugIn = GetPlugIn();
    if (!plugIn) {
        return;
    }
    // A connected side-chain counts as one more input, and both counts are capped at the size of
    // the pointer arrays.
    const int inputCount = std::min(MainInputCount() + (IsSideChainConnected() ? 1 : 0), kMaxHostBuffers);
    const int outputCount = std::min(OutputCount(), kMaxHostBuffers);
    // A step of 0 would keep the loop below from ever advancing.
    const int block = std::max(1, plugIn->BlockSize());
    std::array<float*, kMaxHostBuffers> in{};
    std::array<float*, kMaxHostBuffers> out{};
    plugIn->ConnectHostChannels(MainInputCount(), OutputCount());
    for (int done = 0; done < frames; done += block) {
        // With 1200 frames and a block of 512, the pieces are 512, 512 and 176.
        const int n = std::min(block, frames - done);
        for (int i = 0; i < inputCount; ++i) {
            in[i] = inputs[i] + done;
        }
        for (int o = 0; o < outputCount; ++o) {
            out[o] = outputs[o] + done;
        }
        if (IsBypassed()) {
            plugIn->ProcessHostBlockBypassed(in.data(), out.data(), n);
        } else {
            plugIn->ProcessHostBlock(in.data(), out.data(), n);
        }
    }
}

int PluginProcessRTAS::HostLatency(int* samples)
{
    *samples = GetPlugIn() ? GetPlugIn()->Latency() : 0;
    return kStatusOK;
}

int PluginProcessRTAS::ControlAutomatable(int index, std::int16_t* answer)
{
    // Control 2 is parameter 0.
    const IParam* param =
        GetPlugIn() ? GetPlugIn()->GetParam(index - PluginRTAS::kFirstParamControl) : nullptr;
    if (index == kMasterBypassIndex) {
        *answer = 1;
    } else {
        *answer = param && param->CanAutomate() ? 1 : 0;
    }
    return kStatusOK;
}
