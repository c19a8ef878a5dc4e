// The one reason every test gives where what it sets up needs root: giving files and links to other
// users, becoming another user, changing the root folder.
#pragma once

#include <unistd.h>

#include <string>

#include "support/SkipFor.h"

namespace ostrel::test {

// Why what a test does as root cannot run in this process: "" where it runs as root. The same words
// for every test that skips for it, all of it or the cases that need root, so that a run's skips
// list the cause once.
inline std::string WhyNotRoot()
{
    return geteuid() == 0 ? std::string()
                          : "not run as root, so what the test does as root was left out (giving files and "
                            "links to other users, becoming another user, changing the root folder)";
}

} // namespace ostrel::test

// Skips the test, saying why, where this process is not root: at its start for a test that needs
// root throughout, or at its end for one that has run the cases that need it not.
#define OSTREL_NEED_ROOT() OSTREL_SKIP_FOR(::ostrel::test::WhyNotRoot())
