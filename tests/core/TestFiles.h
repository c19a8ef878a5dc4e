// Reading whole files and the hand-written fixtures of the state tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The file's bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string ReadFixture(const char* name)
{
    return ReadWholeFile(std::string(OSTREL_SOURCE_DIR) + "/tests/core/data/" + name);
}
