// A whole file's bytes, for tests that compare what was written.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace ostrel::test {

// Empty when the file cannot be read. Read in large pieces: the tests read whole programs and
// libraries too, which a byte at a time makes slow, above all in a sanitizer build.
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    std::vector<char> piece(std::size_t(1) << 16);
    while (in.read(piece.data(), std::streamsize(piece.size())) || in.gcount() > 0) {
        bytes.append(piece.data(), std::size_t(in.gcount()));
    }
    return bytes;
}

} // namespace ostrel::test
