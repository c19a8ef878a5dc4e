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
    // A NaN rate never equals itself, so it counts as a change.
    if (SampleRate() != mEngineSampleRate || BlockSize() != mEngineBlockSize) {
        mEngineSampleRate = SampleRate();
        mEngineBlockSize = BlockSize();
        ReinitDSP();
    }
}

void Ostrel::ReinitDSP()
{
    std::lock_guard<RecMutex> lock(PluginLock());
    StripEngine::ReinitDSP();
}

void Ostrel::ClearProcessingHistory()
{
    StripEngine::ClearProcessingHistory();
}

void Ostrel::ProcessBlock(double** inputs, double** outputs, int frames)
{
    if (mLatencySamples != Latency()) {
        UpdateLatency(mLatencySamples); // the one allocation the render path allows
    }
    int connectedInputs = 0;
    for (int k = 0; k < mDeclaredInputs; ++k) {
        connectedInputs += InputIsConnected(k) ? 1 : 0;
    }
    int connectedOutputs = 0;
    for (int k = 0; k < mDeclaredOutputs; ++k) {
        connectedOutputs += OutputIsConnected(k) ? 1 : 0;
    }
    Process(inputs, outputs, frames, connectedInputs, connectedOutputs);
}

double Ostrel::GainReductionDb()
{
    return StripEngine::GainReductionDb();
}

void Ostrel::ApplyLatencyTail()
{
    mLatencySamples = ComputeLatency();
    // Compared with what the rings and the matcher hold rather than with the reported latency, so a
    // limiter switched on and off again between two blocks leaves no delay behind.
    ApplyLimiterDelays();
    ReportLatencyAfterParamChange(mLatencySamples);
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
