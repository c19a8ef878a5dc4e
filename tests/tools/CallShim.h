// The library that stops ostrel-host at an exact call (tests/tools/shim/HostCallShim.cpp), preloaded
// into the programs a test starts while one of these lives.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/ScopedEnv.h"

namespace ostrel::test {

class CallShim {
public:
    // What the shim does (a case its file names) at a call on the output whose last part is file.
    CallShim(const char* what, const char* file)
        : mSearch("LD_LIBRARY_PATH", SearchPath().c_str()), mPreload("LD_PRELOAD", LibraryName().c_str()),
          mWhat("OSTREL_SHIM_CASE", what), mFile("OSTREL_SHIM_FILE", file),
          mSanitizer("ASAN_OPTIONS", SanitizerOptions().c_str())
    {
    }
    CallShim(const CallShim&) = delete;
    CallShim& operator=(const CallShim&) = delete;

private:
    // LD_PRELOAD is split at spaces as well as colons, with no quoting, so a library in a build folder
    // whose path holds a space is preloaded by its name alone, found in its folder put first on the
    // library path (which is split at colons only).
    static std::string LibraryName() { return std::filesystem::path(OSTREL_CALL_SHIM).filename().string(); }
    static std::string SearchPath()
    {
        const char* given = std::getenv("LD_LIBRARY_PATH");
        return std::filesystem::path(OSTREL_CALL_SHIM).parent_path().string() +
               (given && *given ? ":" + std::string(given) : std::string());
    }

    // A sanitizer's runtime refuses to run after a preloaded library unless told to.
    static std::string SanitizerOptions()
    {
        const char* given = std::getenv("ASAN_OPTIONS");
        return (given && *given ? std::string(given) + ":" : std::string()) + "verify_asan_link_order=0";
    }

    ScopedEnv mSearch, mPreload, mWhat, mFile, mSanitizer;
};

} // namespace ostrel::test
