// Whether this process sees /proc: a build sandbox or a container may run the tests without it, and
// the tests that look into a process through it then skip.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/SkipFor.h"

namespace ostrel::test {

inline bool ProcMounted()
{
    return access("/proc/self/stat", F_OK) == 0;
}

// Why a test that reads or writes through /proc what it checks cannot run here: "" where it is
// mounted. The same words for every such test, so that a run's skips list the cause once.
inline std::string WhyNoProc()
{
    return ProcMounted()
               ? std::string()
               : "/proc is not mounted here, and the test reads or writes through it what it checks (a "
                 "process's threads, signals, waits, maps or links)";
}

// The rows of a table whose paths lead through /proc (/proc/self/exe, /dev/stdout), which cannot be
// tried where it is not mounted: the test runs the others, then says which were left out and why.
class RowsThroughProc {
public:
    // Whether the row must be left out here; then it is noted.
    bool LeaveOut(const std::string& row, bool throughProc)
    {
        if (throughProc && !ProcMounted()) {
            mLeftOut.push_back(row);
            return true;
        }
        return false;
    }
    bool Any() const { return !mLeftOut.empty(); }
    std::string Note() const
    {
        std::string note =
            "/proc is not mounted here, so these rows, whose paths lead through it, were not tried:";
        for (const std::string& row : mLeftOut)
            note += "\n  " + row;
        return note;
    }

private:
    std::vector<std::string> mLeftOut;
};

// Skips the test, saying why, where /proc is not mounted.
#define OSTREL_NEED_PROC() OSTREL_SKIP_FOR(::ostrel::test::WhyNoProc())

// Ends a test whose rows through /proc were left out as skipped, naming them.
#define OSTREL_SKIP_IF_ROWS_LEFT_OUT(rows)                                                                   \
    do {                                                                                                     \
        if ((rows).Any())                                                                                    \
            GTEST_SKIP() << (rows).Note();                                                                   \
    } while (false)

} // namespace ostrel::test
