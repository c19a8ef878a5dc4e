// The library that stops ostrel-host at an exact call (tests/tools/shim/HostCallShim.cpp), preloaded
// into the programs a test starts while one of these lives.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace ostrel::test {

class CallShim {
public:
    // What the shim does (a case its file names) at a call on the output whose last part is file.
    CallShim(const char* what, const char* file)
        : mLibrary(Preloadable(mLinkFolder)), mPreload("LD_PRELOAD", mLibrary.c_str()),
          mWhat("OSTREL_SHIM_CASE", what), mFile("OSTREL_SHIM_FILE", file),
          mSanitizer("ASAN_OPTIONS", SanitizerOptions().c_str())
    {
    }
    CallShim(const CallShim&) = delete;
    CallShim& operator=(const CallShim&) = delete;

private:
    // The library's path as LD_PRELOAD takes it. That list is split at spaces and colons, with no
    // quoting, so a library in a build folder whose path holds one is given through a link in a
    // temporary folder, which any user may follow.
    static std::string Preloadable(const TempDir& linkFolder)
    {
        const std::string library = OSTREL_CALL_SHIM;
        if (library.find_first_of(" :") == std::string::npos) {
            return library;
        }
        const std::string link = linkFolder.File("call-shim.so");
        chmod(linkFolder.Path().c_str(), 0755);
        return symlink(library.c_str(), link.c_str()) == 0 ? link : library;
    }

    // A sanitizer's runtime refuses to run after a preloaded library unless told to.
    static std::string SanitizerOptions()
    {
        const char* given = std::getenv("ASAN_OPTIONS");
        return (given && *given ? std::string(given) + ":" : std::string()) + "verify_asan_link_order=0";
    }

    TempDir mLinkFolder{"call-shim"};
    std::string mLibrary;
    ScopedEnv mPreload, mWhat, mFile, mSanitizer;
};

} // namespace ostrel::test
