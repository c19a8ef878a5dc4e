// The plug-in's host hooks around its engine: set-up under the plug-in lock, the processing callback
// with its latency report and connected channels, and the latency report after a parameter change.
#include <algorithm>
#include <iterator>
#include <mutex>

#include "plugin/Ostrel.h"

namespace {

// Host ids that hear a new latency at once rather than at the next processed block.
constexpr int kImmediateLatencyHosts[] = {26, 7, 32, 40, 21};

} // namespace

void Ostrel::ResetProcessing()
{
    std::lock_guard<RecMutex> lock(PluginLock());
    if (mEngine.TakeHostFormat(SampleRate(), BlockSize())) {
        ReinitDSP();
    }
}

void Ostrel::ReinitDSP()
{
    std::lock_guard<RecMutex> lock(PluginLock());
    mEngine.ReinitDSP();
}

void Ostrel::ProcessBlock(double** inputs, double** outputs, int frames)
{
    const int latency = mEngine.LatencySamples();
    if (latency != Latency()) {
        UpdateLatency(latency); // the one allocation the render path allows
    }
    int connectedInputs = 0;
    for (int k = 0; k < mEngine.DeclaredInputs(); ++k) {
        connectedInputs += InputIsConnected(k) ? 1 : 0;
    }
    int connectedOutputs = 0;
    for (int k = 0; k < mEngine.DeclaredOutputs(); ++k) {
        connectedOutputs += OutputIsConnected(k) ? 1 : 0;
    }
    mEngine.Process(inputs, outputs, frames, connectedInputs, connectedOutputs);
}

void Ostrel::ApplyLatencyTail()
{
    mEngine.RecomputeLatency();
    // Compared with what the rings and the matcher hold rather than with the reported latency, so a
    // limiter switched on and off again between two blocks leaves no delay behind.
    mEngine.ApplyLimiterDelays();
    ReportLatencyAfterParamChange(mEngine.LatencySamples());
}

void Ostrel::ReportLatencyAfterParamChange(int latency)
{
    const int host = HostId();
    if (std::find(std::begin(kImmediateLatencyHosts), std::end(kImmediateLatencyHosts), host) ==
        std::end(kImmediateLatencyHosts)) {
        return;
    }
    if (latency != Latency()) {
        UpdateLatency(latency);
    }
}
