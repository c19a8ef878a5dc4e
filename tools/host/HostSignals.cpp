// The ending signals' handler: remove unfinished files and exit, or tell the loop that watches.
#include "tools/host/HostSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "core/ReplaceFile.h"

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The pipe a watching loop reads, made once and kept open for the process's life, so that a handler
// running late on another thread never writes into a descriptor reused meanwhile.
int gPipe[2] = {-1, -1};
std::atomic<bool> gWatching{false};
std::atomic<int> gReceived{0};

void OnEndingSignal(int signal)
{
    // Recorded before the watch is looked at, so that a watch that ends meanwhile still finds it.
    gReceived.store(signal);
    if (gWatching.load()) {
        const int saved = errno;
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = write(gPipe[1], &byte, 1);
        errno = saved;
        return;
    }
    RemoveUnfinishedFiles();
    _exit(128 + signal);
}

} // namespace

void InstallHostSignals()
{
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &action, nullptr);
    action.sa_handler = &OnEndingSignal;
    // Interrupted calls go on where the handler returns (only while a loop watches).
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndingSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (const int signal : kEndingSignals) {
        struct sigaction inherited {};
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler != SIG_IGN) {
            sigaction(signal, &action, nullptr);
        }
    }
}

SignalWatch::SignalWatch()
{
    if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gPipe[0] = gPipe[1] = -1;
        return;
    }
    gReceived.store(0);
    gWatching.store(true);
}

int SignalWatch::End()
{
    gWatching.store(false);
    return Received();
}

int SignalWatch::Fd() const
{
    return gPipe[0];
}

int SignalWatch::Received()
{
    unsigned char bytes[64];
    while (gPipe[0] >= 0 && read(gPipe[0], bytes, sizeof bytes) > 0) {
    }
    return gReceived.load();
}
