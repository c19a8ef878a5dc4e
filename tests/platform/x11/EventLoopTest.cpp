// The host loop: timers on the manual clock, removal inside a callback, descriptors, modal loops.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/x11/EventLoop.h"

namespace {

// Exercises the loop without real waiting: time moves only through Advance on the manual clock,
// while descriptors are served as the loop turns. Callbacks change the state that the tests then
// check.
TEST(EventLoopTest, ManualClockRunsTimersInTimeOrderOnlyWhenAdvanced)
{
    EventLoop loop(EventLoop::Clock::Manual);
    std::string order;
    loop.AddTimer(10000, [&] { order += 'a'; });
    loop.AddTimer(25000, [&] { order += 'b'; });
    loop.Turn(0);
    EXPECT_EQ(order, "");
    loop.Advance(50000);
    // The first timer is due at 10000, 20000, 30000, 40000 and 50000, the second at 25000 and
    // 50000. In the tie at 50000 the timer added first runs first.
    EXPECT_EQ(order, "aabaaab");
    EXPECT_EQ(loop.Now(), 50000);
}

TEST(EventLoopTest, ATimerRemovedInItsOwnCallbackRunsNoMore)
{
    EventLoop loop(EventLoop::Clock::Manual);
    int runs = 0;
    int id = -1;
    // The callback captures id by reference, because the value is assigned only after AddTimer
    // returns. Ten periods pass below, so a timer that survived its removal would run again.
    id = loop.AddTimer(1000, [&] {
        ++runs;
        loop.RemoveTimer(id);
    });
    loop.Advance(10000);
    EXPECT_EQ(runs, 1);
}

TEST(EventLoopTest, ReadableDescriptorsCallTheirWatchersAndModalLoopsEndWhenDone)
{
    EventLoop loop(EventLoop::Clock::Manual);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string received;
    const int id = loop.WatchFd(fds[0], [&] {
        char c;
        if (read(fds[0], &c, 1) == 1) {
            received += c;
        }
    });
    ASSERT_GE(id, 0);
    int turns = 0;
    loop.SetTurnHook([&] {
        // Writing on the second turn only makes the modal loop go round more than once before its
        // end condition holds.
        if (++turns == 2) {
            ASSERT_EQ(write(fds[1], "x", 1), 1);
        }
    });
    loop.RunModal([&] { return !received.empty(); });
    EXPECT_EQ(received, "x");
    EXPECT_EQ(loop.ModalDepth(), 0);
    loop.UnwatchFd(id);
    close(fds[0]);
    close(fds[1]);
}

TEST(EventLoopTest, RefusesEmptyTimersAndBadDescriptors)
{
    EventLoop loop;
    EXPECT_EQ(loop.AddTimer(0, [] {}), -1);
    EXPECT_EQ(loop.AddTimer(1000, nullptr), -1);
    EXPECT_EQ(loop.WatchFd(-1, [] {}), -1);
}

} // namespace
