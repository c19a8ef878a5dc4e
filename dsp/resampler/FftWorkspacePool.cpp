// Process-wide recycling of FFT workspaces by size.
#include "dsp/resampler/FftWorkspacePool.h"

#include <cassert>
#include <mutex>

#include "dsp/resampler/ResamplerStatics.h"

namespace {

struct PoolState {
    std::recursive_mutex lock;
    FftWorkspace* freeLists[FftWorkspacePool::kListCount] = {};
};

PoolState* gPool = nullptr;

// Static initialisation and destruction of this object are the library's load and unload. It sits in
// the pool's unit because every program that designs kernels or filters links the pool.
struct ResamplerStaticsLifetime {
    ResamplerStaticsLifetime() { InitResamplerStatics(); }
    ~ResamplerStaticsLifetime() { ShutdownResamplerStatics(); }
} gLifetime;

} // namespace

void FftWorkspacePool::Create()
{
    if (gPool == nullptr)
        gPool = new PoolState;
}

void FftWorkspacePool::Destroy()
{
    if (gPool == nullptr)
        return;
    for (FftWorkspace*& head : gPool->freeLists) {
        while (head != nullptr) {
            FftWorkspace* next = head->next;
            delete head;
            head = next;
        }
    }
    delete gPool;
    gPool = nullptr;
}

FftWorkspace* FftWorkspacePool::Acquire(int log2Size)
{
    assert(gPool != nullptr && "resampler statics not initialised");
    assert(log2Size >= 2 && log2Size < kListCount);
    std::lock_guard<std::recursive_mutex> guard(gPool->lock);
    FftWorkspace*& head = gPool->freeLists[log2Size];
    if (head == nullptr)
        return new FftWorkspace(log2Size);
    FftWorkspace* workspace = head;
    head = workspace->next;
    workspace->next = nullptr;
    return workspace;
}

void FftWorkspacePool::Release(FftWorkspace* workspace)
{
    if (workspace == nullptr)
        return;
    // A holder that outlives the tear-down (a static destroyed late) just frees its workspace.
    if (gPool == nullptr) {
        delete workspace;
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(gPool->lock);
    FftWorkspace*& head = gPool->freeLists[workspace->log2Size];
    workspace->next = head;
    head = workspace;
}
