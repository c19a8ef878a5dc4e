// Test entry point: every test run gets a fresh, private user data folder.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "support/CommaLocale.h"
#include "support/TempDir.h"

namespace {
// Skips every test of the run, saying why, before any runs.
class SkipEverything : public ::testing::Environment {
public:
    explicit SkipEverything(std::string why) : mWhy(std::move(why)) {}
    void SetUp() override { GTEST_SKIP() << mWhy; }

private:
    std::string mWhy;
};

// With OSTREL_TEST_USER_LOCALE set, the tests run in the user's locale (from LC_ALL, LANG), as a
// host application that sets it at start. Where that locale is not installed, the whole run is
// skipped with a message naming it (failed where CommaLocale::Required); false with a message when it
// does not write numbers with a decimal comma, which such a run is meant to try.
bool SelectUserLocale()
{
    if (!std::getenv("OSTREL_TEST_USER_LOCALE"))
        return true;
    const char* wanted = std::getenv("LC_ALL");
    const std::string name = wanted ? wanted : "(LC_ALL unset)";
    if (!std::setlocale(LC_ALL, "")) {
        const std::string why = CommaLocale::MissingMessage(name);
        if (CommaLocale::Required()) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return false;
        }
        ::testing::AddGlobalTestEnvironment(new SkipEverything("skipped: " + why));
        return true;
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    if (std::string(probe) != "0,5") {
        std::fprintf(stderr, "the locale %s writes 0.5 as %s, not with a decimal comma\n", name.c_str(),
                     probe);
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
