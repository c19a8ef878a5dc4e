// Paths that name something other than a regular file, for tests of what writers do with them.
#include "support/SpecialFiles.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace ostrel::test {

namespace {

bool MakeSocket(const std::string& path)
{
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd); // the socket's file stays
    return bound;
}

// The null device's own numbers, so that a node made here behaves like /dev/null.
constexpr unsigned kNullMajor = 1, kNullMinor = 3;

} // namespace

std::string MakeSpecial(Special kind, const std::string& path)
{
    switch (kind) {
    case Special::kFifo:
        return mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
    case Special::kSocket:
        return MakeSocket(path) ? path : std::string();
    case Special::kDirectory:
        return mkdir(path.c_str(), 0700) == 0 ? path : std::string();
    case Special::kCharDevice:
        if (mknod(path.c_str(), S_IFCHR | 0666, makedev(kNullMajor, kNullMinor)) == 0)
            return path;
        // A writer that went wrong could replace /dev/null only where /dev is writable.
        return access("/dev", W_OK) != 0 ? std::string("/dev/null") : std::string();
    }
    return {};
}

bool IsSpecial(Special kind, const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return false;
    switch (kind) {
    case Special::kFifo:
        return S_ISFIFO(st.st_mode);
    case Special::kSocket:
        return S_ISSOCK(st.st_mode);
    case Special::kDirectory:
        return S_ISDIR(st.st_mode);
    case Special::kCharDevice:
        return S_ISCHR(st.st_mode);
    }
    return false;
}

const char* SpecialName(Special kind)
{
    switch (kind) {
    case Special::kFifo:
        return "a FIFO";
    case Special::kSocket:
        return "a socket";
    case Special::kDirectory:
        return "a directory";
    case Special::kCharDevice:
        return "a character device";
    }
    return "";
}

} // namespace ostrel::test
