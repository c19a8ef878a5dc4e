// Resampler chains of 2x FFT stages and the chain run.
#include "dsp/resampler/Resampler.h"

#include <algorithm>
#include <cassert>

#include "dsp/resampler/FilterKernelCache.h"

namespace {

// Every stage filters at half the Nyquist frequency of its lower rate.
constexpr double kStageCutoff = 0.5;
// The stage between 2x and 4x has the whole band above 1/4 of its rate to roll off in.
constexpr double kInnerTransitionBand = 34.0;

} // namespace

Resampler::Resampler(double sourceRate, double destinationRate, int maxInput, double transitionBand,
                     double attenuation, int phaseKind, bool powerOfTwoStages)
    : mMaxInput(std::max(maxInput, 0))
{
    // Only power-of-two stages exist; the flag is kept for the callers' argument list.
    (void)powerOfTwoStages;
    const int m = mMaxInput;
    if (sourceRate == destinationRate)
        return;
    if (destinationRate == 2.0 * sourceRate || destinationRate == 4.0 * sourceRate) {
        const bool four = destinationRate == 4.0 * sourceRate;
        AddStage(transitionBand, attenuation, phaseKind, FftFilterStageKind::Up2x, m);
        if (four)
            AddStage(kInnerTransitionBand, attenuation, phaseKind, FftFilterStageKind::Up2x, 2 * m);
        mWorkA.assign(2 * static_cast<size_t>(m), 0.0);
        if (four)
            mWorkB.assign(4 * static_cast<size_t>(m), 0.0);
        return;
    }
    if (sourceRate == 2.0 * destinationRate || sourceRate == 4.0 * destinationRate) {
        if (sourceRate == 4.0 * destinationRate) {
            AddStage(kInnerTransitionBand, attenuation, phaseKind, FftFilterStageKind::Down2x, m);
            AddStage(transitionBand, attenuation, phaseKind, FftFilterStageKind::Down2x, (m + 1) / 2);
        } else {
            AddStage(transitionBand, attenuation, phaseKind, FftFilterStageKind::Down2x, m);
        }
        return;
    }
    assert(false && "only the ratios 1, 2 and 4 are supported");
}

Resampler::~Resampler()
{
    mWorkA.clear();
    mWorkA.shrink_to_fit();
    mWorkB.clear();
    mWorkB.shrink_to_fit();
    // Stages are destroyed by the member array from the last slot to the first.
}

void Resampler::AddStage(double transitionBand, double attenuation, int phaseKind, FftFilterStageKind kind,
                         int maxInput)
{
    FftFilterStage& stage = mStages[mStageCount];
    stage.Init(FilterKernelCache::Acquire(kStageCutoff, transitionBand, attenuation, phaseKind), kind);
    stage.SetMaxInput(maxInput);
    ++mStageCount;
}

int Resampler::Process(double* buffer, int n, double** result)
{
    if (n < 0 || n > mMaxInput)
        return 0;
    double* in = buffer;
    int count = n;
    for (int i = 0; i < mStageCount; ++i) {
        double* work = (i % 2 == 0) ? WorkBufferA() : WorkBufferB();
        double* out = work != nullptr ? work : buffer;
        count = mStages[i].Process(in, &out, count);
        in = out;
    }
    *result = in;
    return count;
}

void Resampler::Reset()
{
    for (int i = 0; i < mStageCount; ++i)
        mStages[i].Reset();
}
