// The library that stops ostrel-host at an exact call (tests/tools/shim/HostCallShim.cpp), preloaded
// into the programs a test starts while one of these lives.
#pragma once

#include <cstdlib>
#include <string>

#include "support/ScopedEnv.h"

namespace ostrel::test {

class CallShim {
public:
    // What the shim does (a case its file names) at a call on the output whose last part is file.
    CallShim(const char* what, const char* file)
        : mPreload("LD_PRELOAD", OSTREL_CALL_SHIM), mWhat("OSTREL_SHIM_CASE", what),
          mFile("OSTREL_SHIM_FILE", file), mSanitizer("ASAN_OPTIONS", SanitizerOptions().c_str())
    {
    }
    CallShim(const CallShim&) = delete;
    CallShim& operator=(const CallShim&) = delete;

private:
    // A sanitizer's runtime refuses to run after a preloaded library unless told to.
    static std::string SanitizerOptions()
    {
        const char* given = std::getenv("ASAN_OPTIONS");
        return (given && *given ? std::string(given) + ":" : std::string()) + "verify_asan_link_order=0";
    }

    ScopedEnv mPreload, mWhat, mFile, mSanitizer;
};

} // namespace ostrel::test
