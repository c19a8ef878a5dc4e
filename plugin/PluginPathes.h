// The folders the plug-in keeps its preset files in: the user folder and its host subfolder.
#pragma once

#include "core/StrBuf.h"

class PluginBase;

class PluginPathes {
public:
    // The plug-in constructor sets the owner before the folders are found.
    void SetPathesOwner(PluginBase* owner) { mPathesOwner = owner; }

    // User folder: the Application Support folder, "/", "Ostrel", "/"; host folder: the user folder,
    // "RTAS", "/". Both are created (mode 0755) when missing; failures are silent. With no
    // Application Support folder every folder stays empty and nothing is created.
    void InitUserFolders();

    const StrBuf& PluginFolder() const { return mPluginFolder; }
    const StrBuf& UserFolder() const { return mUserFolder; }
    const StrBuf& HostFolder() const { return mHostFolder; }

protected:
    PluginBase* mPathesOwner = nullptr;
    StrBuf mPluginFolder;
    StrBuf mUserFolder;
    StrBuf mHostFolder;
};
