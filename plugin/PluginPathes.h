// The folders the plug-in keeps its preset files in: the user folder and its host subfolder.
#pragma once

#include "core/StrBuf.h"

class PluginBase;

class PluginPathes {
public:
    // The plug-in constructor sets the owner before the folders are found.
    void SetPathesOwner(PluginBase* owner) { mPathesOwner = owner; }

    // User folder: the Application Support folder, "/", "Ostrel", "/"; host folder: the user folder,
    // "RTAS", "/". Both are created when missing (CreateUserFolders); failures are silent here. With
    // no Application Support folder every folder stays empty and nothing is created.
    void InitUserFolders();
    // Creates the missing levels of the host folder: the Application Support folder with mode 0700,
    // and ".local" too below an existing home (never the home itself, nor anything above
    // $XDG_DATA_HOME), then "Ostrel" and "RTAS" with mode 0755 (each under the file-creation mask).
    // True when the host folder is there afterwards. False when it is not: errno says why (ENOENT
    // when there is no Application Support folder, or a missing home or parent of $XDG_DATA_HOME,
    // where nothing is made); levels made before another failure stay, and nothing is made
    // anywhere else.
    bool CreateUserFolders() const;

    const StrBuf& PluginFolder() const { return mPluginFolder; }
    const StrBuf& UserFolder() const { return mUserFolder; }
    const StrBuf& HostFolder() const { return mHostFolder; }

protected:
    PluginBase* mPathesOwner = nullptr;
    StrBuf mPluginFolder;
    StrBuf mUserFolder;
    StrBuf mHostFolder;
    // The Application Support folder the other two lie in, as found, and how many of its last
    // levels may be made (GetUserAppSupportFolder).
    StrBuf mAppSupportFolder;
    int mAppSupportLevels = 0;
};
