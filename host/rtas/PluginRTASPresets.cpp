// RTAS plug-in base, preset side: the host's view of the factory presets and of preset files.
#include <sys/stat.h>

#include "host/rtas/PluginRTAS.h"

namespace {
// The working preset, into which every preset the host asks for is copied before it is recalled.
constexpr int kWorkingSlot = 0;
} // namespace

int PluginRTAS::HostPresetCount() const
{
    return NPresets() > kWorkingSlot ? NPresets() - kWorkingSlot - 1 : 0;
}

StrBuf PluginRTAS::HostPresetName(int index)
{
    if (index < 0 || index >= HostPresetCount()) {
        return StrBuf("");
    }
    return PresetName(kWorkingSlot + 1 + index);
}

bool PluginRTAS::SelectHostPreset(int index)
{
    if (index < 0 || index >= HostPresetCount()) {
        return false;
    }
    IPresetSlot* working = GetPresetSlot(kWorkingSlot);
    const IPresetSlot* chosen = GetPresetSlot(kWorkingSlot + 1 + index);
    if (!chosen->mInitialized) {
        return false;
    }
    IPresetSlot before;
    {
        RecMutex::Guard lock(mMutex);
        before = *working;
        working->mChunk = chosen->mChunk;
        working->mInitialized = true;
        if (chosen->mName[0]) {
            working->SetName(chosen->mName);
        }
    }
    // A failed recall has read nothing, so restoring the slot leaves the instance as it was.
    const StrBuf name = PresetName(kWorkingSlot);
    if (!RecallPreset(kWorkingSlot, true)) {
        RecMutex::Guard lock(mMutex);
        *working = before;
        return false;
    }
    RenamePreset(kWorkingSlot, name.Get());
    return true;
}

bool PluginRTAS::LoadHostPresetFile(const char* path, StrBuf* presetName)
{
    struct stat status {};
    if (!path || stat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    StrBuf name;
    // The whole path is the folder part: the user names the file, whatever its extension.
    if (!LoadPresetXMLFile(mPresetVendor, mPresetProduct, mPresetVersion, StrBuf(path), StrBuf(""),
                           StrBuf(""), &name, true, false, nullptr)) {
        return false;
    }
    IPresetSlot* working = GetPresetSlot(kWorkingSlot);
    if (working) {
        IStateChunk state;
        if (WriteState(&state)) {
            RecMutex::Guard lock(mMutex);
            working->mChunk = std::move(state);
            working->mInitialized = true;
            if (!name.Empty()) {
                working->SetName(name.Get());
            }
        }
        const StrBuf kept = PresetName(kWorkingSlot);
        RecallPreset(kWorkingSlot, true);
        RenamePreset(kWorkingSlot, kept.Get());
    }
    if (presetName) {
        *presetName = name;
    }
    return true;
}
