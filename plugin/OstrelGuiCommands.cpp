// The handler's rules for the commands of the editor's action controls.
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
        // Written under the plug-in lock so the file holds one consistent set of values.
        SaveDefaultPresetFile(HostFolder());
    } else if (command == kCmdRandomizeParameter) {
        RandomizeParameter();
    }
}
