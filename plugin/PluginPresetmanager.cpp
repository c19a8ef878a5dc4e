// The preset manager's state and the default preset file.
#include "plugin/PluginPresetmanager.h"

#include <cerrno>

#include "core/PluginBase.h"
#include "core/PresetFileIdentity.h"

namespace {
// Stands in the current preset name after Configure and again after a load that was tried and
// failed, so the name of an earlier preset does not outlive a refused file.
constexpr const char kInitialPresetName[] = "Init";
} // namespace

void PluginPresetmanager::Configure(PluginBase* owner, const StrBuf& userFolder, const StrBuf& hostFolder)
{
    mPresetOwner = owner;
    mPresetUserFolder = userFolder;
    mPresetHostFolder = hostFolder;
    mFactoryPresetCount = 0;
    mCurrentPresetName.Set(kInitialPresetName);
}

bool PluginPresetmanager::LoadDefaultPresetFile(bool load)
{
    if (!load)
        return false;
    // The loader works on a copy of the name; the member takes that copy only on success, so
    // whatever a refused file leaves in it is dropped.
    StrBuf name = mCurrentPresetName;
    // An empty host folder would look for the file in the process's working folder.
    const bool loaded = mPresetOwner && !mPresetHostFolder.Empty() &&
                        mPresetOwner->LoadPresetXMLFile(kPresetVendor, kPresetProduct, kPresetVersion,
                                                        mPresetHostFolder, kDefaultPresetFileName,
                                                        kPresetExtension, &name, false, false, nullptr);
    mCurrentPresetName = loaded ? name : StrBuf(kInitialPresetName);
    if (loaded) {
        mPresetOwner->NoteSavedDefault(DefaultPresetPath(mPresetHostFolder));
    }
    return loaded;
}

bool PluginPresetmanager::SaveDefaultPresetFile(const StrBuf& folder)
{
    // An empty folder would write the file into the process's working folder.
    if (!mPresetOwner || folder.Empty()) {
        // No system call has run on this path, so errno is set by hand; otherwise the caller would
        // read a stale reason.
        errno = ENOENT;
        return false;
    }
    StrBuf name = mPresetOwner->PresetName(mPresetOwner->CurrentPresetIndex());
    StrBuf path = folder;
    return mPresetOwner->SavePresetXMLFile(kPresetVendor, kPresetProduct, kPresetVersion, &path,
                                           kDefaultPresetFileName, kPresetExtension, &name, false, false,
                                           nullptr);
}

std::string PluginPresetmanager::DefaultPresetPath(const StrBuf& folder)
{
    // Nothing is put between folder and file name, so folder must end in "/"; without it the file
    // name would be glued to the last folder's name.
    return std::string(folder.Get()) + kDefaultPresetFileName + kPresetExtension;
}
