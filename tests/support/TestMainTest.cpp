// The test programs' entry point, run as a program of its own: a run under a user's locale runs its
// tests in that locale and fails each one that starts outside it; a run under a locale that is missing
// runs none, skipped or failed as asked.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/CommaLocale.h"
#include "support/EnvironmentSwitch.h"
#include "support/ProgramRun.h"
#include "support/ScopedEnv.h"

namespace {

// The switch that makes the probes below act: they are run by the test after them, in this program
// started again, and never by ctest (tests/CMakeLists.txt leaves them out); run in any other way, they
// do nothing.
constexpr const char* kProbeSwitch = "OSTREL_TEST_MAIN_PROBE";

// Leaves the locale the run selected for C, so that a test that starts after it starts outside it.
TEST(TestMainProbe, LeavesTheLocale)
{
    if (ostrel::test::SwitchedOn(kProbeSwitch))
        std::setlocale(LC_ALL, "C");
}

// Prints a number as this process writes it, and the LC_ALL it hands the programs it starts.
TEST(TestMainProbe, WritesANumber)
{
    if (!ostrel::test::SwitchedOn(kProbeSwitch))
        return;
    const char* handedOn = std::getenv("LC_ALL");
    std::printf("probe: 0.5 is %.1f, LC_ALL=%s\n", 0.5, handedOn ? handedOn : "(unset)");
}

// Each run of the probes, under OSTREL_TEST_USER_LOCALE and OSTREL_TEST_REQUIRE_LOCALES, ends with its
// exit code and says what it should; the rows that need the comma-decimal locale run where it is
// installed, the others anywhere.
TEST(TestMain, RunsUnderTheUserLocaleOrNotAtAll)
{
    std::string comma;
    {
        const CommaLocale locale;
        if (locale.Active())
            comma = std::setlocale(LC_NUMERIC, nullptr);
    }
    const std::string missing = "xx_XX.UTF-8";
    const struct {
        std::string locale; // OSTREL_TEST_USER_LOCALE
        bool required;      // OSTREL_TEST_REQUIRE_LOCALES
        const char* filter;
        int exitCode;
        std::string says;
        bool needsComma;
    } rows[] = {
        {comma, false, "TestMainProbe.WritesANumber", 0, "probe: 0.5 is 0,5, LC_ALL=" + comma + "\n", true},
        {comma, false, "TestMainProbe.*", 1,
         "OSTREL_TEST_USER_LOCALE=" + comma +
             " is not in effect: this process writes numbers in the locale C",
         true},
        {"", false, "TestMainProbe.WritesANumber", 0, "probe: 0.5 is 0.5, LC_ALL=(unset)\n", false},
        {missing, false, "TestMainProbe.WritesANumber", 0,
         "skipped: the locale " + missing + " is not installed here", false},
        {missing, true, "TestMainProbe.WritesANumber", 1,
         "\nthe locale " + missing + " is not installed here: scripts/deps makes it", false},
    };
    for (const auto& row : rows) {
        if (row.needsComma && comma.empty())
            continue;
        const ostrel::test::ScopedEnv probe(kProbeSwitch, "1");
        const ostrel::test::ScopedEnv locale("OSTREL_TEST_USER_LOCALE", row.locale.c_str());
        const ostrel::test::ScopedEnv required("OSTREL_TEST_REQUIRE_LOCALES", row.required ? "1" : nullptr);
        const ostrel::test::ScopedEnv handedOn("LC_ALL", nullptr);
        const ostrel::test::ProgramRun run =
            ostrel::test::RunProgram({OSTREL_TEST_PROGRAM, std::string("--gtest_filter=") + row.filter});
        const std::string what = "OSTREL_TEST_USER_LOCALE=" + row.locale +
                                 (row.required ? " (required) " : " ") + row.filter + ":\n" + run.out;
        EXPECT_EQ(run.exitCode, row.exitCode) << what;
        EXPECT_NE(("\n" + run.out).find(row.says), std::string::npos) << what;
        // A run that is not made runs no test.
        if (row.locale == missing) {
            EXPECT_EQ(run.out.find("probe:"), std::string::npos) << what;
        }
    }
    CommaLocale locale;
    OSTREL_NEED_COMMA_LOCALE(locale);
}

} // namespace
