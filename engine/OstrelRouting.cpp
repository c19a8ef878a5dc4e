// The handler's rules for the routing positions, module switches and solos, and the routing-slot
// commands that share them.
#include <iterator>

#include "core/IParam.h"
#include "engine/ModuleId.h"
#include "gui/framework/IControl.h"
#include "gui/framework/IGraphics.h"
#include "plugin/Ostrel.h"
#include "plugin/ParamIndex.h"

namespace {

// Per ModuleId: its record, its on/off and solo parameters (-1 none) and the display-mode parameter
// and value that bring its panel to the front (-1 none).
struct ModuleRow {
    // Index into mSettings.modules. It is -1 in the first row, which has no record, so code must
    // rule that module out before using it.
    int strip;
    int onParam;
    // The stereo placement parameter, -1 if the module has none; its value lands in ProcMode.
    int placementParam;
    int soloParam;
    int displayParam;
    int displayValue;
};
constexpr ModuleRow kModuleRows[kNumModuleIds] = {
    {-1, -1, -1, -1, -1, 0},
    {Ostrel::kStripGate1, kGate0_offon, kGate0_offon + 1, kGate0_Solo, kModule_DisplayMode, 0},
    {Ostrel::kStripGate2, kGate1_offon, kGate1_offon + 1, kGate1_Solo, kModule_DisplayMode, 1},
    {Ostrel::kStripNoise, kAnalog_offon, -1, -1, -1, 0},
    {Ostrel::kStripEQ1, kAllEQ0_offon, kFilter0_ProcMode, kFilter0_Solo, kEQ_DisplayMode, 0},
    {Ostrel::kStripEQ2, kAllEQ1_offon, kFilter1_ProcMode, kFilter1_Solo, kEQ_DisplayMode, 1},
    {Ostrel::kStripDeesser1, kDees0_offon, kDees0_offon + 1, kDees0_Solo, kModule_DisplayMode, 2},
    {Ostrel::kStripDeesser2, kDees1_offon, kDees1_offon + 1, kDees1_Solo, kModule_DisplayMode, 3},
    {Ostrel::kStripComp1, kComp0_offon, kComp0_offon + 1, kComp0_Solo, kModule_DisplayMode, 4},
    {Ostrel::kStripComp2, kComp1_offon, kComp1_offon + 1, kComp1_Solo, kModule_DisplayMode, 5},
    {Ostrel::kStripSat, kSat_offon, kSat_offon + 1, kSat_Solo, kModule_DisplayMode, 6},
    {Ostrel::kStripLimit1, kLimit0_offon, kLimit0_offon + 1, kLimit0_Solo, kModule_DisplayMode, 7},
    {Ostrel::kStripLimit2, kLimit1_offon, kLimit1_offon + 1, kLimit1_Solo, kModule_DisplayMode, 8},
};

// The eleven soloable modules, in the order their solos are cleared.
constexpr int kSoloOrder[] = {kModEQ1,      kModEQ2,      kModComp1,  kModComp2,  kModGate1, kModGate2,
                              kModDeesser1, kModDeesser2, kModLimit1, kModLimit2, kModSat};

// The module whose on/off, placement or solo parameter index is; -1 for none.
int ModuleOfSwitch(int index, int ModuleRow::*field)
{
    // The pointer to member picks the column to search. The test for >= 0 keeps an index of -1
    // from matching rows that have no such parameter.
    for (int m = 0; m < kNumModuleIds; ++m) {
        if (kModuleRows[m].*field >= 0 && kModuleRows[m].*field == index) {
            return m;
        }
    }
    return -1;
}

} // namespace

void Ostrel::RoutingParamChanged(int index, const Gesture& g)
{
    const int slot = index - kRoutingPos0;
    const int v = int(PlainValue(index));
    // An echo of a value already held ends here, so it neither swaps again nor redraws.
    if (v == mSettings.routingSlots[slot]) {
        return;
    }
    mSettings.routingSlots[slot] = v;
    if (g.mouseDown || g.wheel) {
        // A mouse or wheel edit is a swap, so no module drops out of the order. SwapRoutingSlots
        // works from processingOrder, which still holds the old order, whereas routingSlots has
        // already changed.
        SwapRoutingSlots(slot, v);
        ShowSlotModule(slot);
    } else {
        // Host and state changes arrive one position at a time; the chain follows them as they come.
        for (int k = 0; k < kNumRoutingSlots; ++k) {
            mDsp.processingOrder[k] = mSettings.routingSlots[k];
        }
    }
    // The routing column shows the new order.
    UpdateControlVisibility();
}

void Ostrel::SwapRoutingSlots(int slot, int m)
{
    if (slot < 0 || slot >= kNumRoutingSlots) {
        return;
    }
    // The slot takes module m, and m's former slot takes the displaced one: with 5 in slot 2 and 9
    // in slot 7, choosing 9 for slot 2 puts 5 in slot 7.
    const int cur = mDsp.processingOrder[slot];
    if (cur == m) {
        return;
    }
    int j = -1;
    for (int k = 0; k < kNumRoutingSlots; ++k) {
        if (mDsp.processingOrder[k] == m) {
            j = k;
        }
    }
    // A module that is not in the order has no slot to trade, so the order stays as it was.
    if (j < 0) {
        return;
    }
    mDsp.processingOrder[slot] = m;
    mDsp.processingOrder[j] = cur;
    // All settings are brought up to date before the first write-through, so a call that comes
    // back for one of the positions would find its final value.
    for (int k = 0; k < kNumRoutingSlots; ++k) {
        mSettings.routingSlots[k] = mDsp.processingOrder[k];
    }
    for (int k = 0; k < kNumRoutingSlots; ++k) {
        WriteThrough(kRoutingPos0 + k, mSettings.routingSlots[k]);
    }
}

// Tries the index as an on/off, a solo and a placement parameter in turn; false tells the caller
// that it is none of them. A value already held counts as handled.
bool Ostrel::ModuleSwitchChanged(int index, const Gesture& g)
{
    const int v = int(PlainValue(index));
    int m = ModuleOfSwitch(index, &ModuleRow::onParam);
    if (m >= 0) {
        StripModule& module = mSettings.modules[kModuleRows[m].strip];
        if (v == module.offon) {
            return true;
        }
        module.offon = v;
        // Switching a module off by mouse drops its solo too, and without shift SetModuleSolo
        // clears the other solos as well. Noise is left out because it has no solo parameter. Host
        // changes leave the solos alone.
        if (m != kModNoise && g.mouseDown && v == 0) {
            module.Solo = 0;
            SetModuleSolo(kModuleRows[m].soloParam, 0, g.shift);
        }
        RefreshRoutingIndicators();
        return true;
    }
    m = ModuleOfSwitch(index, &ModuleRow::soloParam);
    if (m >= 0) {
        StripModule& module = mSettings.modules[kModuleRows[m].strip];
        if (v == module.Solo) {
            return true;
        }
        module.Solo = v;
        if (g.mouseDown) {
            SetModuleSolo(index, v, g.shift);
            // Soloing a switched-off module by mouse also switches it on.
            if (module.offon == 0 && module.Solo == 1) {
                WriteThrough(kModuleRows[m].onParam, 1);
            }
        }
        RefreshRoutingIndicators();
        return true;
    }
    m = ModuleOfSwitch(index, &ModuleRow::placementParam);
    if (m >= 0) {
        mSettings.modules[kModuleRows[m].strip].ProcMode = v;
        return true;
    }
    return false;
}

void Ostrel::SetModuleSolo(int soloParam, int value, bool keepOthers)
{
    // The clearing loop includes the target's own solo, so the requested value has to be written
    // after it.
    if (!keepOthers) {
        for (const int m : kSoloOrder) {
            WriteThrough(kModuleRows[m].soloParam, 0);
        }
    }
    if (ModuleOfSwitch(soloParam, &ModuleRow::soloParam) >= 0) {
        WriteThrough(soloParam, value);
    }
}

void Ostrel::ShowSlotModule(int slot)
{
    if (slot < 0 || slot >= kNumRoutingSlots) {
        return;
    }
    const int m = mDsp.processingOrder[slot];
    // The first row and ids outside the table have nothing to show, and noise has no panel.
    if (m < 1 || m > 12 || kModuleRows[m].displayParam < 0) {
        return;
    }
    WriteThrough(kModuleRows[m].displayParam, kModuleRows[m].displayValue);
}

void Ostrel::ToggleSlotModule(int slot, bool shift)
{
    if (slot < 0 || slot >= kNumRoutingSlots) {
        return;
    }
    const int m = mDsp.processingOrder[slot];
    if (m < 1 || m > 12) {
        return;
    }
    const ModuleRow& row = kModuleRows[m];
    StripModule& module = mSettings.modules[row.strip];
    // The buttons of the call's one reading of the mouse state decide.
    if (mGesture.left && !mGesture.right) {
        WriteThrough(row.onParam, 1 - module.offon);
    }
    // Noise has neither a panel nor a solo, so nothing below applies to it.
    if (m == kModNoise) {
        return;
    }
    ShowSlotModule(slot);
    // Tested after the switch has been written. A module that is off gives up its solo, and
    // without shift the other modules lose theirs too.
    if (module.offon == 0) {
        module.Solo = 0;
        SetModuleSolo(row.soloParam, 0, shift);
    }
}

void Ostrel::ToggleSlotSolo(int slot, const Gesture& g)
{
    // An invalid slot becomes -1 and fails the range test, so the refresh calls at the end still
    // run.
    const int m = slot >= 0 && slot < kNumRoutingSlots ? mDsp.processingOrder[slot] : -1;
    if (m >= 1 && m <= 12 && m != kModNoise) {
        const ModuleRow& row = kModuleRows[m];
        StripModule& module = mSettings.modules[row.strip];
        if (g.left && !g.right) {
            module.Solo = module.Solo == 0 ? 1 : 0;
            // The new solo state is passed by value, so it survives the clearing of all solos when
            // shift is up.
            SetModuleSolo(row.soloParam, module.Solo, g.shift);
            if (module.offon == 0 && module.Solo == 1) {
                WriteThrough(row.onParam, 1);
            }
        }
        // Noise is excluded above, so displayParam is a real parameter here. The panel comes
        // forward whichever button was pressed.
        WriteThrough(row.displayParam, row.displayValue);
    }
    UpdateControlVisibility();
    RefreshRoutingIndicators();
}

void Ostrel::RefreshRoutingIndicators()
{
    IGraphics* gui = GetGUI();
    if (!gui) {
        return;
    }
    const EditorControlMap& map = mEditorControlMap;
    // Each button's final state is worked out before it is written, so drawing never sees a button
    // switched off on the way to being lit.
    for (int k = 0; k < map.RoutingOnOffButtons.GetSize() && k < kNumRoutingSlots; ++k) {
        const int m = mDsp.processingOrder[k];
        IControl* button = gui->GetControl(map.RoutingOnOffButtons[k]);
        if (!button || m < 0 || m > 12) {
            // A module the order cannot hold leaves its button as it is.
            continue;
        }
        // The input meter is tested first because it has no record to look up; its button shows as
        // lit.
        button->ApplyParamValue(
            m == kModInputMeter || mSettings.modules[kModuleRows[m].strip].offon != 0 ? 1.0 : 0.0);
    }
    for (int k = 0; k < map.RoutingSoloButtons.GetSize() && k < kNumRoutingSlots; ++k) {
        IControl* button = gui->GetControl(map.RoutingSoloButtons[k]);
        const int m = mDsp.processingOrder[k];
        if (!button || m < 0 || m > 12) {
            continue;
        }
        const bool soloable = m != kModInputMeter && m != kModNoise;
        button->ApplyParamValue(soloable && mSettings.modules[kModuleRows[m].strip].Solo != 0 ? 1.0 : 0.0);
        // GreyOut is called only when the state must change: a soloable module whose button is
        // greyed, or the reverse.
        if (button->IsGreyed() == soloable) {
            button->GreyOut(!soloable);
        }
    }
    // The link switches belong to no routing slot, so they are refreshed from their own
    // parameters.
    for (const int index : map.ModuleLinkSwitches) {
        if (IControl* link = gui->GetControl(index)) {
            link->SyncValueWithParam();
        }
    }
}
