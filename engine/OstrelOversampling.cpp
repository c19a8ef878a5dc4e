// The per-channel oversampling chains and their buffers, built for one factor and freed whole.
#include "plugin/Ostrel.h"

namespace {

// Buffers hold at least this many host-rate samples, so any block the host sends fits.
constexpr int kMinBlockCapacity = 8192;
constexpr double kTransitionBandPercent = 4.0;
constexpr double kStopBandDb = 63.5;
constexpr int kPhaseKind = 0;

} // namespace

void Ostrel::BuildOversamplers(int factor)
{
    const double rate = mEngineSampleRate;
    mOsInputs = mDeclaredInputs;
    mOsOutputs = mDeclaredOutputs;
    mOsBlockCapacity = mEngineBlockSize > kMinBlockCapacity - 1 ? mEngineBlockSize : kMinBlockCapacity;
    mOsOutputCapacity = factor * mOsBlockCapacity;

    mOsInputBuffers.reserve(mOsInputs);
    mUpChains.reserve(mOsInputs);
    mUpSampled.assign(mOsInputs, nullptr);
    mOsOutputBuffers.reserve(mOsOutputs);
    mDownChains.reserve(mOsOutputs);
    mDownSampled.assign(mOsOutputs, nullptr);

    for (int k = 0; k < mOsInputs; ++k) {
        mOsInputBuffers.emplace_back(new double[mOsBlockCapacity]());
        mUpChains.push_back(std::make_unique<Resampler>(
            rate, factor * rate, mOsBlockCapacity, kTransitionBandPercent, kStopBandDb, kPhaseKind, true));
        mUpChains.back()->Reset();
    }
    for (int k = 0; k < mOsOutputs; ++k) {
        mOsOutputBuffers.emplace_back(new double[mOsOutputCapacity]());
        mDownChains.push_back(std::make_unique<Resampler>(
            factor * rate, rate, mOsOutputCapacity, kTransitionBandPercent, kStopBandDb, kPhaseKind, true));
        mDownChains.back()->Reset();
    }
}

void Ostrel::FreeOversamplers()
{
    mOsInputBuffers.clear();
    mOsOutputBuffers.clear();
    // Chains go last to first, handing their kernels and workspaces back to the shared caches.
    while (!mUpChains.empty()) {
        mUpChains.pop_back();
    }
    while (!mDownChains.empty()) {
        mDownChains.pop_back();
    }
    mUpSampled.clear();
    mDownSampled.clear();
}
