// StripEngine oversampling: the per-channel chains and their buffers, built for one factor and freed whole.
#include "engine/StripEngine.h"

namespace {

// Buffers hold at least this many host-rate samples, so any block the host sends fits.
constexpr int kMinBlockCapacity = 8192;
constexpr double kTransitionBandPercent = 4.0;
constexpr double kStopBandDb = 63.5;
constexpr int kPhaseKind = 0;

} // namespace

void StripEngine::BuildOversamplers(int factor)
{
    const double rate = mEngineSampleRate;
    mOs.inputs = mDeclaredInputs;
    mOs.outputs = mDeclaredOutputs;
    mOs.blockCapacity = mEngineBlockSize > kMinBlockCapacity - 1 ? mEngineBlockSize : kMinBlockCapacity;
    mOs.outputCapacity = factor * mOs.blockCapacity;

    mOs.inputBuffers.reserve(mOs.inputs);
    mOs.upChains.reserve(mOs.inputs);
    mOs.upSampled.assign(mOs.inputs, nullptr);
    mOs.outputBuffers.reserve(mOs.outputs);
    mOs.downChains.reserve(mOs.outputs);
    mOs.downSampled.assign(mOs.outputs, nullptr);

    for (int k = 0; k < mOs.inputs; ++k) {
        mOs.inputBuffers.emplace_back(new double[mOs.blockCapacity]());
        mOs.upChains.push_back(std::make_unique<Resampler>(
            rate, factor * rate, mOs.blockCapacity, kTransitionBandPercent, kStopBandDb, kPhaseKind, true));
        mOs.upChains.back()->Reset();
    }
    for (int k = 0; k < mOs.outputs; ++k) {
        mOs.outputBuffers.emplace_back(new double[mOs.outputCapacity]());
        mOs.downChains.push_back(std::make_unique<Resampler>(
            factor * rate, rate, mOs.outputCapacity, kTransitionBandPercent, kStopBandDb, kPhaseKind, true));
        mOs.downChains.back()->Reset();
    }
}

void StripEngine::FreeOversamplers()
{
    mOs.inputBuffers.clear();
    mOs.outputBuffers.clear();
    // Chains go last to first, handing their kernels and workspaces back to the shared caches.
    while (!mOs.upChains.empty()) {
        mOs.upChains.pop_back();
    }
    while (!mOs.downChains.empty()) {
        mOs.downChains.pop_back();
    }
    mOs.upSampled.clear();
    mOs.downSampled.clear();
}
