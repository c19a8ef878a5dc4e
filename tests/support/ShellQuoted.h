// Text given to a shell as one word, whatever spaces, quotes or letters of other scripts it holds.
#pragma once

#include <string>

namespace ostrel::test {

// The text in single quotes, each single quote in it closed, escaped and opened again ('\''), so that
// a POSIX shell reads it back unchanged.
inline std::string ShellQuoted(const std::string& text)
{
    std::string word = "'";
    for (const char c : text) {
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

} // namespace ostrel::test
