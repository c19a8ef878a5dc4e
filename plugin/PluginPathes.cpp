// The folders the plug-in keeps its preset files in.
#include "plugin/PluginPathes.h"

#include <cerrno>

#include "core/PluginBase.h"
#include "core/PresetFileIdentity.h"
#include "gui/framework/IGraphics.h"
#include "gui/mac/UserFolders.h"

namespace {

constexpr const char kHostFolderName[] = "RTAS";

// The folder without its closing "/", as the folder functions take it.
StrBuf WithoutSlash(const StrBuf& folder)
{
    StrBuf path;
    path.Set(folder.Get(), folder.GetLength() - 1);
    return path;
}

} // namespace

void PluginPathes::InitUserFolders()
{
    mUserFolder.Clear();
    mHostFolder.Clear();
    mPluginFolder.Clear();
    mAppSupportFolder.Clear();
    // The GUI object knows where the bundle lies; it is connected before the folders are found.
    if (mPathesOwner != nullptr && mPathesOwner->GetGUI() != nullptr)
        mPathesOwner->GetGUI()->GetPluginFolder(&mPluginFolder);

    GetUserAppSupportFolder(&mAppSupportFolder, &mAppSupportLevels);
    // Without it the folder would become "/Ostrel/" at the file system's root.
    if (mAppSupportFolder.Empty())
        return;
    mUserFolder = mAppSupportFolder;
    if (mUserFolder.Get()[mUserFolder.GetLength() - 1] != '/')
        mUserFolder.Append("/");
    mUserFolder.Append(kPresetProduct);
    mUserFolder.Append("/");
    mHostFolder = mUserFolder;
    mHostFolder.Append(kHostFolderName);
    mHostFolder.Append("/");
    // A new account may not have its data folder yet; a save reports what still fails.
    CreateUserFolders();
}

bool PluginPathes::CreateUserFolders() const
{
    if (mAppSupportFolder.Empty()) {
        errno = ENOENT;
        return false;
    }
    const StrBuf user = WithoutSlash(mUserFolder);
    const StrBuf host = WithoutSlash(mHostFolder);
    return CreateBaseFolderIfMissing(&mAppSupportFolder, mAppSupportLevels) && CreateFolderIfMissing(&user) &&
           CreateFolderIfMissing(&host);
}
