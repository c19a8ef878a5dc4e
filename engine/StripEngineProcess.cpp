// StripEngine processing, one block: channel and side-chain map, oversampling around the chain, and the
// strip's own bypass with its delay-compensated dry path.
#include <algorithm>
#include <cstring>

#include "core/ChannelArrays.h"
#include "engine/StripEngine.h"
#include "platform/rtas/DenormalGuard.h"

namespace {

// The modules whose side-chain can be external.
constexpr int kSideChainModules[] = {kModComp1, kModComp2, kModGate1, kModGate2, kModDeesser1, kModDeesser2};

// Which input each chain channel reads: main left, main right, side-chain left, side-chain right.
struct ChannelMap {
    int mainLeft, mainRight, sideLeft, sideRight;
};

ChannelMap MapChannels(bool external, int inputsUsed, int outputsConnected)
{
    const int I = inputsUsed;
    const int O = outputsConnected;
    if (external) {
        if (I == 1 && O == 1) {
            return {0, 0, 0, 0};
        }
        if (I == 2 && O == 1) {
            return {0, 0, 1, 1};
        }
        if (I == 3 && O == 2) {
            return {0, 1, 2, 2};
        }
        if (I == 4 && O == 2) {
            return {0, 1, 2, 3};
        }
        return {0, 1, 0, 1};
    }
    if (O == 2 && (I == 2 || I == 3 || I == 4)) {
        return {0, 1, 0, 1};
    }
    return {0, 0, 0, 0};
}

} // namespace

bool StripEngine::AnySideChainExternal() const
{
    for (const int module : kSideChainModules) {
        if (mModules.Strip(module).SCMode == 1) {
            return true;
        }
    }
    return false;
}

void StripEngine::Process(double** inputs, double** outputs, int frames, int connectedInputs,
                          int connectedOutputs)
{
    const DenormalGuard denormals;
    const int inputsUsed = AnySideChainExternal() ? connectedInputs : connectedOutputs;

    if (mOs.factor == 1 || mOs.upChains.empty() || mOs.downChains.empty()) {
        ProcessSamples(inputs, outputs, frames, inputsUsed, connectedOutputs, mDeclaredInputs);
        return;
    }
    // Longer blocks than the oversampling buffers hold run in pieces that fit.
    for (int offset = 0; offset < frames; offset += mOs.blockCapacity) {
        const int piece = std::min(frames - offset, mOs.blockCapacity);
        ProcessOversampledPiece(inputs, outputs, offset, piece, inputsUsed, connectedInputs,
                                connectedOutputs);
    }
}

void StripEngine::ProcessOversampledPiece(double** inputs, double** outputs, int offset, int frames,
                                          int inputsUsed, int connectedInputs, int connectedOutputs)
{
    // Every connected input is up-sampled on every block, whether a module listens to it or not:
    // the chains then stay in step, and switching to an external side-chain loses no samples.
    const int upCount = std::clamp(connectedInputs, 1, int(mOs.upChains.size()));
    int upSampled = 0;
    for (int k = 0; k < upCount; ++k) {
        CopySamplesAt(inputs[k] + offset, mOs.inputBuffers[k].get(), frames, 0);
        const int n = mOs.upChains[k]->Process(mOs.inputBuffers[k].get(), frames, &mOs.upSampled[k]);
        upSampled = k == 0 ? n : std::min(upSampled, n);
    }
    double* outBuffers[2] = {mOs.outputBuffers[0].get(),
                             mOs.outputBuffers[std::min(1, mOs.outputs - 1)].get()};
    ProcessSamples(mOs.upSampled.data(), outBuffers, upSampled, inputsUsed, connectedOutputs, upCount);
    if (connectedOutputs == 0) {
        return;
    }
    int downSampled = 0;
    const int downCount = std::min(connectedOutputs, int(mOs.downChains.size()));
    for (int k = 0; k < downCount; ++k) {
        downSampled = mOs.downChains[k]->Process(mOs.outputBuffers[k].get(), upSampled, &mOs.downSampled[k]);
    }
    if (downSampled != frames) {
        // The chains are still filling after a rebuild: silence rather than a short block.
        for (int k = 0; k < mDeclaredOutputs; ++k) {
            std::memset(outputs[k] + offset, 0, sizeof(double) * size_t(frames));
        }
        return;
    }
    for (int k = 0; k < downCount; ++k) {
        CopySamplesAt(mOs.downSampled[k], outputs[k], frames, offset);
    }
}

void StripEngine::ProcessSamples(double** inputs, double** outputs, int frames, int inputsUsed,
                                 int outputsConnected, int inputsAvailable)
{
    const ChannelMap map = MapChannels(AnySideChainExternal(), inputsUsed, outputsConnected);
    // A row that names an input the caller does not have reads the first one instead.
    auto input = [&](int k) { return inputs[k < inputsAvailable ? k : 0]; };
    const double* inL = input(map.mainLeft);
    const double* inR = input(map.mainRight);
    const double* scL = input(map.sideLeft);
    const double* scR = input(map.sideRight);
    double* outL = outputs[0];
    double* outR = outputsConnected == 1 ? outputs[0] : outputs[1];

    DelayRing& ringL = mBypassRings[0];
    DelayRing& ringR = mBypassRings[1];
    if (mSettings.bypass == 1) {
        for (int i = 0; i < frames; ++i) {
            const double L = ringL.Step(inL[i]);
            const double R = ringR.Step(inR[i]);
            // With one output both names point at it, so it carries the right channel's result.
            outL[i] = L;
            outR[i] = R;
            UpdateMeterDisplay();
        }
        return;
    }
    double L[kChainChunk];
    double R[kChainChunk];
    for (int at = 0; at < frames;) {
        const int n = ChainChunkLength(frames - at);
        for (int i = 0; i < n; ++i) {
            L[i] = inL[at + i];
            R[i] = inR[at + i];
            ringL.Feed(L[i]);
            ringR.Feed(R[i]);
        }
        ProcessModuleChain(L, R, scL + at, scR + at, n);
        std::copy(L, L + n, outL + at);
        std::copy(R, R + n, outR + at);
        AdvanceMeterDisplay(n);
        at += n;
    }
}
