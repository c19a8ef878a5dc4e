// Selects a comma-decimal locale for a scope, so tests can prove number text ignores the locale.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "support/EnvironmentSwitch.h"

class CommaLocale {
public:
    CommaLocale()
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        mOld = old ? old : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale(LC_ALL, name))
                break;
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        mActive = std::string(probe) == "0,5";
    }
    ~CommaLocale() { std::setlocale(LC_ALL, mOld.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // False when the system has no comma-decimal locale; tests then skip (OSTREL_NEED_COMMA_LOCALE).
    bool Active() const { return mActive; }

    // Why a test that needs the locale named cannot run here, and how to get it.
    static std::string MissingMessage(const std::string& name = "de_DE.UTF-8")
    {
        return "the locale " + name +
               " is not installed here: scripts/deps makes it (through sudo when run as an ordinary user)" +
               (Required() ? "; OSTREL_TEST_REQUIRE_LOCALES is set, so the tests that need it fail" : "");
    }

    // Set (as .ci/run sets it), a missing locale fails the tests that need it instead of skipping them,
    // so that a run that could not try the locale never passes for one that did.
    static bool Required() { return ostrel::test::SwitchedOn("OSTREL_TEST_REQUIRE_LOCALES"); }

private:
    std::string mOld;
    bool mActive = false;
};

// Ends the test where the locale object found no comma-decimal locale: skipped with the message, or
// failed where the locale is required.
#define OSTREL_NEED_COMMA_LOCALE(locale)                                                                     \
    do {                                                                                                     \
        if (!(locale).Active()) {                                                                            \
            if (CommaLocale::Required())                                                                     \
                FAIL() << CommaLocale::MissingMessage();                                                     \
            GTEST_SKIP() << CommaLocale::MissingMessage();                                                   \
        }                                                                                                    \
    } while (false)
