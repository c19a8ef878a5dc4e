// RTAS plug-in base, render side: channel connection, processed and bypassed blocks, side-chain.
#include "host/rtas/PluginRTAS.h"

void PluginRTAS::ConnectHostChannels(int mainInputs, int outputs)
{
    const int inputs = mainInputs + (mSideChainConnected ? 1 : 0);
    MarkInputsConnected(0, inputs, true);
    MarkInputsConnected(inputs, NInChannels() - inputs, false);
    MarkOutputsConnected(0, outputs, true);
    MarkOutputsConnected(outputs, NOutChannels() - outputs, false);
}

namespace {
// One block under the plug-in lock: the host's buffers go to the connected channels in order.
void RenderLocked(PluginRTAS& plugIn, float** inputs, float** outputs, int frames, bool bypassed)
{
    RecMutex::Guard lock(plugIn.PluginLock());
    plugIn.ImportHostInputs(0, plugIn.NInChannels(), inputs, frames);
    plugIn.BindHostOutputs(0, plugIn.NOutChannels(), outputs);
    plugIn.SetHostBypassed(bypassed);
    if (bypassed) {
        plugIn.RenderBypassed(frames);
    } else {
        plugIn.RenderProcessed(frames);
    }
}
} // namespace

void PluginRTAS::ProcessHostBlock(float** inputs, float** outputs, int frames)
{
    RenderLocked(*this, inputs, outputs, frames, false);
}

void PluginRTAS::ProcessHostBlockBypassed(float** inputs, float** outputs, int frames)
{
    RenderLocked(*this, inputs, outputs, frames, true);
}

void PluginRTAS::MarkSideChainConnection(bool connected)
{
    // Under the lock, so that the zeroing never overlaps a block rendering on another thread.
    RecMutex::Guard lock(PluginLock());
    if (connected != mSideChainConnected) {
        ClearChannelBuffers();
        mSideChainConnected = connected;
    }
}
