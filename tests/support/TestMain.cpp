// Test entry point: every test run gets a fresh, private user data folder.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/CommaLocale.h"
#include "support/TempDir.h"
#include "support/UserLocaleCheck.h"

namespace {
enum class UserLocale { kSelected, kMissing, kUnusable };

// With OSTREL_TEST_USER_LOCALE=NAME, the tests run in the locale NAME, made the user's (LC_ALL) for this
// process and the programs it starts, as a host application that selects the user's locale at start;
// set empty, as unset, they run as they would without it.
// kMissing with a line that names the locale where it is not installed (kUnusable where
// CommaLocale::Required); kUnusable with a message when it does not write numbers with a decimal
// comma, which such a run is meant to try.
UserLocale SelectUserLocale()
{
    const char* wanted = std::getenv("OSTREL_TEST_USER_LOCALE");
    if (!wanted || !*wanted)
        return UserLocale::kSelected;
    const std::string name = wanted;
    setenv("LC_ALL", name.c_str(), 1);
    if (!std::setlocale(LC_ALL, "")) {
        const bool required = CommaLocale::Required();
        std::fprintf(required ? stderr : stdout, "%s%s\n",
                     required ? "" : "skipped: ", CommaLocale::MissingMessage(name).c_str());
        return required ? UserLocale::kUnusable : UserLocale::kMissing;
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    if (std::string(probe) != "0,5") {
        std::fprintf(stderr, "the locale %s writes 0.5 as %s, not with a decimal comma\n", name.c_str(),
                     probe);
        return UserLocale::kUnusable;
    }
    return UserLocale::kSelected;
}
} // namespace

int main(int argc, char** argv)
{
    // A run in a locale that is missing runs no test: it is skipped as a whole, as its line says.
    switch (SelectUserLocale()) {
    case UserLocale::kSelected:
        break;
    case UserLocale::kMissing:
        return 0;
    case UserLocale::kUnusable:
        return 1;
    }
    // Never touch the real home: the Application Support folder is $XDG_DATA_HOME.
    static ostrel::test::TempDir dataHome("xdg-data");
    setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    // Each test checks that the locale it is meant to try is in effect, as selection left it.
    if (const char* wanted = std::getenv("OSTREL_TEST_USER_LOCALE"); wanted && *wanted)
        ::testing::UnitTest::GetInstance()->listeners().Append(new UserLocaleCheck(wanted));
    return RUN_ALL_TESTS();
}
