// Process-wide kernel cache: a most-recently-used list under a recursive lock.
#include "dsp/resampler/FilterKernelCache.h"

#include <cassert>
#include <mutex>

namespace {

struct CacheState {
    std::recursive_mutex lock;
    FilterKernel* head = nullptr;
    // Grows with each design and is not lowered by Release, which leaves the kernel in the list.
    int count = 0;
};

// Null before Create and after Destroy; Release relies on that to tell that its kernel pointer is
// already dead.
CacheState* gCache = nullptr;

} // namespace

void FilterKernelCache::Create()
{
    if (gCache == nullptr)
        gCache = new CacheState;
}

void FilterKernelCache::Destroy()
{
    if (gCache == nullptr)
        return;
    // Frees kernels whatever their use count; the successor is read before the kernel holding it
    // is deleted.
    while (gCache->head != nullptr) {
        FilterKernel* next = gCache->head->next;
        delete gCache->head;
        gCache->head = next;
    }
    delete gCache;
    gCache = nullptr;
}

FilterKernel* FilterKernelCache::Acquire(double cutoff, double transitionBand, double attenuation,
                                         int phaseKind)
{
    assert(gCache != nullptr && "resampler statics not initialised");
    std::lock_guard<std::recursive_mutex> guard(gCache->lock);
    FilterKernel* previous = nullptr;
    for (FilterKernel* k = gCache->head; k != nullptr; previous = k, k = k->next) {
        // Exact floating-point equality: keys that differ in the last bit get separate designs.
        if (k->cutoff == cutoff && k->transitionBand == transitionBand && k->attenuation == attenuation &&
            k->phaseKind == phaseKind) {
            ++k->useCount;
            // Without a predecessor the kernel is already the head, and relinking it would make it
            // point to itself.
            if (previous != nullptr) {
                previous->next = k->next;
                k->next = gCache->head;
                gCache->head = k;
            }
            return k;
        }
    }
    auto* kernel = new FilterKernel;
    kernel->cutoff = cutoff;
    kernel->transitionBand = transitionBand;
    kernel->attenuation = attenuation;
    kernel->phaseKind = phaseKind;
    kernel->useCount = 1;
    ++gCache->count;
    // Built before it is linked, and still under the lock, so other threads find only finished
    // spectra.
    FilterKernel::Build(*kernel);
    kernel->next = gCache->head;
    gCache->head = kernel;
    return kernel;
}

void FilterKernelCache::Release(FilterKernel* kernel)
{
    // After the tear-down the kernel is gone with the cache: nothing is left to count down.
    if (kernel == nullptr || gCache == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(gCache->lock);
    assert(kernel->useCount > 0);
    --kernel->useCount;
}

int FilterKernelCache::Count()
{
    assert(gCache != nullptr && "resampler statics not initialised");
    std::lock_guard<std::recursive_mutex> guard(gCache->lock);
    return gCache->count;
}
