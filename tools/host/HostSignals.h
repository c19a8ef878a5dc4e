// How ostrel-host ends on SIGINT, SIGTERM and SIGHUP: the temporary file of an unfinished output is
// removed and the process exits with status 128 + the signal's number; while the editor's loop runs,
// the loop is told instead, so that the run ends as a close ends it.
#pragma once

// Installs the handlers and gives SIGCHLD its default disposition, which a parent that ignores
// SIGCHLD would otherwise pass on (the system would then reap the programs the plug-in starts before
// it could read how they ended). A signal the parent ignores (nohup's SIGHUP, a background job's
// SIGINT) stays ignored. Called first in main.
void InstallHostSignals();

// While it lives, an ending signal is told to a loop through Fd() instead of ending the process at
// once. One watch at a time.
class SignalWatch {
public:
    SignalWatch();
    ~SignalWatch() { End(); }
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Becomes readable when a signal comes; -1 when no pipe could be made, and signals then end the
    // process at once as outside a watch.
    int Fd() const;
    // Empties Fd() and answers the last ending signal that came while the watch lived (0 for none).
    int Received();
    // Ends the watch: from here on a signal ends the process at once again. Answers the last signal
    // that came while it lived, so that the caller ends the run for it (0 for none).
    int End();
};
