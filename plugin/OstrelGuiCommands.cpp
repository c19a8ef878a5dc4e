// The handler's rules for the commands of the editor's action controls.
#include <cerrno>

#include "model/GuiCommand.h"
#include "model/ModuleId.h"
#include "plugin/Ostrel.h"

void Ostrel::RunGuiCommand(int command, const Gesture& g)
{
    if (command == kCmdResetMeters) {
        mEngine.ResetMeters();
    } else if (command >= kCmdShowSlotModule && command < kCmdToggleSlotModule) {
        if (g.mouseDown || g.wheel) {
            ShowSlotModule(command - kCmdShowSlotModule);
            UpdateControlVisibility();
        }
    } else if (command >= kCmdToggleSlotModule && command < kCmdToggleSlotSolo) {
        if (g.mouseDown) {
            ToggleSlotModule(command - kCmdToggleSlotModule, g.shift);
            UpdateControlVisibility();
            RefreshRoutingIndicators();
        }
    } else if (command >= kCmdToggleSlotSolo && command < kCmdToggleSlotSolo + kNumSlotCommands) {
        if (g.mouseDown) {
            ToggleSlotSolo(command - kCmdToggleSlotSolo, g);
        }
    } else if (command == kCmdSaveAsDefault) {
        SaveAsDefault();
    } else if (command == kCmdRandomizeParameter) {
        RandomizeParameter();
    }
}

void Ostrel::SaveAsDefault()
{
    // Written under the plug-in lock, which the handler holds, so the file holds one consistent set
    // of values. The folders are made again here: a new account's data folder may have appeared, or
    // gone, since the start.
    // A failure that names no reason must not show an older one.
    errno = 0;
    if (CreateUserFolders() && SaveDefaultPresetFile(HostFolder())) {
        mSaveAsDefaultFailure.reset();
        return;
    }
    const int error = errno;
    mSaveAsDefaultFailure = SaveFailure{DefaultPresetPath(HostFolder()), error};
}

bool Ostrel::TakeSaveAsDefaultFailure(std::string* path, int* error)
{
    RecMutex::Guard lock(PluginLock());
    if (!mSaveAsDefaultFailure)
        return false;
    *path = mSaveAsDefaultFailure->path;
    *error = mSaveAsDefaultFailure->error;
    mSaveAsDefaultFailure.reset();
    return true;
}
