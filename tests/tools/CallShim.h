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

// A program started while the shim lives loads it after its start, on its own time: the shim must
// outlive the start of every program it is meant for (until the program has ended, say), since the
// link it is loaded through goes with it.
class CallShim {
public:
    // What the shim does (a case its file names) at a call on the output whose last part is file; the
    // shim the build made, or a copy of it (ForUnprivileged).
    CallShim(const char* what, const char* file, const std::string& library = OSTREL_CALL_SHIM)
        : mLinkFolder("call-shim", PlainTempBase()),
          mPreload("LD_PRELOAD", Preloadable(mLinkFolder, library).c_str()), mWhat("OSTREL_SHIM_CASE", what),
          mFile("OSTREL_SHIM_FILE", file), mSanitizer("ASAN_OPTIONS", SanitizerOptions().c_str())
    {
    }
    CallShim(const CallShim&) = delete;
    CallShim& operator=(const CallShim&) = delete;

private:
    // LD_PRELOAD is a list split at colons and spaces, with no quoting, so the library, wherever the
    // build folder is, is given through a link of a plain name in a folder whose path holds neither.
    // Any user may follow it, as a test's programs run as nobody do.
    static std::string Preloadable(const TempDir& linkFolder, const std::string& library)
    {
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

    TempDir mLinkFolder;
    ScopedEnv mPreload, mWhat, mFile, mSanitizer;
};

} // namespace ostrel::test
