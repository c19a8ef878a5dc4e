// Stand-ins for the standard streams a process was started without, and the paths that lead to them.
#include "tools/host/ClosedStandardStreams.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {
constexpr int kStreams = 3;
constexpr const char* kStreamNames[kStreams] = {"standard input", "standard output", "standard error"};

// The stand-in's file, for each stream that was closed.
struct StandIn {
    bool held = false;
    dev_t device = 0;
    ino_t inode = 0;
};
StandIn gStandIns[kStreams];

bool IsClosed(int fd)
{
    return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}
} // namespace

void ClosedStandardStreams::Hold()
{
    // In order, so that each new file takes the lowest free number: the stream's own.
    for (int fd = 0; fd < kStreams; ++fd) {
        if (!IsClosed(fd)) {
            continue;
        }
        const int made = memfd_create(kStreamNames[fd], MFD_CLOEXEC);
        if (made >= 0 && made != fd) {
            dup3(made, fd, O_CLOEXEC);
            close(made);
        }
        struct stat info {};
        if (fstat(fd, &info) == 0) {
            gStandIns[fd] = {true, info.st_dev, info.st_ino};
        }
    }
}

std::string ClosedStandardStreams::At(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return {};
    }
    for (int fd = 0; fd < kStreams; ++fd) {
        const StandIn& standIn = gStandIns[fd];
        if (standIn.held && standIn.device == info.st_dev && standIn.inode == info.st_ino) {
            return kStreamNames[fd];
        }
    }
    return {};
}
