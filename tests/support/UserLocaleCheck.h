// Fails each test of a run meant to try a user's locale (OSTREL_TEST_USER_LOCALE) where that locale is
// not in effect, so that such a run never passes in the C locale, testing nothing of the locale.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

class UserLocaleCheck : public ::testing::EmptyTestEventListener {
public:
    explicit UserLocaleCheck(std::string name) : mName(std::move(name)) {}

    // Why the locale name is not in effect here: this process does not write numbers in it (its
    // LC_NUMERIC is another), or the environment it hands the programs it starts does not select it
    // (LC_ALL is unset or another); both where both. "" where it is in effect.
    static std::string WhyNotInEffect(const std::string& name);

    // Fails the test that starts, saying why, where the locale is not in effect.
    void OnTestStart(const ::testing::TestInfo& test) override;

private:
    std::string mName;
};
