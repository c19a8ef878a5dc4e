// The ending signals' handler: remove unfinished files, say what was interrupted and die by the
// signal, or tell the loop that watches and arm its watchdog.
#include "tools/host/HostSignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "core/PrintableText.h"
#include "core/ReplaceFile.h"

namespace {

struct EndingSignal {
    int number;
    const char* name;
};
constexpr EndingSignal kEndingSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

// The watchdog's timer raises this signal, told apart from any other sender's by its code.
constexpr int kWatchdogSignal = SIGALRM;
constexpr time_t kWatchdogSeconds = 2;

// The pipe a watching loop reads, made once and kept open for the process's life, so that a handler
// running late on another thread never writes into a descriptor reused meanwhile.
int gPipe[2] = {-1, -1};
std::atomic<bool> gWatching{false};
// The first ending signal since the watch began (outside a watch: the one ending the process).
std::atomic<int> gReceived{0};
// Taken by whatever ends the process first; anything after it (a signal on another thread, the
// watchdog) leaves the ending to it.
std::atomic<bool> gEnding{false};
std::atomic<bool> gProgressShowing{false};
std::atomic<void (*)()> gEndingCall{nullptr};
timer_t gWatchdog{};
std::atomic<bool> gWatchdogMade{false};

// The interrupted work's text in two buffers: the one written next is never the one shown.
constexpr std::size_t kWorkBytes = 32768;
char gWork[2][kWorkBytes];
std::atomic<int> gWorkShown{-1};
// The line as it is written, room for the work's text and what goes around it.
char gLine[kWorkBytes + 128];

const char* NameOf(int signal)
{
    for (const EndingSignal& ending : kEndingSignals) {
        if (ending.number == signal) {
            return ending.name;
        }
    }
    return "a signal";
}

void Append(const char* text, std::size_t* length)
{
    while (*text && *length < sizeof gLine) {
        gLine[(*length)++] = *text++;
    }
}

// The line in one piece. SIGPIPE stays held from here on, so that a reader that went away cannot end
// the process by another signal than its own.
void WriteLine(int signal)
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    std::size_t length = 0;
    if (gProgressShowing.load()) {
        Append("\n", &length);
    }
    Append("ostrel-host: interrupted by ", &length);
    Append(NameOf(signal), &length);
    if (const int shown = gWorkShown.load(); shown >= 0) {
        Append(gWork[shown], &length);
    }
    Append("\n", &length);
    for (std::size_t done = 0; done < length;) {
        const ssize_t n = write(STDERR_FILENO, gLine + done, length - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += std::size_t(n);
    }
}

// With the default action back, so that the process dies by the signal as the shell expects.
[[noreturn]] void DieBy(int signal)
{
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// Safe in a signal handler, on any thread.
void EndNow(int signal)
{
    if (gEnding.exchange(true)) {
        return;
    }
    if (void (*call)() = gEndingCall.load()) {
        call();
    }
    RemoveUnfinishedFiles();
    WriteLine(signal);
    DieBy(signal);
}

void ArmWatchdog()
{
    if (gWatchdogMade.load()) {
        itimerspec when{};
        when.it_value.tv_sec = kWatchdogSeconds;
        timer_settime(gWatchdog, 0, &when, nullptr);
    }
}

void OnEndingSignal(int signal)
{
    const int saved = errno;
    int none = 0;
    if (gReceived.compare_exchange_strong(none, signal) && gWatching.load()) {
        ArmWatchdog();
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = write(gPipe[1], &byte, 1);
    } else {
        // Outside a watch, or a second signal.
        EndNow(signal);
    }
    errno = saved;
}

void OnWatchdog(int, siginfo_t* info, void*)
{
    const int saved = errno;
    if (info->si_code == SI_TIMER) {
        if (const int signal = gReceived.load()) {
            EndNow(signal);
        }
    }
    errno = saved;
}

// The mask a handler runs with: no other ending signal, nor the watchdog, comes in between.
void BlockEndingSignals(struct sigaction* action)
{
    sigemptyset(&action->sa_mask);
    for (const EndingSignal& ending : kEndingSignals) {
        sigaddset(&action->sa_mask, ending.number);
    }
    sigaddset(&action->sa_mask, kWatchdogSignal);
}

// Made once; false when the system gives no timer, and a stuck loop then ends only by a second signal.
bool MakeWatchdog()
{
    if (gWatchdogMade.load()) {
        return true;
    }
    struct sigaction action {};
    BlockEndingSignals(&action);
    action.sa_sigaction = &OnWatchdog;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = kWatchdogSignal;
    if (sigaction(kWatchdogSignal, &action, nullptr) != 0 ||
        timer_create(CLOCK_MONOTONIC, &event, &gWatchdog) != 0) {
        return false;
    }
    gWatchdogMade.store(true);
    return true;
}

} // namespace

void InstallHostSignals()
{
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &action, nullptr);
    action.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &action, nullptr);
    BlockEndingSignals(&action);
    action.sa_handler = &OnEndingSignal;
    // Interrupted calls go on where the handler returns (only while a loop watches).
    action.sa_flags = SA_RESTART;
    for (const EndingSignal& ending : kEndingSignals) {
        struct sigaction inherited {};
        if (sigaction(ending.number, nullptr, &inherited) == 0 && inherited.sa_handler != SIG_IGN) {
            sigaction(ending.number, &action, nullptr);
        }
    }
}

void SetEndingCall(void (*call)())
{
    gEndingCall.store(call);
}

void SetInterruptedWork(const std::string& text)
{
    const int next = gWorkShown.load() == 0 ? 1 : 0;
    const std::size_t length = std::min(text.size(), kWorkBytes - 1);
    std::memcpy(gWork[next], text.data(), length);
    gWork[next][length] = '\0';
    gWorkShown.store(next);
}

std::string InterruptedWork(const std::string& doing, std::initializer_list<const std::string*> pending,
                            std::initializer_list<const std::string*> written)
{
    std::string text = " while " + doing;
    for (const std::string* path : written) {
        if (!path->empty()) {
            text += "; " + PrintableText(*path) + " was written";
        }
    }
    for (const std::string* path : pending) {
        struct stat there {};
        if (path->empty()) {
            continue;
        }
        const std::string name = PrintableText(*path);
        text += lstat(path->c_str(), &there) == 0 ? "; " + name + " was left as it was"
                                                  : "; no " + name + " was written";
    }
    return text;
}

void SetProgressShowing(bool showing)
{
    gProgressShowing.store(showing);
}

void EndForReceivedSignal()
{
    if (const int signal = gReceived.load()) {
        EndNow(signal);
    }
}

SignalWatch::SignalWatch()
{
    if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gPipe[0] = gPipe[1] = -1;
        return;
    }
    MakeWatchdog();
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
