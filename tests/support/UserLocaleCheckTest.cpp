// A test of a run under a user's locale fails where the locale is not in effect: in this process, or
// in the environment it hands on.
#include "support/UserLocaleCheck.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "support/CommaLocale.h"
#include "support/ScopedEnv.h"

namespace {

// Each way the locale can be missing is named, and the check is quiet only where both hold it; the
// listener fails the test that starts where the check names anything.
TEST(UserLocaleCheck, EachPlaceTheLocaleIsMissingFromIsNamed)
{
    CommaLocale comma;
    OSTREL_NEED_COMMA_LOCALE(comma);
    const std::string name = std::setlocale(LC_NUMERIC, nullptr);
    const std::string notInProcess = "this process writes numbers in the locale C, not " + name;
    const struct {
        const char* process;  // the locale this process selects
        const char* handedOn; // LC_ALL, or null for none
        std::string why;
    } rows[] = {
        {name.c_str(), name.c_str(), ""},
        {"C", name.c_str(), notInProcess},
        {name.c_str(), nullptr, "the programs it starts get no LC_ALL, not LC_ALL=" + name},
        {name.c_str(), "C", "the programs it starts get LC_ALL=C, not LC_ALL=" + name},
        {"C", nullptr, notInProcess + "; the programs it starts get no LC_ALL, not LC_ALL=" + name},
    };
    for (const auto& row : rows) {
        const ostrel::test::ScopedEnv handedOn("LC_ALL", row.handedOn);
        ASSERT_TRUE(std::setlocale(LC_ALL, row.process));
        EXPECT_EQ(UserLocaleCheck::WhyNotInEffect(name), row.why) << row.process;
        UserLocaleCheck check(name);
        const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
        if (row.why.empty()) {
            check.OnTestStart(test);
        } else {
            EXPECT_NONFATAL_FAILURE(check.OnTestStart(test), row.why);
        }
    }
}

} // namespace
