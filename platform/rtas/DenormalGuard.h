// Flushes denormal numbers to zero (FTZ and DAZ) while alive, restoring the caller's mode after.
#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define OSTREL_HAVE_MXCSR 1
#endif

class DenormalGuard {
public:
#ifdef OSTREL_HAVE_MXCSR
    // Bit 15 flushes results to zero, bit 6 treats denormal inputs as zero.
    static constexpr unsigned kFlushBits = 0x8040;
    DenormalGuard() : mSaved(_mm_getcsr())
    {
        _mm_setcsr(mSaved | kFlushBits);
    }
    ~DenormalGuard()
    {
        _mm_setcsr(mSaved);
    }

private:
    unsigned mSaved;
#else
    DenormalGuard() = default;
#endif

public:
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;
};
