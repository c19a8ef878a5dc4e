// Process-wide recycling of FFT workspaces by size, so that rebuilt filter stages reuse built tables.
#pragma once

#include "dsp/resampler/FftWorkspace.h"

class FftWorkspacePool {
public:
    static constexpr int kListCount = 31;

    // Takes the most recently released workspace of 2^log2Size points, or creates one. Never fails
    // apart from memory exhaustion; log2Size must lie in 2 .. 30. Takes the pool lock; callers that
    // hold the kernel cache lock take it second.
    static FftWorkspace* Acquire(int log2Size);
    // Hands a workspace back to the front of its size's free list. A null workspace is ignored;
    // after the tear-down the workspace is freed instead.
    static void Release(FftWorkspace* workspace);
    // Process-wide set-up and tear-down, run by InitResamplerStatics and its counterpart.
    static void Create();
    static void Destroy();
};
