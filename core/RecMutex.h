// Recursive mutex: the thread that holds it may take it again (the plug-in lock nests on one
// thread when a parameter change is echoed straight back by the host).
#pragma once

#include <mutex>

class RecMutex {
public:
    void Lock() { mMutex.lock(); }
    void Unlock() { mMutex.unlock(); }
    bool TryLock() { return mMutex.try_lock(); }

    // Standard lockable names, so std::lock_guard and std::unique_lock work too.
    void lock() { mMutex.lock(); }
    void unlock() { mMutex.unlock(); }
    bool try_lock() { return mMutex.try_lock(); }

    // Holds the mutex for the scope.
    class Guard {
    public:
        explicit Guard(RecMutex& mutex) : mMutex(mutex) { mMutex.Lock(); }
        ~Guard() { mMutex.Unlock(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        RecMutex& mMutex;
    };

private:
    std::recursive_mutex mMutex;
};
