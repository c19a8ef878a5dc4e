// Window tests of an X server that goes away under a connection: the scenario runs in a forked child
// with SIGPIPE at its default disposition (a SIGPIPE kills it, and the test sees how it ended), and
// the loss is held at the instant that matters: a write that finds the server gone.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "support/EndForkedChild.h"
#include "support/XvfbServer.h"

namespace lostserver {

// The calling thread's signal mask and pending signals.
struct SignalState {
    sigset_t mask;
    sigset_t pending;

    static SignalState Now()
    {
        SignalState state;
        sigemptyset(&state.mask);
        sigemptyset(&state.pending);
        pthread_sigmask(SIG_BLOCK, nullptr, &state.mask);
        sigpending(&state.pending);
        return state;
    }

    // What differs from another state, in words; empty when nothing does.
    std::string ChangesFrom(const SignalState& before) const
    {
        std::string changes;
        for (int signal = 1; signal < NSIG; ++signal) {
            if (sigismember(&mask, signal) != sigismember(&before.mask, signal)) {
                changes += std::string(" ") + strsignal(signal) +
                           (sigismember(&mask, signal) ? " blocked" : " unblocked");
            }
            if (sigismember(&pending, signal) != sigismember(&before.pending, signal)) {
                changes += std::string(" ") + strsignal(signal) +
                           (sigismember(&pending, signal) ? " pending" : " no longer pending");
            }
        }
        return changes;
    }
};

// Runs the scenario in a forked child whose SIGPIPE is at its default disposition. Answers "" when
// the scenario answered "" and the child ended normally; else the scenario's message, or how the
// child ended. A child still running after a minute is ended by SIGALRM (a rescue, never a timing
// the test relies on). What the child started and left behind (a server it kept when a signal ended
// it) is ended with it.
inline std::string InChild(const std::function<std::string()>& scenario)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return "no pipe";
    }
    const pid_t pid = fork();
    if (pid < 0) {
        return "no child";
    }
    if (pid == 0) {
        setpgid(0, 0);
        close(fds[0]);
        signal(SIGPIPE, SIG_DFL);
        alarm(60);
        ostrel::test::EndForkedChild([&] {
            const std::string message = scenario();
            const ssize_t written = write(fds[1], message.data(), message.size());
            return message.empty() && written == 0 ? 0 : 1;
        });
    }
    close(fds[1]);
    std::string message;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        message.append(buffer, std::size_t(n));
    }
    close(fds[0]);
    // Its group is ended while the child, ended but not yet reaped, still holds the group's id.
    siginfo_t ended{};
    waitid(P_PID, id_t(pid), &ended, WEXITED | WNOWAIT);
    kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
        return "the child died of " + std::string(strsignal(WTERMSIG(status))) +
               (message.empty() ? "" : " (" + message + ")");
    }
    if (WEXITSTATUS(status) == ostrel::test::kChildThrew) {
        return "the scenario threw (what it threw is on standard error)";
    }
    if (WEXITSTATUS(status) != 0) {
        return message.empty() ? "the child exited with " + std::to_string(WEXITSTATUS(status)) : message;
    }
    return "";
}

// Holds a lost server at the instant a write finds it gone. The X library looks at its socket before
// writing and notices a server that died earlier by its hang-up, without a write; SIGPIPE comes when
// the server dies between that look and the write. Here the connection's descriptor becomes one end
// of a socket pair whose other end takes no more input: the look finds it writable, and a write fails
// with EPIPE and raises SIGPIPE. Answers the other end, to be kept open (closed, it would hang up).
inline int HoldAtTheFailingWrite(int fd)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        return -1;
    }
    shutdown(pair[1], SHUT_RD);
    dup3(pair[0], fd, O_CLOEXEC);
    close(pair[0]);
    return pair[1];
}

// Queues no-op requests until the library's output buffer has no room left, none of them sent: the
// next request of any kind writes, wherever it is made, as any request may when the buffer is full.
inline void FillTheRequestBuffer(void* display)
{
    Display* d = static_cast<Display*>(display);
    while (d->bufmax - d->bufptr >= 4) {
        XNoOp(d);
    }
}

// The loss itself, for a connection (its display and descriptor) to the server: the output buffer
// filled, the server killed and reaped (unless server is null), the loss held at the failing write;
// then write runs, the X layer's entry under test. Answers write's message, else what changed in the
// thread's signal mask and pending signals from before the loss, else "". A write that connects to
// the display again needs the server kept: its display number, once free, may go to another test's
// server at any moment.
inline std::string WriteToTheLostServer(std::unique_ptr<ostrel::test::XvfbServer>& server, void* display,
                                        int fd, const std::function<std::string()>& write)
{
    FillTheRequestBuffer(display);
    const SignalState before = SignalState::Now();
    server.reset();
    const int peer = HoldAtTheFailingWrite(fd);
    const std::string wrong = write();
    const std::string changes = SignalState::Now().ChangesFrom(before);
    close(peer);
    if (!wrong.empty()) {
        return wrong;
    }
    return changes.empty() ? "" : "the signal state changed:" + changes;
}

} // namespace lostserver
