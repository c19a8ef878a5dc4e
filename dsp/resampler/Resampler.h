// Sample-rate converter of one channel for 2x and 4x oversampling: a chain of one or two FFT stages.
#pragma once

#include <vector>

#include "dsp/resampler/FftFilterStage.h"

class Resampler {
public:
    static constexpr int kMaxStages = 8;

    // Builds the chain from sourceRate to destinationRate for at most maxInput samples per call at
    // the source rate. Up by 2 or 4: one or two 2x up stages and work buffers A (2M) and B (4M, 4x
    // only); down by 2 or 4: one or two 2x down stages that run in the caller's buffer. The stage on
    // the source/destination-rate side uses transitionBand, the one on the 4x side 34 %. Equal rates
    // give an empty chain. Other ratios are not used by the plug-in: refused by an assertion, and
    // with assertions off they give an empty chain. Every stage starts in its start state.
    Resampler(double sourceRate, double destinationRate, int maxInput, double transitionBand,
              double attenuation, int phaseKind, bool powerOfTwoStages);
    // Frees the work buffers, then the stages from the last to the first.
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Runs the chain on n samples held in buffer (which a down chain also uses as its output).
    // Sets *result to the first of the returned number of output samples: the buffer itself for an
    // empty chain, else a point inside a work buffer or inside buffer. Fewer samples than the ratio
    // gives (possibly 0) come out while the stages discard their start-up latency.
    // Refused (answers 0, *result and every stage unchanged) when n is negative or above maxInput.
    // Allocates nothing and takes no lock.
    int Process(double* buffer, int n, double** result);

    // Sets every stage back to its start state.
    void Reset();

    int StageCount() const { return mStageCount; }
    FftFilterStage& Stage(int index) { return mStages[index]; }
    const FftFilterStage& Stage(int index) const { return mStages[index]; }
    // The chain's work buffers; null where the chain has none (every down chain, B of a 2x up chain).
    double* WorkBufferA() { return mWorkA.empty() ? nullptr : mWorkA.data(); }
    double* WorkBufferB() { return mWorkB.empty() ? nullptr : mWorkB.data(); }

private:
    void AddStage(double transitionBand, double attenuation, int phaseKind, FftFilterStageKind kind,
                  int maxInput);

    FftFilterStage mStages[kMaxStages];
    int mStageCount = 0;
    std::vector<double> mWorkA;
    std::vector<double> mWorkB;
    int mMaxInput = 0;
};
