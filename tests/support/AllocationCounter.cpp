// Replaces the global allocation functions so that tests can count allocations per thread.
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

// Number of live counters on this thread; being constant-initialised, it can be read inside
// operator new without running code that might allocate.
thread_local int tDepth = 0;
thread_local std::size_t tCount = 0;

void* CountedAlloc(std::size_t size, std::size_t align)
{
    // Counted before the attempt, so a request that fails counts too.
    if (tDepth > 0)
        ++tCount;
    // malloc(0) may return null, which the throwing forms would turn into bad_alloc.
    if (size == 0)
        size = 1;
    void* p = nullptr;
    // Plain new passes 0 and takes malloc; an alignment of 64 needs posix_memalign.
    if (align > alignof(std::max_align_t)) {
        if (posix_memalign(&p, align, size) != 0)
            p = nullptr;
    } else {
        p = std::malloc(size);
    }
    return p;
}

} // namespace

namespace ostrel::test {

AllocationCounter::AllocationCounter()
{
    // Only the outermost counter resets the total: one nested after 3 allocations starts at 3.
    if (tDepth++ == 0)
        tCount = 0;
}

AllocationCounter::~AllocationCounter()
{
    --tDepth;
}

std::size_t AllocationCounter::Count() const
{
    // Reads the calling thread's total, so ask on the thread that made the counter.
    return tCount;
}

} // namespace ostrel::test

void* operator new(std::size_t size)
{
    if (void* p = CountedAlloc(size, 0))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    // Forwarding counts the array once.
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAlloc(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAlloc(size, 0);
}
void* operator new(std::size_t size, std::align_val_t al)
{
    if (void* p = CountedAlloc(size, static_cast<std::size_t>(al)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t al)
{
    return operator new(size, al);
}
void operator delete(void* p) noexcept
{
    // free() accepts memory from both malloc and posix_memalign, so every delete form can ignore
    // size and alignment.
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
