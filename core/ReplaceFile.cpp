// Writes a file so that a failed write never damages the file it replaces, and only where a file belongs.
#include "core/ReplaceFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the system itself follows before it gives up on a path.
constexpr int kMaxLinks = 40;
// The longest name of a folder entry, in bytes.
constexpr std::size_t kMaxNameLength = NAME_MAX;

OutputKind KindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return OutputKind::kRegular;
    if (S_ISDIR(mode))
        return OutputKind::kDirectory;
    if (S_ISCHR(mode))
        return OutputKind::kCharDevice;
    if (S_ISBLK(mode))
        return OutputKind::kBlockDevice;
    if (S_ISFIFO(mode))
        return OutputKind::kFifo;
    return OutputKind::kSocket;
}

// The text of a symbolic link; false when it cannot be read.
bool ReadLinkText(const std::string& path, std::string* text)
{
    std::string buffer(256, '\0');
    while (true) {
        const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (std::size_t(n) < buffer.size()) {
            text->assign(buffer.data(), std::size_t(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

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

// Gives the new file fd the group and permission bits of the file it replaces. The group first: a
// change of group clears the set-ID bits, which the mode then sets again. A group the user may not
// give a file is quietly left as it came; any other failure is false.
bool TakeModeOf(const struct stat& old, int fd)
{
    struct stat made {};
    if (fstat(fd, &made) != 0)
        return false;
    if (made.st_gid != old.st_gid && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)
        return false;
    return fchmod(fd, old.st_mode & 07777) == 0;
}

} // namespace

OutputTarget ResolveOutputPath(const std::string& path)
{
    OutputTarget target{OutputKind::kNew, path};
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        // Nothing there, or nothing this process may look at: the write itself will tell.
        if (lstat(target.path.c_str(), &st) != 0)
            return target;
        if (!S_ISLNK(st.st_mode)) {
            target.kind = KindOfMode(st.st_mode);
            return target;
        }
        std::string link;
        if (!ReadLinkText(target.path, &link))
            return target;
        if (link.empty() || link.front() != '/') {
            const std::size_t slash = target.path.rfind('/');
            link.insert(0, slash == std::string::npos ? std::string() : target.path.substr(0, slash + 1));
        }
        target.path = link;
    }
    return {OutputKind::kLinkLoop, path};
}

bool MayWriteOutput(OutputKind kind)
{
    return kind == OutputKind::kNew || kind == OutputKind::kRegular;
}

const char* DescribeOutputKind(OutputKind kind)
{
    switch (kind) {
    case OutputKind::kDirectory:
        return "a directory";
    case OutputKind::kCharDevice:
        return "a character device";
    case OutputKind::kBlockDevice:
        return "a block device";
    case OutputKind::kFifo:
        return "a FIFO";
    case OutputKind::kSocket:
        return "a socket";
    case OutputKind::kLinkLoop:
        return "a loop of symbolic links";
    case OutputKind::kNew:
    case OutputKind::kRegular:
        break;
    }
    return "";
}

std::string OutputRefusal(const std::string& path)
{
    const OutputTarget target = ResolveOutputPath(path);
    if (MayWriteOutput(target.kind))
        return {};
    if (target.path == path)
        return path + " is " + DescribeOutputKind(target.kind);
    return path + " leads to " + target.path + ", " + DescribeOutputKind(target.kind);
}

int CreateFileBeside(const std::string& path, std::string* tempPath)
{
    // Followed, so that a link that appeared there since gives its target's mode, not its own. A
    // file that replaces another is open to its owner alone until it has the old file's mode, so that
    // no one the old file kept out can open it in between and read what is written later.
    struct stat old {};
    const bool replaces = stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".tmp%ld_%u", static_cast<long>(getpid()), counter++);
        // The name is shortened where the suffix would make it longer than a folder entry may be,
        // so that a file whose own name is close to that length can still be replaced.
        const std::size_t nameRoom = kMaxNameLength - std::strlen(suffix);
        *tempPath = path.substr(0, nameStart + std::min(path.size() - nameStart, nameRoom)) + suffix;
        const int fd =
            open(tempPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replaces ? 0600 : 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0 && replaces && !TakeModeOf(old, fd)) {
            const int error = errno;
            close(fd);
            unlink(tempPath->c_str());
            errno = error;
            return -1;
        }
        return fd;
    }
    return -1;
}

bool CommitFileBeside(int fd, const std::string& tempPath, const std::string& path, bool written)
{
    bool ok = written && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    // Looked at again just before the rename, which would put the file in place of a device or FIFO
    // that appeared there meanwhile.
    struct stat st {};
    ok = ok && (lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode));
    if (ok && rename(tempPath.c_str(), path.c_str()) == 0)
        return true;
    unlink(tempPath.c_str());
    return false;
}

bool ReplaceFileContents(const std::string& path, const std::string& text)
{
    if (path.empty())
        return false;
    const OutputTarget target = ResolveOutputPath(path);
    if (!MayWriteOutput(target.kind))
        return false;
    std::string tempPath;
    const int fd = CreateFileBeside(target.path, &tempPath);
    return fd >= 0 && CommitFileBeside(fd, tempPath, target.path, WriteAll(fd, text));
}
