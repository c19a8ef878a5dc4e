// Limits the size of files this process writes for a scope, so tests can make a write fail part-way.
#pragma once

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit {
public:
    // Writes past maxBytes fail with EFBIG instead of raising SIGXFSZ.
    explicit FileSizeLimit(rlim_t maxBytes)
    {
        mActive = getrlimit(RLIMIT_FSIZE, &mSaved) == 0;
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = mSaved;
        small.rlim_cur = maxBytes;
        mActive = mActive && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (mActive)
            setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Active() const { return mActive; }

private:
    struct rlimit mSaved {};
    void (*mOldHandler)(int) = SIG_DFL;
    bool mActive = false;
};
