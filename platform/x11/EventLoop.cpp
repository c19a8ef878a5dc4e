// Poll loop with timers on a real or a manual clock.
#include "platform/x11/EventLoop.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>

// Serves descriptor watchers and repeating timers from one loop. Turn polls the descriptors, calls
// the ready watchers, runs due timers on a real clock and ends with the turn hook; Settle and
// RunModal repeat it. On a manual clock timers run only through Advance, which moves the time
// itself. Callbacks may change the watches and timers, so entries are looked up afresh and
// callbacks copied before the call.
EventLoop::EventLoop(Clock clock) : mClock(clock) {}

std::int64_t EventLoop::Now() const
{
    if (mClock == Clock::Manual) {
        return mManualNow;
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int EventLoop::WatchFd(int fd, Callback callback)
{
    if (fd < 0 || !callback) {
        return -1;
    }
    const int id = mNextId++;
    mWatches[id] = Watch{fd, std::move(callback)};
    return id;
}

void EventLoop::UnwatchFd(int id)
{
    mWatches.erase(id);
}

int EventLoop::AddTimer(long periodUs, Callback callback)
{
    if (periodUs <= 0 || !callback) {
        return -1;
    }
    // Ids only grow, so the map's order is also the order of age, which RunDueTimers relies on for
    // ties.
    const int id = mNextId++;
    mTimers[id] = Timer{periodUs, Now() + periodUs, std::move(callback)};
    return id;
}

void EventLoop::RemoveTimer(int id)
{
    mTimers.erase(id);
}

bool EventLoop::RunDueTimers(std::int64_t until)
{
    bool ran = false;
    for (;;) {
        // The earliest due timer; ties go to the older timer.
        auto next = mTimers.end();
        for (auto it = mTimers.begin(); it != mTimers.end(); ++it) {
            if (it->second.due <= until && (next == mTimers.end() || it->second.due < next->second.due)) {
                next = it;
            }
        }
        if (next == mTimers.end()) {
            return ran;
        }
        const int id = next->first;
        if (mClock == Clock::Manual) {
            mManualNow = std::max(mManualNow, next->second.due);
        }
        // Moved on before the call, since the callback may erase this entry. With period 10, due
        // 20 and until 55, a manual clock runs it at 20, 30, 40 and 50; a real one runs it once
        // and sets 65.
        next->second.due += next->second.periodUs;
        if (mClock == Clock::Real && next->second.due < until) {
            next->second.due = until + next->second.periodUs; // late: skip the missed periods
        }
        // A copy: the callback may remove its own timer.
        Callback callback = next->second.callback;
        callback();
        ran = true;
        (void)id;
    }
}

bool EventLoop::Turn(int timeoutMs)
{
    std::vector<pollfd> fds;
    std::vector<int> ids;
    for (const auto& [id, watch] : mWatches) {
        fds.push_back(pollfd{watch.fd, POLLIN, 0});
        ids.push_back(id);
    }
    if (mClock == Clock::Real && !mTimers.empty()) {
        std::int64_t first = INT64_MAX;
        for (const auto& [id, timer] : mTimers) {
            first = std::min(first, timer.due);
        }
        // Rounded up to whole milliseconds: 1500 microseconds left give 2. Rounding down would end
        // the poll before the timer is due and then spin on zero waits.
        const std::int64_t waitMs = std::max<std::int64_t>(0, (first - Now() + 999) / 1000);
        timeoutMs = timeoutMs < 0 ? int(waitMs) : int(std::min<std::int64_t>(timeoutMs, waitMs));
    }
    const int ready = poll(fds.data(), nfds_t(fds.size()), timeoutMs);
    bool ran = false;
    if (ready > 0) {
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            // An earlier callback in this pass may have removed this watch.
            const auto found = mWatches.find(ids[i]);
            if (found != mWatches.end()) {
                Callback callback = found->second.callback;
                callback();
                ran = true;
            }
        }
    }
    if (mClock == Clock::Real) {
        RunDueTimers(Now());
    }
    mTurnBusy = ran;
    if (mTurnHook) {
        Callback hook = mTurnHook;
        hook();
    }
    return ran;
}

void EventLoop::Settle(int quietMs)
{
    // Bounded: a stream of events never holds the caller forever.
    for (int i = 0; i < 1000 && Turn(quietMs); ++i) {
    }
}

void EventLoop::Advance(long us)
{
    if (mClock != Clock::Manual || us <= 0) {
        return;
    }
    const std::int64_t target = mManualNow + us;
    RunDueTimers(target);
    mManualNow = target;
}

void EventLoop::RunModal(const std::function<bool()>& done)
{
    ++mModalDepth;
    while (!mQuit && !done()) {
        // On a manual clock no timer ends the poll, so a bounded wait keeps the hook running and
        // done being asked; on a real clock Turn cuts the endless wait to the next timer.
        Turn(mClock == Clock::Manual ? 20 : -1);
    }
    --mModalDepth;
}
