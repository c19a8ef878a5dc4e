// StripEngine latency: the oversampling chains plus the look-ahead of every switched-on limiter, and
// the delays that must follow the limiter part.
#include <algorithm>

#include "engine/StripEngine.h"

int StripEngine::OversamplingLatency() const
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

int StripEngine::LimiterLatency() const
{
    int latency = 0;
    for (const LimiterModule& limit : mModules.limit) {
        if (limit.strip.offon != 0) {
            latency += limit.limiter.LatencySamples();
        }
    }
    return latency;
}

int StripEngine::ComputeLatency() const
{
    // The limiters' delays are added before the conversion to host samples, so their fractions of a
    // host sample add up as they do in the signal.
    return OversamplingLatency() + LimiterLatency() / mOs.factor;
}

void StripEngine::SetupLoudnessMatcher()
{
    // The output the matcher compares lags the chain input by the limiters' look-ahead at the
    // processing rate; the oversampling chains lie outside both of its inputs.
    mDsp.loudnessMatcherDelay = LimiterLatency();
    mDsp.loudnessMatcher.Setup(mSettings.loudnessMatchMode, mDsp.loudnessMatcherDelay, ProcessingRate());
}

void StripEngine::ApplyLimiterDelays()
{
    const int delay = LimiterLatency();
    if (mDsp.loudnessMatcherDelay != delay) {
        SetupLoudnessMatcher();
    }
    for (DelayRing& ring : mBypassRings) {
        ring.SetDelay(delay);
    }
}
