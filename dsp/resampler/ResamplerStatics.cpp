// Set-up and tear-down of the resampler's process-wide objects, tied to the library's load and unload.
#include "dsp/resampler/ResamplerStatics.h"

#include "dsp/resampler/FftWorkspacePool.h"
#include "dsp/resampler/FilterKernelCache.h"

void InitResamplerStatics()
{
    FftWorkspacePool::Create();
    FilterKernelCache::Create();
}

void ShutdownResamplerStatics()
{
    FilterKernelCache::Destroy();
    FftWorkspacePool::Destroy();
}
