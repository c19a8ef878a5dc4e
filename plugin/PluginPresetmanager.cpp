// The preset manager's state and the default preset file.
#include "plugin/PluginPresetmanager.h"

#include "core/PluginBase.h"
#include "core/PresetFileIdentity.h"

namespace {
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
    StrBuf name = mCurrentPresetName;
    // An empty host folder would look for the file in the process's working folder.
    const bool loaded = mPresetOwner && !mPresetHostFolder.Empty() &&
                        mPresetOwner->LoadPresetXMLFile(kPresetVendor, kPresetProduct, kPresetVersion,
                                                        mPresetHostFolder, kDefaultPresetFileName,
                                                        kPresetExtension, &name, false, false, nullptr);
    mCurrentPresetName = loaded ? name : StrBuf(kInitialPresetName);
    return loaded;
}

void PluginPresetmanager::SaveDefaultPresetFile(const StrBuf& folder)
{
    if (!mPresetOwner || folder.Empty())
        return;
    StrBuf name = mPresetOwner->PresetName(mPresetOwner->CurrentPresetIndex());
    StrBuf path = folder;
    mPresetOwner->SavePresetXMLFile(kPresetVendor, kPresetProduct, kPresetVersion, &path,
                                    kDefaultPresetFileName, kPresetExtension, &name, false, false, nullptr);
}
