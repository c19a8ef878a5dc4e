// The services of the host's main loop that an open editor uses: watching a file descriptor,
// repeating timers and nested modal loops. Everything runs on the host's main thread.
#pragma once

#include <functional>

class HostLoop {
public:
    using Callback = std::function<void()>;

    virtual ~HostLoop() = default;

    // Calls callback on loop turns where fd is readable. Answers an id for UnwatchFd, or -1 when the
    // loop cannot watch it (nothing is installed then).
    virtual int WatchFd(int fd, Callback callback) = 0;
    virtual void UnwatchFd(int id) = 0;
    // Calls callback every periodUs microseconds of the loop's clock. Answers an id for RemoveTimer,
    // or -1 (nothing installed). Removing a timer inside its own callback is allowed.
    virtual int AddTimer(long periodUs, Callback callback) = 0;
    virtual void RemoveTimer(int id) = 0;
    // Runs loop turns (descriptors, timers, the host's own work) until done answers true or the
    // loop is told to quit.
    virtual void RunModal(const std::function<bool()>& done) = 0;
};
