// Whether this process sees /proc: a build sandbox or a container may run the tests without it, and
// the tests that look into a process through it then skip.
#pragma once

#include <unistd.h>

namespace ostrel::test {

inline bool ProcMounted()
{
    return access("/proc/self/stat", F_OK) == 0;
}

} // namespace ostrel::test
