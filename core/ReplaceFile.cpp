// Writes a file so that a failed write never damages the file it replaces.
#include "core/ReplaceFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

int CreateFileBeside(const std::string& path, std::string* tempPath)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".tmp%ld_%u", static_cast<long>(getpid()), counter++);
        *tempPath = path + suffix;
        int fd = open(tempPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool CommitFileBeside(int fd, const std::string& tempPath, const std::string& path, bool written)
{
    bool ok = written && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok && rename(tempPath.c_str(), path.c_str()) == 0)
        return true;
    unlink(tempPath.c_str());
    return false;
}

bool ReplaceFileContents(const std::string& path, const std::string& text)
{
    if (path.empty())
        return false;
    std::string tempPath;
    const int fd = CreateFileBeside(path, &tempPath);
    return fd >= 0 && CommitFileBeside(fd, tempPath, path, WriteAll(fd, text));
}
