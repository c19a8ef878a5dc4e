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

// Each stream that was closed, and the anonymous file that holds it.
struct StandIn {
    bool closed = false;
    bool held = false;
    dev_t device = 0;
    ino_t inode = 0;
};
StandIn gStandIns[kStreams];

bool IsClosed(int fd)
{
    return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// Puts the file made (-1 where it could not be made) on the stream's number fd; false, nothing left
// open, where it could not be put there.
bool PutOn(int fd, int made)
{
    if (made < 0 || made == fd) {
        return made == fd;
    }
    const bool moved = dup3(made, fd, O_CLOEXEC) == fd;
    close(made);
    return moved;
}
} // namespace

void ClosedStandardStreams::Hold()
{
    // In order, so that each new file takes the lowest free number: the stream's own.
    for (int fd = 0; fd < kStreams; ++fd) {
        if (!IsClosed(fd)) {
            continue;
        }
        gStandIns[fd].closed = true;
        struct stat info {};
        if (PutOn(fd, memfd_create(kStreamNames[fd], MFD_CLOEXEC)) && fstat(fd, &info) == 0) {
            gStandIns[fd] = {true, true, info.st_dev, info.st_ino};
        } else if (IsClosed(fd)) {
            // A system without anonymous files (or a sandbox that forbids them) still keeps the
            // number from the run's files.
            PutOn(fd, open("/dev/null", O_RDWR | O_CLOEXEC));
        }
    }
}

bool ClosedStandardStreams::WasClosed(int fd)
{
    return fd >= 0 && fd < kStreams && gStandIns[fd].closed;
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
