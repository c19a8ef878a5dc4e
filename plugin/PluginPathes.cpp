// The folders the plug-in keeps its preset files in.
#include "plugin/PluginPathes.h"

#include "core/PluginBase.h"
#include "core/PresetFileIdentity.h"
#include "gui/framework/IGraphics.h"
#include "gui/mac/UserFolders.h"

namespace {

constexpr const char kHostFolderName[] = "RTAS";

// Appends name to folder, creates that folder when missing and ends the text with "/".
void AppendFolderLevel(StrBuf* folder, const char* name)
{
    folder->Append(name);
    CreateFolderIfMissing(folder);
    folder->Append("/");
}

} // namespace

void PluginPathes::InitUserFolders()
{
    mUserFolder.Clear();
    mHostFolder.Clear();
    mPluginFolder.Clear();
    // The GUI object knows where the bundle lies; it is connected before the folders are found.
    if (mPathesOwner != nullptr && mPathesOwner->GetGUI() != nullptr)
        mPathesOwner->GetGUI()->GetPluginFolder(&mPluginFolder);

    StrBuf appSupport;
    GetUserAppSupportFolder(&appSupport);
    // Without it the folder would become "/Ostrel/" at the file system's root.
    if (appSupport.Empty())
        return;
    mUserFolder = appSupport;
    if (mUserFolder.Get()[mUserFolder.GetLength() - 1] != '/')
        mUserFolder.Append("/");
    AppendFolderLevel(&mUserFolder, kPresetProduct);
    mHostFolder = mUserFolder;
    AppendFolderLevel(&mHostFolder, kHostFolderName);
}
