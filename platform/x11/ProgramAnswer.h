// A program run for the one answer it prints (the desktop's file or colour chooser): its output is
// read with a bound while the host's loop keeps turning, and the program is ended if need be and
// reaped without ever blocking the loop.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class HostLoop;
class ProcessSpawner;

struct ProgramAnswer {
    enum class End {
        // Its output ended and it ended without a signal from here: status holds its exit status, or
        // kExitUnknown when it was reaped elsewhere.
        Exited,
        // Its output ended but it kept running past the grace: it was ended by signals.
        Ended,
        // It printed more than the bound: it was ended and text is empty.
        TooLong,
        // The caller cancelled, or the loop stopped turning, before its output ended: it was ended
        // and text is empty.
        Cancelled,
        // It could not be started: error holds the reason (an errno value).
        NotStarted,
    };

    End end = End::NotStarted;
    int status = -1;
    int error = 0;
    // Its output without the line ends at its end.
    std::string text;
    // Whether its output ended in a line end.
    bool lineEnded = false;
};

// Whether the program answered the way a chooser does, which prints nothing when cancelled and a
// whole line when it answers: it exited with status 0; or, its status unknown (reaped elsewhere), its
// output is one or more characters and a line end. Output cut short without a line end is no answer.
bool Answered(const ProgramAnswer& answer);

// How long, on the loop's clock, a program that has closed its output may take to exit by itself,
// and how long SIGTERM has before SIGKILL follows.
constexpr long kProgramGraceUs = 500000;

// Runs argv (an argument vector, never a shell) and reads its standard output while the loop turns,
// until the output ends, passes limit bytes (line ends at its end aside), or cancelled answers true
// (asked on every turn). Returns once the program has been reaped: a program still running then
// gets SIGTERM and, a grace later, SIGKILL. The loop turns with the thread's own signal mask (a
// SigpipeGuard held by the caller is lifted meanwhile).
ProgramAnswer RunForAnswer(HostLoop& loop, ProcessSpawner& spawner, const std::vector<std::string>& argv,
                           std::size_t limit, const std::function<bool()>& cancelled);
