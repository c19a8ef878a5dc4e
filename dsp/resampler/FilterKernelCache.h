// Process-wide cache that designs each oversampling kernel once and shares it between all stages.
#pragma once

#include "dsp/resampler/FilterKernel.h"

class FilterKernelCache {
public:
    // Finds the kernel with this exact key or designs a new one; the caller holds one use more.
    // Never fails apart from memory exhaustion (unsupported keys are refused inside the design).
    // Takes the cache lock for the whole look-up, design included, so concurrent builders get one
    // design; a design takes the pool lock inside it (order: cache lock, then pool lock).
    static FilterKernel* Acquire(double cutoff, double transitionBand, double attenuation, int phaseKind);
    // One use less; the kernel stays cached until the statics are torn down. Null is ignored, and so
    // is every release after the tear-down (the kernel went with the cache).
    static void Release(FilterKernel* kernel);
    // Number of kernels designed and cached in this process.
    static int Count();

    // Process-wide set-up and tear-down, run by InitResamplerStatics and its counterpart.
    static void Create();
    static void Destroy();
};
