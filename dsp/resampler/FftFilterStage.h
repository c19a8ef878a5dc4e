// One 2x up or 2x down step of a resampler chain: overlap-save FFT filtering with a shared kernel.
#pragma once

#include <climits>
#include <vector>

#include "dsp/resampler/FftWorkspace.h"
#include "dsp/resampler/FilterKernel.h"

enum class FftFilterStageKind : int {
    Up2x = 1,   // zero-stuffing, then the low-pass
    Down2x = 2, // the low-pass, then every other sample
};

class FftFilterStage {
public:
    FftFilterStage() = default;
    // Hands the kernel back to the cache and the workspace back to the pool.
    ~FftFilterStage();
    FftFilterStage(const FftFilterStage&) = delete;
    FftFilterStage& operator=(const FftFilterStage&) = delete;

    // Takes over one use of the kernel (from FilterKernelCache::Acquire), takes a workspace of 2B
    // points from the pool, allocates the history and frame buffers and sets the start state.
    void Init(FilterKernel* kernel, FftFilterStageKind kind);

    // Back to the start state: empty history, a whole block to fill, the latency still to discard.
    void Reset();

    // Filters n input samples. Filtered samples are written from *output on; the first latency
    // samples of the stream are thrown away by advancing *output past them, so the valid result is
    // the returned count of samples from *output as the call leaves it. A 2x up stage writes 2n
    // samples, a 2x down stage n samples (then keeps every other one in place), so the output may
    // be the input itself for a down stage. Allocates nothing and takes no lock.
    // Refused (answers 0, nothing changed) when n is negative or above the maximum input.
    int Process(const double* input, double** output, int n);

    // Largest n one Process call accepts; the owning chain sets it from the buffers it sized.
    void SetMaxInput(int samples) { mMaxInput = samples; }

    FftFilterStageKind Kind() const { return mKind; }
    // Block length B plus the kernel's half-length, in samples at the filter rate (the output rate
    // of an up stage, the input rate of a down stage).
    int Latency() const { return mLatency; }
    int BlockLength() const { return mBlockLength; }
    const FilterKernel* Kernel() const { return mKernel; }

private:
    void FinishBlock();

    FilterKernel* mKernel = nullptr;
    FftWorkspace* mWorkspace = nullptr;
    FftFilterStageKind mKind = FftFilterStageKind::Up2x;
    int mUpShift = 0;
    int mBlockLength = 0;
    int mLatency = 0;
    std::vector<double> mHistory;
    std::vector<double> mFrame1;
    std::vector<double> mFrame2;
    double* mFrame = nullptr;  // being filled for the next transform
    double* mResult = nullptr; // the last inverse transform; its first B values are read out
    int mRemaining = 0;
    int mDiscard = 0;
    int mPhase = 0;
    int mMaxInput = INT_MAX;
};
