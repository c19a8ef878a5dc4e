// Sets the process's file-creation mask for a scope and restores it afterwards.
#pragma once

#include <sys/stat.h>

namespace ostrel::test {

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : mOld(umask(mask)) {}
    ~ScopedUmask() { umask(mOld); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t mOld;
};

} // namespace ostrel::test
