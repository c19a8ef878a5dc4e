// The handler's rules for the commands of the editor's action controls.
#include "engine/ModuleId.h"
#include "plugin/Ostrel.h"
#include "plugin/ParamIndex.h"

namespace {

enum GuiCommandIndex : int {
    kCmdResetMeters = 266,
    kCmdShowSlotModule = 267,
    kCmdToggleSlotModule = 280,
    kCmdToggleSlotSolo = 293,
    kCmdSaveAsDefault = 308,
    kCmdRandomizeParameter = 309,
};

} // namespace

void Ostrel::GuiCommand(int command, const Gesture& g)
{
    if (command == kCmdResetMeters) {
        ResetMeters();
    } else if (command >= kCmdShowSlotModule && command < kCmdToggleSlotModule) {
        if (g.mouseDown || g.wheel) {
            ShowSlotModule(command - kCmdShowSlotModule);
            UpdateControlVisibility();
        }
    } else if (command >= kCmdToggleSlotModule && command < kCmdToggleSlotSolo) {
        if (g.mouseDown) {
            ToggleSlotModule(command - kCmdToggleSlotModule, g.shift);
            UpdateControlVisibility();
        }
    } else if (command >= kCmdToggleSlotSolo && command < kCmdToggleSlotSolo + kNumRoutingSlots) {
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
