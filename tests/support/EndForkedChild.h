// The end of a forked child that runs test code: it never returns into the test framework.
#pragma once

#include <unistd.h>

#include <cstring>
#include <exception>
#include <string>

namespace ostrel::test {

// The exit code of a child whose part threw: above every errno and every code the tests' own
// children give.
constexpr int kChildThrew = 255;

// Runs part (a callable answering an exit code) in a child just forked, then ends the child with
// _exit and that code; where part throws anything, with kChildThrew, what it threw written on
// standard error. A child that returned into the framework would run the rest of the tests in it,
// as nobody after RunUnprivileged's change of user, and print a second summary; _exit runs no
// handler or destructor of the parent's, whose files and servers the child shares.
template <typename Part> [[noreturn]] void EndForkedChild(Part&& part) noexcept
{
    int code = kChildThrew;
    try {
        code = part();
    } catch (const std::exception& thrown) {
        const std::string line = std::string("a forked test child threw: ") + thrown.what() + "\n";
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, line.data(), line.size());
    } catch (...) {
        static constexpr char kLine[] = "a forked test child threw something other than an exception\n";
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, kLine, std::strlen(kLine));
    }
    _exit(code);
}

} // namespace ostrel::test
