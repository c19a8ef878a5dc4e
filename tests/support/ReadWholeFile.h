// A whole file's bytes, for tests that compare what was written.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace ostrel::test {

// Empty when the file cannot be read.
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace ostrel::test
