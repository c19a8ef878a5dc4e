// The editor's action commands: indices above the last parameter that the action controls send to the
// parameter-change handler. The slot commands are followed by the routing position they act on.
#pragma once

#include "model/ParamIndex.h"

enum GuiCommand : int {
    // No control sends it; like every index no command below names, it does nothing.
    kGuiCommandFirst = kNumParams,
    kCmdResetMeters = 266,
    kCmdShowSlotModule = 267,
    kCmdToggleSlotModule = 280,
    kCmdToggleSlotSolo = 293,
    kCmdSaveAsDefault = 308,
    kCmdRandomizeParameter = 309,
    kGuiCommandLast = 310
};

// Each slot command has one index per routing position.
inline constexpr int kNumSlotCommands = kRoutingPos12 - kRoutingPos0 + 1;
// The index of a slot command (kCmdShowSlotModule, kCmdToggleSlotModule, kCmdToggleSlotSolo) for the
// routing position slot.
constexpr int SlotCommand(GuiCommand command, int slot)
{
    return int(command) + slot;
}

static_assert(kGuiCommandFirst == 265 && kCmdShowSlotModule == kCmdResetMeters + 1);
static_assert(kCmdToggleSlotModule == kCmdShowSlotModule + kNumSlotCommands);
static_assert(kCmdToggleSlotSolo == kCmdToggleSlotModule + kNumSlotCommands);
static_assert(kCmdToggleSlotSolo + kNumSlotCommands < kCmdSaveAsDefault);
