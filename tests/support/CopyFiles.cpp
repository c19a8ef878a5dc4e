// Copies of the programs, libraries and folders a test runs from a place of its own, the open folders
// they go in, and the words for a write that failed, which name a full folder as such.
#include "support/CopyFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/UniqueDescriptor.h"

namespace ostrel::test {

namespace {

// -1 when all of length bytes were written to fd; else errno at the failing write, or 0 for a write
// that wrote nothing without one.
int WriteAll(int fd, const char* bytes, std::size_t length)
{
    for (std::size_t done = 0; done < length;) {
        const ssize_t n = write(fd, bytes + done, length - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : 0;
        }
        done += std::size_t(n);
    }
    return -1;
}

// The bytes of from into the new file to, with from's mode.
std::string CopyOneFile(const std::string& from, const std::string& to, const struct stat& source)
{
    const UniqueDescriptor in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0) {
        return "cannot read " + from + ": " + std::strerror(errno);
    }
    UniqueDescriptor out(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.Get() < 0) {
        return WriteFailure(to, std::uintmax_t(source.st_size), errno);
    }
    std::vector<char> piece(std::size_t(1) << 16);
    for (;;) {
        const ssize_t n = read(in.Get(), piece.data(), piece.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            unlink(to.c_str());
            return "cannot read " + from + ": " + std::strerror(errno);
        }
        if (n == 0) {
            break;
        }
        const int failed = WriteAll(out.Get(), piece.data(), std::size_t(n));
        if (failed >= 0) {
            // Gone before the room is measured, so that the message counts what was free for it.
            out.Reset(-1);
            unlink(to.c_str());
            return WriteFailure(to, std::uintmax_t(source.st_size), failed);
        }
    }
    // The mode set after the file is made: the umask would narrow it.
    if (fchmod(out.Get(), source.st_mode & 07777) != 0) {
        return "cannot set the mode of " + to + ": " + std::strerror(errno);
    }
    return "";
}

} // namespace

std::string CopyFiles(const std::string& from, const std::string& to)
{
    struct stat source {};
    if (lstat(from.c_str(), &source) != 0) {
        return "cannot copy " + from + ": " + std::strerror(errno);
    }
    if (S_ISLNK(source.st_mode)) {
        std::error_code error;
        std::filesystem::copy_symlink(from, to, error);
        return error ? "cannot copy the link " + from + " to " + to + ": " + error.message() : "";
    }
    if (!S_ISDIR(source.st_mode)) {
        return CopyOneFile(from, to, source);
    }
    if (mkdir(to.c_str(), 0700) != 0) {
        return "cannot make the folder " + to + ": " + std::strerror(errno);
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(from, error)) {
        const std::string failed =
            CopyFiles(entry.path().string(), to + "/" + entry.path().filename().string());
        if (!failed.empty()) {
            return failed;
        }
    }
    if (error) {
        return "cannot read the folder " + from + ": " + error.message();
    }
    return chmod(to.c_str(), source.st_mode & 07777) == 0
               ? ""
               : "cannot set the mode of " + to + ": " + std::strerror(errno);
}

std::string WriteFailure(const std::string& path, std::uintmax_t wanted, int error)
{
    if (error != 0 && error != ENOSPC && error != EDQUOT) {
        return "cannot write " + path + ": " + std::strerror(error);
    }
    const std::string folder = std::filesystem::path(path).parent_path().string();
    struct statvfs room {};
    const std::string free = statvfs(folder.c_str(), &room) == 0
                                 ? std::to_string(std::uintmax_t(room.f_bavail) * room.f_frsize)
                                 : "an unknown number of";
    return folder + " is full: no room for " + path + " (" + std::to_string(wanted) + " bytes wanted, " +
           free + " free)";
}

std::string MakeOpenFolders(const std::string& top, const std::string& below)
{
    std::error_code error;
    std::filesystem::create_directories(top, error);
    if (error) {
        return "cannot make the folder " + top + ": " + error.message();
    }
    std::filesystem::path folder = top;
    for (const std::filesystem::path& name : std::filesystem::path(below)) {
        folder /= name;
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
            return "cannot make the folder " + folder.string() + ": " + std::strerror(errno);
        }
        if (chmod(folder.c_str(), 0755) != 0) {
            return "cannot set the mode of " + folder.string() + ": " + std::strerror(errno);
        }
    }
    return "";
}

} // namespace ostrel::test
