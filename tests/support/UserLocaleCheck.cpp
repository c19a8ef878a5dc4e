// The check that a test of a run under a user's locale starts in that locale.
#include "support/UserLocaleCheck.h"

#include <clocale>
#include <cstdlib>

std::string UserLocaleCheck::WhyNotInEffect(const std::string& name)
{
    std::string why;
    // A null locale only asks: setlocale returns the name in force and changes nothing.
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    if (!numeric || name != numeric)
        why = "this process writes numbers in the locale " + std::string(numeric ? numeric : "(none)") +
              ", not " + name;
    const char* handedOn = std::getenv("LC_ALL");
    // LC_ALL outranks LANG and the other LC_ variables in a started program. Names are compared as
    // text, so de_DE.utf8 and de_DE.UTF-8 count as different.
    if (!handedOn || name != handedOn)
        why += std::string(why.empty() ? "" : "; ") + "the programs it starts get " +
               (handedOn ? "LC_ALL=" + std::string(handedOn) : std::string("no LC_ALL")) +
               ", not LC_ALL=" + name;
    return why;
}

void UserLocaleCheck::OnTestStart(const ::testing::TestInfo&)
{
    // ADD_FAILURE is not fatal: the test is marked failed, but its body still runs.
    if (const std::string why = WhyNotInEffect(mName); !why.empty())
        ADD_FAILURE() << "OSTREL_TEST_USER_LOCALE=" << mName << " is not in effect: " << why;
}
