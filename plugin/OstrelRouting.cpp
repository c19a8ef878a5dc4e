// The handler's rules for the routing positions, module switches and solos, and the routing-slot
// commands that share them.
#include "core/IParam.h"
#include "model/ModuleId.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"

namespace {

using Rule = ParameterTable::Rule;

// A module's on/off and solo parameters (-1 where it has none).
int OnParamOf(int module)
{
    return ParameterTable::ParamOf(module, Rule::ModuleOn);
}
int SoloParamOf(int module)
{
    return ParameterTable::ParamOf(module, Rule::ModuleSolo);
}

} // namespace

// A changed position is recorded in the plug-in's slots and then handled in one of two ways. A
// mouse or wheel gesture swaps modules in the engine and writes the whole order back; any other
// change hands the slots to the engine as they stand, even while two of them hold the same module.
void Ostrel::RoutingParamChanged(int index, const Gesture& g)
{
    const int slot = index - kRoutingPos0;
    const int v = int(PlainValue(index));
    // Comparing with the recorded slot keeps a repeated value from starting another swap or
    // display update.
    if (v == mPlugSettings.routingSlots[slot]) {
        return;
    }
    mPlugSettings.routingSlots[slot] = v;
    if (g.mouseDown || g.wheel) {
        SwapRoutingSlots(slot, v);
        ShowSlotModule(slot);
    } else {
        // Host and state changes arrive one position at a time; the chain follows them as they come.
        mEngine.SetProcessingOrder(mPlugSettings.routingSlots);
    }
    // The routing column shows the new order.
    UpdateControlVisibility();
}

void Ostrel::SwapRoutingSlots(int slot, int m)
{
    if (!mEngine.SwapIntoPosition(slot, m)) {
        return;
    }
    // All slots are read back before the first parameter is written, because a swap changes a
    // second position besides the requested one. Moving module 8 into slot 2 also alters the slot
    // that held 8, and both parameters must follow.
    for (int k = 0; k < kNumRoutingSlots; ++k) {
        mPlugSettings.routingSlots[k] = mEngine.ModuleAt(k);
    }
    for (int k = 0; k < kNumRoutingSlots; ++k) {
        WriteThrough(kRoutingPos0 + k, mPlugSettings.routingSlots[k]);
    }
}

void Ostrel::ModuleSwitchChanged(const Row& row, const Gesture& g)
{
    const int v = int(PlainValue(row.index));
    const int m = row.module;
    StripModule& module = mEngine.GetModules().Strip(m);
    switch (row.rule) {
    case Rule::ModuleOn:
        if (v == module.offon) {
            return;
        }
        module.offon = v;
        // Switching a module off by mouse drops its solo as well. Without shift SetModuleSolo
        // clears the solos of the other modules too; with shift only this one goes.
        if (m != kModNoise && g.mouseDown && v == 0) {
            module.Solo = 0;
            SetModuleSolo(SoloParamOf(m), 0, g.shift);
        }
        RefreshRoutingIndicators();
        return;
    case Rule::ModuleSolo:
        if (v == module.Solo) {
            return;
        }
        module.Solo = v;
        // Without the mouse held, the solo value is only stored, so host and state changes can
        // leave several modules soloed at once.
        if (g.mouseDown) {
            SetModuleSolo(row.index, v, g.shift);
            if (module.offon == 0 && module.Solo == 1) {
                WriteThrough(OnParamOf(m), 1);
            }
        }
        RefreshRoutingIndicators();
        return;
    default:
        module.ProcMode = v;
        return;
    }
}

void Ostrel::SetModuleSolo(int soloParam, int value, bool keepOthers)
{
    if (!keepOthers) {
        // The target's own solo is zeroed along with the rest, so its value has to be written
        // after this loop. Without shift, a value of 1 leaves one solo and a value of 0 leaves
        // none.
        for (const Row& row : ParameterTable::Rows()) {
            if (row.rule == Rule::ModuleSolo) {
                WriteThrough(row.index, 0);
            }
        }
    }
    const Row* row = ParameterTable::Find(soloParam);
    if (row != nullptr && row->rule == Rule::ModuleSolo) {
        WriteThrough(soloParam, value);
    }
}

void Ostrel::ShowSlotModule(int slot)
{
    if (slot < 0 || slot >= kNumRoutingSlots) {
        return;
    }
    const int m = mEngine.ModuleAt(slot);
    // Module 0, the input meter, is left out, and so is a module whose panel entry names no
    // parameter.
    if (m < 1 || m > 12 || kModulePanels[m].param < 0) {
        return;
    }
    WriteThrough(kModulePanels[m].param, kModulePanels[m].value);
}

void Ostrel::ToggleSlotModule(int slot, bool shift)
{
    if (slot < 0 || slot >= kNumRoutingSlots) {
        return;
    }
    const int m = mEngine.ModuleAt(slot);
    if (m < 1 || m > 12) {
        return;
    }
    StripModule& module = mEngine.GetModules().Strip(m);
    // The buttons of the call's one reading of the mouse state decide.
    if (mGesture.left && !mGesture.right) {
        WriteThrough(OnParamOf(m), 1 - module.offon);
    }
    if (m == kModNoise) {
        return;
    }
    ShowSlotModule(slot);
    if (module.offon == 0) {
        module.Solo = 0;
        SetModuleSolo(SoloParamOf(m), 0, shift);
    }
}

void Ostrel::ToggleSlotSolo(int slot, const Gesture& g)
{
    const int m = slot >= 0 && slot < kNumRoutingSlots ? mEngine.ModuleAt(slot) : -1;
    if (m >= 1 && m <= 12 && m != kModNoise) {
        StripModule& module = mEngine.GetModules().Strip(m);
        if (g.left && !g.right) {
            module.Solo = module.Solo == 0 ? 1 : 0;
            SetModuleSolo(SoloParamOf(m), module.Solo, g.shift);
            if (module.offon == 0 && module.Solo == 1) {
                WriteThrough(OnParamOf(m), 1);
            }
        }
        WriteThrough(kModulePanels[m].param, kModulePanels[m].value);
    }
    UpdateControlVisibility();
    RefreshRoutingIndicators();
}
