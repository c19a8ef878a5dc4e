// Test entry point: every test run gets a fresh, private user data folder.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace {
// With OSTREL_TEST_USER_LOCALE set, the tests run in the user's locale (from LC_ALL, LANG), as a
// host application that sets it at start; false with a message when that locale is missing or
// does not write numbers with a decimal comma, which such a run is meant to try.
bool SelectUserLocale()
{
    if (!std::getenv("OSTREL_TEST_USER_LOCALE"))
        return true;
    const char* wanted = std::getenv("LC_ALL");
    if (!std::setlocale(LC_ALL, "")) {
        std::fprintf(stderr,
                     "the locale %s is not installed here: scripts/deps generates it (run it as root)\n",
                     wanted ? wanted : "(LC_ALL unset)");
        return false;
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    if (std::string(probe) != "0,5") {
        std::fprintf(stderr, "the locale %s writes 0.5 as %s, not with a decimal comma\n",
                     wanted ? wanted : "(LC_ALL unset)", probe);
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (!SelectUserLocale())
        return 1;
    // Never touch the real home: the Application Support folder is $XDG_DATA_HOME.
    static ostrel::test::TempDir dataHome("xdg-data");
    setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
