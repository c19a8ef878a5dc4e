// The user's folders that the plug-in keeps its preset files in.
#include "gui/mac/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "core/StrBuf.h"

namespace {

constexpr mode_t kBaseFolderMode = 0700;
constexpr mode_t kOwnFolderMode = 0755;

bool IsAbsolute(const char* path)
{
    return path && path[0] == '/';
}

// The folder above path ("/" above "/a"); empty when path has no folder above it.
std::string ParentOf(const std::string& path)
{
    std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return std::string();
    end = path.rfind('/', end);
    if (end == std::string::npos)
        return std::string();
    const std::size_t last = path.find_last_not_of('/', end);
    return last == std::string::npos ? std::string("/") : path.substr(0, last + 1);
}

// Makes the folder at path with mode when it is missing, and its missing parents too, as long as
// no more than levels of them are missing (the folder itself counted). True when a folder is there
// afterwards, whoever made it; false with errno at the reason (ENOENT when more levels are missing,
// and then nothing is made).
bool MakeFolder(const std::string& path, mode_t mode, int levels)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    // Only a missing folder is ours to make; a file above it or a folder we may not search is the
    // reason itself. A missing level above the ones we may make stays missing.
    if (errno != ENOENT || levels <= 0)
        return false;
    const std::string parent = ParentOf(path);
    if (!parent.empty() && !MakeFolder(parent, mode, levels - 1))
        return false;
    if (mkdir(path.c_str(), mode) == 0)
        return true;
    // Another instance that starts at the same time may have made it in between.
    const int error = errno;
    if (error == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    errno = error;
    return false;
}

} // namespace

void GetUserAppSupportFolder(StrBuf* folder)
{
    GetUserAppSupportFolder(folder, nullptr);
}

void GetUserAppSupportFolder(StrBuf* folder, int* levels)
{
    if (!folder)
        return;
    int madeLevels = 0;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (IsAbsolute(dataHome)) {
        folder->Set(dataHome);
        madeLevels = 1;
    } else if (IsAbsolute(home)) {
        folder->Set(home);
        // "/" as home would otherwise give "//.local/share".
        if (folder->Get()[folder->GetLength() - 1] != '/')
            folder->Append("/");
        folder->Append(".local/share");
        madeLevels = 2;
    } else {
        folder->Clear();
    }
    if (levels)
        *levels = madeLevels;
}

bool CreateBaseFolderIfMissing(const StrBuf* path, int levels)
{
    return MakeFolder(path ? path->Get() : "", kBaseFolderMode, levels);
}

bool CreateFolderIfMissing(const StrBuf* path)
{
    return MakeFolder(path ? path->Get() : "", kOwnFolderMode, 1);
}
