// The host side's main loop: polls watched descriptors and runs timers on a real or a manual clock;
// nested modal loops are more turns of the same loop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/x11/HostLoop.h"

class EventLoop : public HostLoop {
public:
    enum class Clock { Real, Manual };

    explicit EventLoop(Clock clock = Clock::Real);

    int WatchFd(int fd, Callback callback) override;
    void UnwatchFd(int id) override;
    int AddTimer(long periodUs, Callback callback) override;
    void RemoveTimer(int id) override;
    void RunModal(const std::function<bool()>& done) override;

    // Work of the host that runs once on every turn (a script's next line, say), modal or not.
    void SetTurnHook(Callback hook) { mTurnHook = std::move(hook); }
    // One turn: waits up to timeoutMs for a descriptor (or the next timer on a real clock), calls
    // the ready watchers, runs due timers and the turn hook. Answers whether any watcher ran.
    bool Turn(int timeoutMs);
    // Turns without waiting for more than quietMs until no descriptor has become ready within that
    // time (events sent elsewhere have arrived and been handled).
    void Settle(int quietMs = 30);
    // Manual clock: moves the time forward by us, running every timer that falls due on the way,
    // in time order. Does nothing on a real clock.
    void Advance(long us);
    void Quit() { mQuit = true; }
    bool Quitting() const { return mQuit; }
    int ModalDepth() const { return mModalDepth; }
    // Whether watchers ran in the turn now ending (read by the turn hook: events still arriving).
    bool TurnBusy() const { return mTurnBusy; }
    // The loop's time in microseconds.
    std::int64_t Now() const;

private:
    struct Watch {
        int fd;
        Callback callback;
    };
    struct Timer {
        long periodUs;
        std::int64_t due;
        Callback callback;
    };

    bool RunDueTimers(std::int64_t until);

    Clock mClock;
    std::int64_t mManualNow = 0;
    int mNextId = 1;
    std::map<int, Watch> mWatches;
    std::map<int, Timer> mTimers;
    Callback mTurnHook;
    bool mQuit = false;
    int mModalDepth = 0;
    bool mTurnBusy = false;
};
