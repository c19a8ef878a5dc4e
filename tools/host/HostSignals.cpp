// The ending signals' handler: remove unfinished files, say what was interrupted and die by the
// signal, or tell the loop that watches and arm its watchdog; and the hold of outputs put in place.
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
#include "tools/host/LeftBehindText.h"

namespace {

struct EndingSignal {
    int number;
    const char* name;
};
// Every signal whose default action ends the process and that a handler may catch, but the faults
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP), after which nothing in the process may
// be trusted, and SIGXFSZ, which is ignored. The real-time signals follow the table.
constexpr EndingSignal kEndingSignals[] = {
    {SIGHUP, "SIGHUP"},       // the terminal went away
    {SIGINT, "SIGINT"},       // Ctrl-C
    {SIGQUIT, "SIGQUIT"},     // Ctrl-\ (dumps core by default)
    {SIGPIPE, "SIGPIPE"},     // the reader of a pipe went away: ends without a line
    {SIGALRM, "SIGALRM"},     // from another sender than the editor's watchdog
    {SIGTERM, "SIGTERM"},     // kill's default
    {SIGUSR1, "SIGUSR1"},     // for any use
    {SIGUSR2, "SIGUSR2"},     // for any use
    {SIGVTALRM, "SIGVTALRM"}, // a virtual timer
    {SIGPROF, "SIGPROF"},     // a profiling timer
    {SIGIO, "SIGIO"},         // also SIGPOLL
    {SIGXCPU, "SIGXCPU"},     // past a CPU time limit (dumps core by default)
#ifdef SIGPWR
    {SIGPWR, "SIGPWR"}, // power failing
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, "SIGSTKFLT"}, // unused, but it ends the process all the same
#endif
};

// The watchdog's timer raises this signal, told apart from any other sender's by its code.
constexpr int kWatchdogSignal = SIGALRM;
constexpr time_t kWatchdogSeconds = 2;

// The ending signals, and those of them ignored at start (which stay ignored): set before any
// handler is installed, read-only after.
sigset_t gEndingSet;
sigset_t gIgnoredAtStart;

// The pipe a watching loop reads, made once and kept open for the process's life, so that a handler
// running late on another thread never writes into a descriptor reused meanwhile.
int gPipe[2] = {-1, -1};
std::atomic<bool> gWatching{false};
// The first ending signal since the watch began (outside a watch: the one ending the process).
std::atomic<int> gReceived{0};
std::atomic<bool> gProgressShowing{false};
std::atomic<void (*)()> gEndingCall{nullptr};
timer_t gWatchdog{};
std::atomic<bool> gWatchdogMade{false};

// Who ends the process, in one word, so that no two threads clean up or die at once: kEnding is
// taken by the first ending (anything after it waits for the process to die), kCommitting is held
// while an output is put in place or the line's text changes, and a signal that comes meanwhile is
// kept above kSignalShift for the holder to end by once done.
constexpr std::uint32_t kEnding = 1, kCommitting = 2;
constexpr int kSignalShift = 8;
std::atomic<std::uint32_t> gState{0};

// The outputs put in place, by the key of their path.
constexpr int kMaxWritten = 8;
std::atomic<std::uint64_t> gWrittenKeys[kMaxWritten];
std::atomic<int> gWrittenCount{0};

// The handler reads and writes these: an atomic that a lock stood behind could deadlock it.
static_assert(std::atomic<std::uint64_t>::is_always_lock_free &&
              std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free && std::atomic<void (*)()>::is_always_lock_free);

// The interrupted work's text, changed only while the ending is held (HoldEnding), so that no handler
// reads it half written.
constexpr std::size_t kWorkBytes = 32768;
constexpr std::size_t kMaxOutputs = 4;
struct Piece {
    std::size_t at = 0, length = 0;
};
struct ShownWork {
    char text[kWorkBytes];
    std::size_t used = 0;
    Piece doing;
    std::size_t outputs = 0;
    struct {
        std::uint64_t key;
        Piece written, pending;
        bool complete;
    } output[kMaxOutputs];
};
ShownWork gWork;

// Text built without allocation in a fixed buffer, cut where it would overflow.
struct FixedText {
    char* bytes;
    std::size_t capacity;
    std::size_t length = 0;
};
// The line as it is written: room for the work's text, the files the clean-up left and what goes
// around them.
constexpr std::size_t kLeftBytes = 16384;
char gLineBytes[kWorkBytes + kLeftBytes + 128];
// What the clean-up could not remove, as the line's last clauses: written by the one thread that
// ends the process, before the line.
char gLeftBytes[kLeftBytes];
FixedText gLeft{gLeftBytes, sizeof gLeftBytes};

std::uint64_t KeyOf(const std::string& path)
{
    std::uint64_t key = 14695981039346656037ull; // FNV-1a
    for (const char c : path) {
        key = (key ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return key ? key : 1;
}

Piece Keep(ShownWork* work, const std::string& text)
{
    const Piece piece{work->used, std::min(text.size(), kWorkBytes - work->used)};
    std::memcpy(work->text + piece.at, text.data(), piece.length);
    work->used += piece.length;
    return piece;
}

void Append(FixedText* text, const char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count && bytes[i] && text->length < text->capacity; ++i) {
        text->bytes[text->length++] = bytes[i];
    }
}

void Append(FixedText* text, const char* bytes)
{
    Append(text, bytes, text->capacity);
}

void AppendNumber(FixedText* text, int number)
{
    char digits[12];
    int n = 0;
    do {
        digits[n++] = char('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (n > 0) {
        Append(text, &digits[--n], 1);
    }
}

// As the shell's kill -l names them: the lower half of the real-time signals counted from SIGRTMIN,
// the upper half back from SIGRTMAX.
void AppendName(FixedText* text, int signal)
{
    for (const EndingSignal& ending : kEndingSignals) {
        if (ending.number == signal) {
            Append(text, ending.name);
            return;
        }
    }
    if (signal < SIGRTMIN || signal > SIGRTMAX) {
        Append(text, "signal ");
        AppendNumber(text, signal);
        return;
    }
    const bool lower = signal - SIGRTMIN <= (SIGRTMAX - SIGRTMIN) / 2;
    const int offset = lower ? signal - SIGRTMIN : SIGRTMAX - signal;
    Append(text, lower ? "SIGRTMIN" : "SIGRTMAX");
    if (offset > 0) {
        Append(text, lower ? "+" : "-");
        AppendNumber(text, offset);
    }
}

bool IsWritten(std::uint64_t key)
{
    const int count = gWrittenCount.load();
    for (int i = 0; i < count; ++i) {
        if (gWrittenKeys[i].load() == key) {
            return true;
        }
    }
    return false;
}

// What is being done, then the outputs complete, then the others.
void AppendWork(FixedText* text)
{
    const ShownWork& work = gWork;
    Append(text, work.text + work.doing.at, work.doing.length);
    for (const bool complete : {true, false}) {
        for (std::size_t i = 0; i < work.outputs; ++i) {
            const auto& output = work.output[i];
            if ((output.complete || IsWritten(output.key)) == complete) {
                const Piece& piece = complete ? output.written : output.pending;
                Append(text, work.text + piece.at, piece.length);
            }
        }
    }
}

// Called by the clean-up for each temporary file it could not remove: the line names it and why, as
// LeftBehindText does, without allocating (the system's words for the reason are its C locale's).
void NoteLeftFile(const char* path, int error)
{
    Append(&gLeft, kLeftFileBefore);
    PutPrintableText(
        path,
        [](void* text, const char* bytes, std::size_t count) {
            Append(static_cast<FixedText*>(text), bytes, count);
        },
        &gLeft);
    Append(&gLeft, kLeftFileAfter);
    if (const char* reason = strerrordesc_np(error)) {
        Append(&gLeft, reason);
    } else {
        Append(&gLeft, "Unknown error ");
        AppendNumber(&gLeft, error);
    }
}

// The line in one piece. SIGPIPE stays held from here on, so that a reader that went away cannot end
// the process by another signal than its own. A SIGPIPE of its own ends it without a line, as a
// pipeline expects of a writer whose reader went away (controls | head).
void WriteLine(int signal)
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    if (signal == SIGPIPE) {
        return;
    }
    FixedText line{gLineBytes, sizeof gLineBytes};
    if (gProgressShowing.load()) {
        Append(&line, "\n");
    }
    Append(&line, "ostrel-host: interrupted by ");
    AppendName(&line, signal);
    AppendWork(&line);
    Append(&line, gLeft.bytes, gLeft.length);
    Append(&line, "\n");
    for (std::size_t done = 0; done < line.length;) {
        const ssize_t n = write(STDERR_FILENO, line.bytes + done, line.length - done);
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

// For a thread that comes while another ends the process: it sleeps, no signal waking it, until the
// process dies.
[[noreturn]] void WaitForTheEnd()
{
    sigset_t all;
    sigfillset(&all);
    for (;;) {
        sigsuspend(&all);
    }
}

// Called with the ending signals blocked in this thread, on any thread, also in a handler.
[[noreturn]] void CleanUpAndDie(int signal)
{
    if (void (*call)() = gEndingCall.load()) {
        call();
    }
    EndUnfinishedFiles(&NoteLeftFile);
    WriteLine(signal);
    DieBy(signal);
}

// Takes the ending for this thread: true when it ends the process now, false when an output is
// being put in place and the commit ends it once done. Never returns when another thread has it.
bool ClaimEnding(int signal)
{
    std::uint32_t state = gState.load();
    for (;;) {
        if (state & kEnding) {
            WaitForTheEnd();
        }
        const bool committing = state & kCommitting;
        const std::uint32_t claimed =
            state | kEnding | (committing ? std::uint32_t(signal) << kSignalShift : 0);
        if (gState.compare_exchange_weak(state, claimed)) {
            return !committing;
        }
    }
}

// Safe in a signal handler, on any thread; called with the ending signals blocked in this thread.
void EndNow(int signal)
{
    if (ClaimEnding(signal)) {
        CleanUpAndDie(signal);
    }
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
    int none = 0;
    if (gReceived.compare_exchange_strong(none, signal) && gWatching.load()) {
        ArmWatchdog();
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = write(gPipe[1], &byte, 1);
    } else {
        // Outside a watch, or a second signal.
        EndNow(signal);
    }
}

// Runs with every ending signal blocked (the action's mask), so that none cuts it short on this
// thread; ClaimEnding keeps the other threads out.
void OnSignal(int signal, siginfo_t* info, void*)
{
    const int saved = errno;
    if (signal == kWatchdogSignal && info->si_code == SI_TIMER) {
        if (const int received = gReceived.load()) {
            EndNow(received);
        }
    } else if (!sigismember(&gIgnoredAtStart, signal)) {
        OnEndingSignal(signal);
    }
    errno = saved;
}

template <typename Call> void ForEachEndingSignal(Call call)
{
    for (const EndingSignal& ending : kEndingSignals) {
        call(ending.number);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        call(signal);
    }
}

struct sigaction HandlerAction()
{
    struct sigaction action {};
    action.sa_mask = gEndingSet;
    action.sa_sigaction = &OnSignal;
    // Interrupted calls go on where the handler returns (while a loop watches, or a commit ends).
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    return action;
}

// Made once; false when the system gives no timer, and a stuck loop then ends only by a second signal.
// A SIGALRM ignored at start gets the handler for the timer's sake, and other senders' stay ignored.
bool MakeWatchdog()
{
    if (gWatchdogMade.load()) {
        return true;
    }
    const struct sigaction action = HandlerAction();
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

// Holds the ending off while this thread changes what a handler reads: the ending signals blocked
// here, and a handler on another thread leaves the ending to ReleaseEnding. Waits for the process to
// die when it is ending already.
void HoldEnding(sigset_t* saved)
{
    pthread_sigmask(SIG_BLOCK, &gEndingSet, saved);
    std::uint32_t state = gState.load();
    do {
        if (state & kEnding) {
            WaitForTheEnd();
        }
    } while (!gState.compare_exchange_weak(state, state | kCommitting));
}

// Ends the process by a signal that came meanwhile, else gives the thread its mask back.
void ReleaseEnding(const sigset_t& saved)
{
    const std::uint32_t state = gState.fetch_and(~kCommitting);
    if (const int deferred = int(state >> kSignalShift)) {
        CleanUpAndDie(deferred);
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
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
    sigemptyset(&gEndingSet);
    sigemptyset(&gIgnoredAtStart);
    ForEachEndingSignal([](int signal) {
        sigaddset(&gEndingSet, signal);
        struct sigaction inherited {};
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
            sigaddset(&gIgnoredAtStart, signal);
        }
    });
    const struct sigaction handler = HandlerAction();
    ForEachEndingSignal([&handler](int signal) {
        if (!sigismember(&gIgnoredAtStart, signal)) {
            sigaction(signal, &handler, nullptr);
        }
    });
}

void SetEndingCall(void (*call)())
{
    gEndingCall.store(call);
}

void SetInterruptedWork(const std::string& text)
{
    SetInterruptedWork(InterruptedWorkText{text, {}});
}

void SetInterruptedWork(const InterruptedWorkText& work)
{
    sigset_t saved;
    HoldEnding(&saved);
    ShownWork& shown = gWork;
    shown.used = 0;
    shown.doing = Keep(&shown, work.doing);
    shown.outputs = std::min(work.outputs.size(), kMaxOutputs);
    for (std::size_t i = 0; i < shown.outputs; ++i) {
        const InterruptedWorkText::Output& output = work.outputs[i];
        shown.output[i].key = output.key;
        shown.output[i].written = Keep(&shown, output.written);
        shown.output[i].pending = Keep(&shown, output.pending);
        shown.output[i].complete = output.complete;
    }
    ReleaseEnding(saved);
}

InterruptedWorkText InterruptedWork(const std::string& doing,
                                    std::initializer_list<const std::string*> pending,
                                    std::initializer_list<const std::string*> written)
{
    InterruptedWorkText work{" while " + doing, {}};
    for (const bool complete : {true, false}) {
        for (const std::string* path : complete ? written : pending) {
            if (path->empty()) {
                continue;
            }
            const std::string name = PrintableText(*path);
            struct stat there {};
            const bool existed = lstat(path->c_str(), &there) == 0;
            work.outputs.push_back(
                {KeyOf(*path), "; " + name + " was written",
                 existed ? "; " + name + " was left as it was" : "; no " + name + " was written", complete});
        }
    }
    return work;
}

EndingHold::EndingHold()
{
    HoldEnding(&mSaved);
}

EndingHold::~EndingHold()
{
    ReleaseEnding(mSaved);
}

OutputCommit::OutputCommit(const std::string& path) : mKey(KeyOf(path)) {}

void OutputCommit::Written()
{
    const int count = gWrittenCount.load();
    if (count < kMaxWritten) {
        gWrittenKeys[count].store(mKey);
        gWrittenCount.store(count + 1);
    }
}

void OutputCommit::Left(const LeftBehind& left)
{
    // Changed inside the hold, so that no handler reads the line's text half written.
    if (left.error != 0) {
        NoteLeftFile(left.path.c_str(), left.error);
    }
}

void SetProgressShowing(bool showing)
{
    gProgressShowing.store(showing);
}

void EndForReceivedSignal()
{
    if (const int signal = gReceived.load()) {
        pthread_sigmask(SIG_BLOCK, &gEndingSet, nullptr);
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
