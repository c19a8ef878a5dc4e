// The user's folders that the plug-in keeps its preset files in.
#include "gui/mac/UserFolders.h"

#include <cstdlib>
#include <sys/stat.h>

#include "core/StrBuf.h"

namespace {

bool IsAbsolute(const char* path)
{
    return path && path[0] == '/';
}

} // namespace

void GetUserAppSupportFolder(StrBuf* folder)
{
    if (!folder)
        return;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (IsAbsolute(dataHome)) {
        folder->Set(dataHome);
        return;
    }
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home)) {
        folder->Set(home);
        // "/" as home would otherwise give "//.local/share".
        if (folder->Get()[folder->GetLength() - 1] != '/')
            folder->Append("/");
        folder->Append(".local/share");
        return;
    }
    folder->Clear();
}

void CreateFolderIfMissing(const StrBuf* path)
{
    if (!path || path->Empty())
        return;
    struct stat st {};
    if (stat(path->Get(), &st) == 0)
        return;
    mkdir(path->Get(), 0755);
}
