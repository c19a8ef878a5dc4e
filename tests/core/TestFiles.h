// The hand-written fixtures of the state tests.
#pragma once

#include <string>

#include "support/ReadWholeFile.h"

using ostrel::test::ReadWholeFile;

inline std::string ReadFixture(const char* name)
{
    return ReadWholeFile(std::string(OSTREL_SOURCE_DIR) + "/tests/core/data/" + name);
}
