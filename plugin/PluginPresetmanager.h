// The preset manager's state: the preset folders, the default preset "Factory Default", the name of
// the working preset, and the hooks through which the plug-in class makes its presets.
#pragma once

#include <string>

#include "core/IPresetSlot.h"
#include "core/StrBuf.h"

class PluginBase;

class PluginPresetmanager {
public:
    PluginPresetmanager() = default;
    virtual ~PluginPresetmanager() = default;
    PluginPresetmanager(const PluginPresetmanager&) = delete;
    PluginPresetmanager& operator=(const PluginPresetmanager&) = delete;

    // Answers the number of factory presets made.
    virtual int CreateFactoryPresets() { return 0; }
    virtual void FillFactoryDefaultPreset(IPresetSlot* /*slot*/) {}

    // Keeps the owner and copies of the folders; factory preset count 0, current preset name "Init".
    void Configure(PluginBase* owner, const StrBuf& userFolder, const StrBuf& hostFolder);

    // Loads the default preset file of the host folder into all parameters (no handler, no slot
    // change), takes its preset name as the current preset name and notes the file as the saved
    // default in effect. False when load is false (nothing changes) or the file is missing or
    // refused (no parameter changes, and the current preset name becomes "Init").
    bool LoadDefaultPresetFile(bool load);
    // Writes all current values under the current preset's name as the default preset file in
    // folder, replacing an earlier one. False when the file was not written: errno says why (ENOENT
    // for an empty folder, where nothing is written), and an earlier file stays intact.
    bool SaveDefaultPresetFile(const StrBuf& folder);
    // Where SaveDefaultPresetFile writes in folder.
    static std::string DefaultPresetPath(const StrBuf& folder);

    int FactoryPresetCount() const { return mFactoryPresetCount; }
    void SetFactoryPresetCount(int count) { mFactoryPresetCount = count; }
    IPresetSlot* DefaultPreset() { return &mDefaultPreset; }
    const StrBuf& CurrentPresetName() const { return mCurrentPresetName; }
    const StrBuf& PresetUserFolder() const { return mPresetUserFolder; }
    const StrBuf& PresetHostFolder() const { return mPresetHostFolder; }

protected:
    PluginBase* mPresetOwner = nullptr;
    int mFactoryPresetCount = 0;
    StrBuf mPresetUserFolder;
    StrBuf mPresetHostFolder;
    IPresetSlot mDefaultPreset{0};
    StrBuf mCurrentPresetName;
};
