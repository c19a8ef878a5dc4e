// Standard output, which every command writes (a listing, a state's parameters, a summary): each write
// to it is checked, so that output cut short (a full disk) fails the run instead of ending it with exit
// code 0, as the standard tools do.
#pragma once

class StandardOutput {
public:
    // Puts a stream of its own in place of stdout: buffered as stdout was (by lines on a terminal), it
    // writes to descriptor 1 and keeps the reason of the first write that failed. Where none can be
    // made, stdout stays, and only the state it ends in is checked. Called once at the start, before
    // anything is printed.
    static void Watch();

    // Flushes standard output and answers the run's exit code: code as it is where every write
    // succeeded or the run had failed already (it keeps its own message), and where standard output
    // was closed at the start (ClosedStandardStreams); otherwise kExitFailure, once
    // "ostrel-host: cannot write standard output: REASON" (the system's words for the failed write) is
    // on standard error. Called once at the end.
    static int Settle(int code);
};
