// Overlap-save FFT filtering for one 2x up or 2x down step.
#include "dsp/resampler/FftFilterStage.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "dsp/resampler/FftWorkspacePool.h"
#include "dsp/resampler/FilterKernelCache.h"
#include "dsp/resampler/RealFft.h"

namespace {

// Zero-stuffing keeps every other sample, so the kept ones carry twice the level.
constexpr double kZeroStuffGain = 2.0;

} // namespace

FftFilterStage::~FftFilterStage()
{
    FilterKernelCache::Release(mKernel);
    FftWorkspacePool::Release(mWorkspace);
}

void FftFilterStage::Init(FilterKernel* kernel, FftFilterStageKind kind)
{
    assert(kernel != nullptr && mKernel == nullptr);
    mKernel = kernel;
    mKind = kind;
    mUpShift = kind == FftFilterStageKind::Up2x ? 1 : 0;
    mBlockLength = kernel->BlockLength();
    mLatency = mBlockLength + kernel->halfLength;
    mWorkspace = FftWorkspacePool::Acquire(kernel->blockExponent + 1);
    mHistory.assign(mBlockLength, 0.0);
    mFrame1.assign(2 * mBlockLength, 0.0);
    mFrame2.assign(2 * mBlockLength, 0.0);
    Reset();
}

void FftFilterStage::Reset()
{
    std::fill(mHistory.begin(), mHistory.end(), 0.0);
    std::fill(mFrame1.begin(), mFrame1.end(), 0.0);
    std::fill(mFrame2.begin(), mFrame2.end(), 0.0);
    mFrame = mFrame1.data();
    mResult = mFrame2.data();
    mRemaining = mBlockLength;
    mDiscard = mLatency;
    mPhase = 0;
}

void FftFilterStage::FinishBlock()
{
    const int fftSize = 2 * mBlockLength;
    RealFft(fftSize, +1, mFrame, *mWorkspace);
    const double* h = mKernel->spectrum.data();
    // Entries 0 and 1 are two separate real values, the zero-frequency and Nyquist bins sharing
    // one slot pair; the remaining pairs are complex numbers.
    mFrame[0] *= h[0];
    mFrame[1] *= h[1];
    for (int i = 2; i < fftSize; i += 2) {
        const double a = mFrame[i], b = mFrame[i + 1];
        const double c = h[i], d = h[i + 1];
        mFrame[i] = a * c - b * d;
        mFrame[i + 1] = a * d + b * c;
    }
    RealFft(fftSize, -1, mFrame, *mWorkspace);
    // The transformed frame becomes the readable result and the old result the next frame. It
    // needs no clearing, since filling a block overwrites both halves.
    std::swap(mFrame, mResult);
    mRemaining = mBlockLength;
}

int FftFilterStage::Process(const double* input, double** output, int n)
{
    if (n <= 0 || n > mMaxInput || mKernel == nullptr)
        return 0;
    const int blockLength = mBlockLength;
    const bool up = mUpShift != 0;
    int m = n << mUpShift;
    double* w = *output;
    for (int left = m; left > 0;) {
        const int p = blockLength - mRemaining;
        const int k = std::min(mRemaining, left);
        double* frameNow = mFrame + p;
        // The previous block goes in the upper half, which circular convolution treats as the
        // samples just before index 0. As B exceeds the kernel length minus one, the first B
        // results are free of wrap-around.
        double* framePrev = mFrame + blockLength + p;
        double* history = mHistory.data() + p;
        if (up) {
            // k is even here: m is 2n and B an even power of two, so a sample and its stuffed zero
            // never fall in different blocks.
            for (int q = 0; q < k; q += 2) {
                const double v = kZeroStuffGain * *input++;
                framePrev[q] = history[q];
                framePrev[q + 1] = 0.0;
                history[q] = v;
                frameNow[q] = v;
                frameNow[q + 1] = 0.0;
            }
        } else {
            for (int q = 0; q < k; ++q) {
                const double v = *input++;
                // The old history value must move out before the new one replaces it. History is
                // kept apart because the transform works in place and destroys the frame.
                framePrev[q] = history[q];
                history[q] = v;
                frameNow[q] = v;
            }
        }
        // In place for a down stage: these k outputs land at or before the inputs just read.
        const double* result = mResult + p;
        for (int j = 0; j < k; ++j)
            w[j] = result[j];
        w += k;
        mRemaining -= k;
        // Only after the copy above, because the swap replaces the result being read.
        if (mRemaining == 0)
            FinishBlock();
        left -= k;
    }

    // With B = 8 and half-length 3 the latency is 11: a first call with m = 8 leaves 3 to discard
    // and returns 0, a second skips 3 and keeps 5.
    if (mDiscard >= m) {
        mDiscard -= m;
        return 0;
    }
    *output += mDiscard;
    m -= mDiscard;
    mDiscard = 0;

    if (!up && m > 0) {
        double* kept = *output;
        // The phase is the index of the next sample to keep. With phase 0 and m = 5, indices 0, 2
        // and 4 stay and the phase becomes 0 + 6 - 5 = 1, where the next call starts.
        const int count = (m + 1 - mPhase) / 2;
        for (int i = 0; i < count; ++i)
            kept[i] = kept[mPhase + 2 * i];
        mPhase = mPhase + 2 * count - m;
        return count;
    }
    return m;
}
