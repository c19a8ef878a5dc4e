// A switch the environment gives the test run, as .ci/run sets its own.
#pragma once

#include <cstdlib>
#include <cstring>

namespace ostrel::test {

// True where the variable is set to anything but "" or "0".
inline bool SwitchedOn(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

} // namespace ostrel::test
