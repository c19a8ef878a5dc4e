// A fresh temporary folder that is removed with everything in it when it goes out of scope.
#include "support/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace ostrel::test {

TempDir::TempDir(const std::string& tag, const std::string& base)
{
    const std::string folder = !base.empty() ? base : TempBase();
    std::string pattern = folder + "/ostrel-" + tag + "-XXXXXX";
    // mkdtemp writes the name it picks over the XXXXXX in place, so it gets a writable,
    // null-terminated copy; pattern stays whole for the error message.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed for " + pattern + ": " + std::strerror(errno));
    mPath = buf.data();
}

TempDir::~TempDir()
{
    // With an error_code, a removal that fails is dropped here instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
}

std::string TempBase()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

std::string PlainTempBase()
{
    const std::string base = TempBase();
    // A base such as "/tmp/a b" or "/x:y" gives /tmp.
    return base.find_first_of(" :") == std::string::npos ? base : "/tmp";
}

} // namespace ostrel::test
