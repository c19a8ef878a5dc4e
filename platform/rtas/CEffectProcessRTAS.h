// The host library's real-time effect process: the render call, the delay question and automation.
#pragma once

#include <cstdint>

#include "platform/rtas/CEffectProcess.h"

class CEffectProcessRTAS : public virtual CEffectProcess {
public:
    CEffectProcessRTAS() = default;

    // The library's render entry: denormals are flushed for the whole call, then RenderHostBlock
    // runs. kStatusBadArgument for missing buffers or a negative frame count (nothing rendered).
    int RenderAudio(float** inputs, float** outputs, int frames);

    // --- Operations the library calls; the plug-in's process overrides them. ---
    virtual void RenderHostBlock(float** /*inputs*/, float** /*outputs*/, int /*frames*/) {}
    virtual int HostLatency(int* samples);
    // The control's own automatable flag; 0 for an index that is not a valid control.
    virtual int ControlAutomatable(int index, std::int16_t* answer);
};
