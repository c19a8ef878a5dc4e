// How ostrel-host ends on a signal whose default would end it (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGALRM, SIGUSR1, ... and the real-time signals; not the faults such as SIGSEGV): the temporary
// files of unfinished outputs are removed, one line says what was interrupted (and names a temporary
// file that could not be removed), and the process dies by the signal, so that a shell sees that it
// was interrupted (and a loop of renders stops); while the editor's loop runs, the loop is told
// instead, so that the run ends as a close ends it, and a watchdog ends the process if it cannot (a
// display that never answers). The first signal's clean-up is never cut short: any other ending
// signal, on any thread, waits for it. SIGPIPE ends the process the same way without the line, as a
// pipeline expects of a writer whose reader went away.
#pragma once

#include <signal.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/ReplaceFile.h"

// Installs the handlers of the ending signals, ignores SIGXFSZ (a write past a file size limit then fails
// with EFBIG, which the writers report, instead of killing the process silently) and gives SIGCHLD its
// default disposition, which a parent that ignores SIGCHLD would otherwise pass on (the system would then
// reap the programs the plug-in starts before it could read how they ended). A signal the parent
// ignores (nohup's SIGHUP, a background job's SIGINT) stays ignored. Called first in main.
void InstallHostSignals();

// Made to be called when an ending signal ends the process, before its files are removed: nothing
// in it may be unsafe in a signal handler. Null for none.
void SetEndingCall(void (*call)());

// What the line of an ending signal says of the work under way: what is being done, and for each
// output the words for it once written and before.
struct InterruptedWorkText {
    struct Output {
        std::uint64_t key = 0; // of the path as given, as OutputCommit marks it written
        std::string written, pending;
        bool complete = false; // written before the work began: pending is not used
    };
    std::string doing;
    std::vector<Output> outputs;
};

// What the line an ending signal prints says after "ostrel-host: interrupted by SIGINT": made ready
// before the work starts, so that the handler only writes it. "" adds nothing. A text longer than
// 32 KiB is cut, as are outputs past the fourth.
void SetInterruptedWork(const std::string& text);
void SetInterruptedWork(const InterruptedWorkText& work);
// " while rendering out.wav; out.wav was left as it was; no s.state was written": what is being done,
// then each output complete ("out.wav was written": those given as written, and those that an
// OutputCommit put in place, also after this call), then each one not complete yet: left as it was
// where something is there now, else not written. Empty paths are skipped; names have their control
// bytes escaped.
InterruptedWorkText InterruptedWork(const std::string& doing,
                                    std::initializer_list<const std::string*> pending,
                                    std::initializer_list<const std::string*> written = {});
// Holds the ending signals off, on every thread, while it lives: a signal that comes meanwhile ends
// the process when the hold ends (another one waits with it), and one that is ending the process
// already when the hold begins keeps this thread from going on. One at a time, never nested, on the
// thread that writes: around the making of an output's temporary file, so that no ending's clean-up
// runs before it and the file is made after it, and around putting an output in place.
class EndingHold {
public:
    EndingHold();
    ~EndingHold();
    EndingHold(const EndingHold&) = delete;
    EndingHold& operator=(const EndingHold&) = delete;

private:
    sigset_t mSaved;
};
// An EndingHold while a finished output is put in place and marked written, so that the line of a
// signal says that it was written exactly when the file is there.
class OutputCommit {
public:
    // path as given by the user, as InterruptedWork was given it.
    explicit OutputCommit(const std::string& path);
    OutputCommit(const OutputCommit&) = delete;
    OutputCommit& operator=(const OutputCommit&) = delete;
    // The output is in place: from now on the line says that it was written.
    void Written();
    // The output could not be put in place, nor its temporary file removed: the line names that file
    // (nothing for left.error 0), also when a signal that came meanwhile ends the process as the hold
    // ends.
    void Left(const LeftBehind& left);

private:
    EndingHold mHold;
    std::uint64_t mKey;
};
// Puts an output in place by put() (true when it did, errno set when it did not) inside an
// OutputCommit, which it marks written when put() succeeded, and which is told of a temporary file
// put() could not remove when it failed (*left, where put() says so). Answers what put() answered,
// with errno as put() left it.
template <typename Put>
bool PutOutputInPlace(const std::string& path, Put put, const LeftBehind* left = nullptr)
{
    bool done = false;
    int reason = 0;
    {
        OutputCommit commit(path);
        done = put();
        reason = errno;
        if (done) {
            commit.Written();
        } else if (left) {
            commit.Left(*left);
        }
    }
    errno = reason;
    return done;
}

// Whether a progress line ("\rrendering  20%") stands unfinished on standard error: the line of an
// ending signal then starts on a line of its own.
void SetProgressShowing(bool showing);

// Ends the process by the ending signal that a watch received, now that the run it ended has been
// taken down, as the handler ends it outside a watch (files removed, the line, death by the signal).
// Returns at once when no signal came.
void EndForReceivedSignal();

// While it lives, an ending signal is told to a loop through Fd() instead of ending the process at
// once. The first signal also arms a watchdog: from then on the process ends within two seconds
// however the run goes, by the signal, as outside a watch, if nothing ended it before (a loop stuck
// in a call to a display that never answers). A second ending signal ends the process at once. One
// watch at a time.
class SignalWatch {
public:
    SignalWatch();
    ~SignalWatch() { End(); }
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Becomes readable when a signal comes; -1 when no pipe could be made, and signals then end the
    // process at once as outside a watch.
    int Fd() const;
    // Empties Fd() and answers the ending signal that came while the watch lived (0 for none).
    int Received();
    // Ends the watch: from here on a signal ends the process at once again. Answers the signal that
    // came while it lived, for which the caller ends the run and then the process
    // (EndForReceivedSignal); 0 for none.
    int End();
};
