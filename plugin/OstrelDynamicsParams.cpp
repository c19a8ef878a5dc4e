// The handler's rules for the settings of the dynamics pairs and the saturation: capture, set-up,
// switching on by use and the linked partner's follow.
#include "model/ModuleId.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"

void Ostrel::SetupModuleSettings(int module)
{
    const int n = InstanceOf(ModuleId(module));
    switch (FirstOfPair(ModuleId(module))) {
    case kModComp1:
        SetupCompressor(n);
        break;
    case kModGate1:
        SetupGate(n);
        break;
    case kModDeesser1:
        SetupDeEsser(n);
        break;
    case kModLimit1:
        SetupLimiter(n);
        break;
    case kModSat:
        SetupSaturationSettings();
        break;
    default:
        break;
    }
}

LinkedParamPair* Ostrel::LinkOf(int index)
{
    for (LinkedParamPair& link : mLinks) {
        if (link.IsSide(index)) {
            return &link;
        }
    }
    return nullptr;
}

void Ostrel::PairLinkChanged(const Row& row)
{
    mEngine.GetModules().Strip(row.module).ModLink = int(PlainValue(row.index));
    UpdateControlVisibility();
}

void Ostrel::PairSettingChanged(const Row& row, const Gesture& g)
{
    const int index = row.index;
    // A de-esser's ratio across 1 swaps its panel's overlay and bar (a linked partner's ratio follows).
    const bool ratio = index == kDees0_Ratio || index == kDees1_Ratio;
    const auto expanding = [this](int n) { return DeesserShowsExpansion(n); };
    const bool expandingBefore[2] = {ratio && expanding(0), ratio && expanding(1)};
    const ModuleId module = ModuleId(row.module);
    const ModuleId partner = PartnerOf(module);
    LinkedParamPair* link = LinkOf(index);
    // The pair keeps the engine copy and the value its partner follows from.
    if (link == nullptr || !link->CaptureValue(index)) {
        return;
    }
    SetupModuleSettings(module);
    // Used with the mouse, the module switches on and a linked partner follows.
    const auto followGesture = [&] {
        SwitchOnByUse(module);
        if (mEngine.GetModules().Strip(FirstOfPair(module)).ModLink == 0) {
            return;
        }
        if (!link->Follow(index)) {
            // The changed side went back to its previous value; its DSP must too.
            SetupModuleSettings(module);
            return;
        }
        SetupModuleSettings(partner);
        SwitchOnByUse(partner);
    };
    if (g.mouseDown) {
        followGesture();
    }
    if (ratio && (expanding(0) != expandingBefore[0] || expanding(1) != expandingBefore[1])) {
        UpdateControlVisibility();
    } else {
        RefreshRoutingIndicators();
    }
}

void Ostrel::SwitchOnByUse(int module)
{
    if (mEngine.GetModules().Strip(module).offon == 0) {
        WriteThrough(ParameterTable::ParamOf(module, ParameterTable::Rule::ModuleOn), 1);
    }
}

void Ostrel::SaturationParamChanged(int index, const Gesture& g)
{
    const bool changed = index == kSat_mode ? ParamMirror(index).Store(PlainValue(index))
                                            : CaptureRows(kModSat, ParameterTable::Part::None,
                                                          ParameterTable::Rule::Saturation);
    if (!changed) {
        return;
    }
    SetupSaturationSettings();
    if (g.mouseDown) {
        SwitchOnByUse(kModSat);
    }
    // The mode also decides which of the panel's controls are active.
    if (index == kSat_mode) {
        UpdateControlVisibility();
    } else {
        RefreshRoutingIndicators();
    }
}
