// The plug-in's latency: the oversampling chains plus the look-ahead of every switched-on limiter,
// and the delays that must follow the limiter part.
#include <algorithm>

#include "plugin/Ostrel.h"

namespace {

// Host ids that hear a new latency at once rather than at the next processed block.
constexpr int kImmediateLatencyHosts[] = {26, 7, 32, 40, 21};

} // namespace

int Ostrel::OversamplingLatency() const
{
    if (mOs.factor == 1 || mOs.downChains.empty() || !mOs.downChains[0]) {
        return 0;
    }
    // Walk the down chain from its host-rate end back to its input, in host-rate samples.
    const Resampler& chain = *mOs.downChains[0];
    int d = 0;
    for (int i = chain.StageCount() - 1; i >= 0; --i) {
        const FftFilterStage& stage = chain.Stage(i);
        const int latency = stage.Latency();
        if (stage.Kind() == FftFilterStageKind::Down2x) {
            d = latency + 2 * d;
        } else {
            d = (latency + d) / 2;
        }
    }
    // The up chain mirrors the down chain: at 4x the round trip is half of the walk.
    return mOs.factor == 2 ? d : d / 2;
}

int Ostrel::LimiterLatency() const
{
    int latency = 0;
    for (const LimiterModule& limit : mModules.limit) {
        if (limit.strip.offon != 0) {
            latency += limit.limiter.LatencySamples();
        }
    }
    return latency;
}

int Ostrel::ComputeLatency() const
{
    // The limiters' delays are added before the conversion to host samples, so their fractions of a
    // host sample add up as they do in the signal.
    return OversamplingLatency() + LimiterLatency() / mOs.factor;
}

void Ostrel::SetupLoudnessMatcher()
{
    // The output the matcher compares lags the chain input by the limiters' look-ahead at the
    // processing rate; the oversampling chains lie outside both of its inputs.
    mDsp.loudnessMatcherDelay = LimiterLatency();
    mDsp.loudnessMatcher.Setup(mSettings.loudnessMatchMode, mDsp.loudnessMatcherDelay, ProcessingRate());
}

void Ostrel::ApplyLimiterDelays()
{
    const int delay = LimiterLatency();
    if (mDsp.loudnessMatcherDelay != delay) {
        SetupLoudnessMatcher();
    }
    for (DelayRing& ring : mBypassRings) {
        ring.SetDelay(delay);
    }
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
