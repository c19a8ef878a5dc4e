// SIGPIPE held around the X layer's writes: what a guard does to the thread's mask and pending
// signals, and a host's own window on a server that goes away, whose every write path leaves the
// process alive and its signal state as it was.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/x11/AlertDialog.h"
#include "platform/x11/ScreenCapture.h"
#include "platform/x11/SigpipeGuard.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Window.h"
#include "platform/x11/XTestInput.h"
#include "support/XvfbServer.h"
#include "tests/platform/x11/LostServer.h"

namespace {

using lostserver::SignalState;

bool PipeBlocked()
{
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}

// What a failed write does: SIGPIPE sent to the writing thread.
void RaisePipe()
{
    pthread_kill(pthread_self(), SIGPIPE);
}

struct GuardCase {
    const char* name;
    bool blockedBefore; // the host holds SIGPIPE blocked itself
    bool pendingBefore; // and one is pending already
    bool nested;        // a second guard inside the first
    bool raised;        // a write in the guard raises SIGPIPE
    bool lifted;        // a lift inside the guard, after the write; another write after the lift
};

void PrintTo(const GuardCase& c, std::ostream* out)
{
    *out << c.name;
}

const GuardCase kGuardCases[] = {
    {"AWriteRaisesIt", false, false, false, true, false},
    {"NothingRaisesIt", false, false, false, false, false},
    {"TheHostBlocksIt", true, false, false, true, false},
    {"TheHostHasOnePending", true, true, false, true, false},
    {"InANestedGuard", false, false, true, true, false},
    {"AroundALift", false, false, false, true, true},
    {"AroundALiftWhileTheHostHasOnePending", true, true, false, true, true},
};

// The case's stretch, in the child; a message for what went wrong.
std::string RunGuardCase(const GuardCase& c)
{
    if (c.blockedBefore) {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    }
    if (c.pendingBefore) {
        RaisePipe();
    }
    const SignalState before = SignalState::Now();
    {
        const SigpipeGuard guard;
        if (!PipeBlocked()) {
            return "SIGPIPE is not blocked in the guard";
        }
        {
            std::optional<SigpipeGuard> inner;
            if (c.nested) {
                inner.emplace();
            }
            if (c.raised) {
                RaisePipe();
            }
        }
        if (!PipeBlocked()) {
            return "SIGPIPE is not blocked once the inner guard has ended";
        }
        if (c.lifted) {
            {
                const SigpipeGuard::Lift lift;
                const std::string changes = SignalState::Now().ChangesFrom(before);
                if (!changes.empty()) {
                    return "in the lift, against the state before the guard:" + changes;
                }
            }
            if (!PipeBlocked()) {
                return "SIGPIPE is not blocked again after the lift";
            }
            RaisePipe();
        }
    }
    const std::string changes = SignalState::Now().ChangesFrom(before);
    return changes.empty() ? "" : "after the guard:" + changes;
}

class SigpipeGuardCaseTest : public ::testing::TestWithParam<GuardCase> {};

// The guard leaves the thread's mask and pending signals as it found them, takes back only a SIGPIPE
// its own stretch raised, and a lift gives the host its own state for the lift's length.
TEST_P(SigpipeGuardCaseTest, TheProcessLivesAndItsSignalStateIsAsBefore)
{
    const GuardCase c = GetParam();
    EXPECT_EQ(lostserver::InChild([c] { return RunGuardCase(c); }), "");
}

INSTANTIATE_TEST_SUITE_P(Stretches, SigpipeGuardCaseTest, ::testing::ValuesIn(kGuardCases),
                         [](const ::testing::TestParamInfo<GuardCase>& info) {
                             return std::string(info.param.name);
                         });

// A host's own window on a private server (as ostrel-host keeps one), with the library's output
// buffer full of requests not yet sent when the server goes.
struct HostSide {
    std::unique_ptr<ostrel::test::XvfbServer> server;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11Window> window;
    // The connection, wherever it went meanwhile (null once it is closed).
    X11Connection* opened = nullptr;
    std::string display;
};

struct HostWrite {
    const char* name;
    // Before the server goes (null: nothing).
    std::function<void(HostSide&)> before;
    // What meets the lost server.
    std::function<void(HostSide&)> write;
    // The connection is still there afterwards: it must have learnt of the loss, which only a write
    // can tell it here.
    bool stillOpen;
    // It connects to the display again: the server stays, and only the connection meets the loss.
    bool reconnects = false;
};

void PrintTo(const HostWrite& w, std::ostream* out)
{
    *out << w.name;
}

const HostWrite kHostWrites[] = {
    {"ReadingItsEvents", nullptr, [](HostSide& s) { s.connection->DispatchPending(); }, true},
    {"WaitingForTheServer", nullptr, [](HostSide& s) { s.connection->Sync(); }, true},
    {"ResizingItsWindow", nullptr, [](HostSide& s) { s.window->Resize(120, 90); }, true},
    {"ShowingAnImage", nullptr,
     [](HostSide& s) {
         const std::vector<std::uint8_t> argb(100 * 80 * 4, 0x80);
         s.window->Show(argb.data(), 100, 80, 100 * 4);
     },
     true},
    {"SendingScriptInput", nullptr, [](HostSide& s) { XTestInput(*s.connection).Click(10, 10, 1, {}); },
     true},
    {"TakingAScreenshot", nullptr,
     [](HostSide& s) {
         std::vector<std::uint8_t> argb;
         int w = 0, h = 0;
         CaptureScreen(*s.connection, 0, 0, 50, 50, &argb, &w, &h);
     },
     true},
    {"LookingForAnAlert", nullptr, [](HostSide& s) { OpenAlertButtons(*s.connection); }, true},
    {"ClosingItsWindow", nullptr, [](HostSide& s) { s.window.reset(); }, true},
    {"ClosingItsConnection", [](HostSide& s) { s.window.reset(); },
     [](HostSide& s) {
         s.connection.reset();
         s.opened = nullptr;
     },
     false},
    {"ParkingItsConnection", [](HostSide& s) { s.window.reset(); },
     [](HostSide& s) { X11Connection::Park(std::move(s.connection)); }, true},
    {"ReusingAParkedConnection",
     [](HostSide& s) {
         s.window.reset();
         X11Connection::Park(std::move(s.connection));
     },
     [](HostSide& s) {
         s.opened = nullptr; // closed by the reuse that finds it broken
         X11Connection::Reuse(s.display.c_str());
     },
     false, true},
};

std::string RunHostWrite(const HostWrite& w)
{
    HostSide s;
    s.server = std::make_unique<ostrel::test::XvfbServer>(320, 240);
    if (!s.server->Running()) {
        return "Xvfb: " + s.server->Error();
    }
    s.display = s.server->Display();
    s.connection = X11Connection::Open(s.display.c_str());
    if (!s.connection) {
        return "no connection";
    }
    s.opened = s.connection.get();
    s.window = X11Window::Create(*s.connection, X11Window::Form::TopLevel, 0, 0, 0, 100, 80, {});
    if (!s.window) {
        return "no window";
    }
    s.window->Map();
    if (w.before) {
        w.before(s);
    }
    std::unique_ptr<ostrel::test::XvfbServer> kept;
    if (w.reconnects) {
        kept = std::move(s.server);
    }
    return lostserver::WriteToTheLostServer(s.server, s.opened->XDisplay(), s.opened->Fd(), [&] {
        w.write(s);
        return std::string(w.stillOpen && !s.opened->Broken()
                               ? "the connection never learnt of the loss: nothing was written"
                               : "");
    });
}

class SigpipeGuardHostTest : public ::testing::TestWithParam<HostWrite> {};

// Whatever a host's own window does when its server has gone, the process lives (SIGPIPE at its
// default disposition) and the thread's signal mask and pending signals are as they were.
TEST_P(SigpipeGuardHostTest, ALostServerNeverKillsTheHost)
{
    const HostWrite& w = GetParam();
    EXPECT_EQ(lostserver::InChild([&w] { return RunHostWrite(w); }), "");
}

INSTANTIATE_TEST_SUITE_P(HostsOwnWindow, SigpipeGuardHostTest, ::testing::ValuesIn(kHostWrites),
                         [](const ::testing::TestParamInfo<HostWrite>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
