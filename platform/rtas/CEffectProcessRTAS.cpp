// Real-time effect process: the render entry with flushed denormals.
#include "platform/rtas/CEffectProcessRTAS.h"

#include "platform/rtas/DenormalGuard.h"

int CEffectProcessRTAS::RenderAudio(float** inputs, float** outputs, int frames)
{
    // A call with 0 frames may pass null buffers and still reaches RenderHostBlock, so overrides
    // must not touch the buffers then.
    if (frames < 0 || (frames > 0 && (!inputs || !outputs))) {
        return kStatusBadArgument;
    }
    // The guard is a local object, so it stays in force until RenderHostBlock has returned.
    DenormalGuard flush;
    RenderHostBlock(inputs, outputs, frames);
    return kStatusOK;
}

int CEffectProcessRTAS::HostLatency(int* samples)
{
    *samples = 0;
    return kStatusOK;
}

int CEffectProcessRTAS::ControlAutomatable(int index, std::int16_t* answer)
{
    const CPluginControl* control = GetControl(index);
    *answer = control && control->IsAutomatable() ? 1 : 0;
    return kStatusOK;
}
