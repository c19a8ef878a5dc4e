// The reason a system call gave, as ostrel-host's messages quote it.
#pragma once

#include <string>

// The system's words for an errno value ("Permission denied", "No space left on device") in the C
// locale's English, as every other word of the tool's messages is, whatever the user's locale.
std::string SystemErrorText(int error);
