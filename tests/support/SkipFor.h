// The skip of a test for a cause of this machine or user, in the cause's own words.
#pragma once

#include <gtest/gtest.h>

#include <string>

// Skips the test where why, a text worked out once, is not "", giving it as the reason: the same words
// for every test that skips for one cause, so that a run's skips list the cause once.
#define OSTREL_SKIP_FOR(why)                                                                                 \
    do {                                                                                                     \
        if (const std::string ostrelWhy = (why); !ostrelWhy.empty())                                         \
            GTEST_SKIP() << ostrelWhy;                                                                       \
    } while (false)
