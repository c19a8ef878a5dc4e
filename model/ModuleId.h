// The module a routing position holds (the values are those of the "Pos" parameters), and what each module
// instance is known by: its pair partner and the display-mode value that brings its panel to the front.
#pragma once

#include "model/ParamIndex.h"

enum ModuleId : int {
    kModInputMeter = 0,
    kModGate1,
    kModGate2,
    kModNoise,
    kModEQ1,
    kModEQ2,
    kModDeesser1,
    kModDeesser2,
    kModComp1,
    kModComp2,
    kModSat,
    kModLimit1,
    kModLimit2,
    kNumModuleIds
};

// The first instance of the pair a module belongs to; the module itself when it exists once.
constexpr ModuleId FirstOfPair(ModuleId m)
{
    switch (m) {
    case kModGate2:
        return kModGate1;
    case kModEQ2:
        return kModEQ1;
    case kModDeesser2:
        return kModDeesser1;
    case kModComp2:
        return kModComp1;
    case kModLimit2:
        return kModLimit1;
    default:
        return m;
    }
}
// 0 for the first instance of a pair (and a module that exists once), 1 for the second.
constexpr int InstanceOf(ModuleId m)
{
    return m - FirstOfPair(m);
}
// The other instance of a pair; the module itself when it exists once.
constexpr ModuleId PartnerOf(ModuleId m)
{
    if (FirstOfPair(m) != m) {
        return FirstOfPair(m);
    }
    const ModuleId next = ModuleId(m + 1);
    return m + 1 < kNumModuleIds && FirstOfPair(next) == m ? next : m;
}

// The display-mode parameter and value that show a module's panel; param -1 for a module without one.
struct ModulePanel {
    int param;
    int value;
};
constexpr ModulePanel kModulePanels[kNumModuleIds] = {
    {-1, 0},                  // Input Meter
    {kModule_DisplayMode, 0}, // Gate1
    {kModule_DisplayMode, 1}, // Gate2
    {-1, 0},                  // Noise
    {kEQ_DisplayMode, 0},     // EQ1
    {kEQ_DisplayMode, 1},     // EQ2
    {kModule_DisplayMode, 2}, // Deesser1
    {kModule_DisplayMode, 3}, // Deesser2
    {kModule_DisplayMode, 4}, // Comp1
    {kModule_DisplayMode, 5}, // Comp2
    {kModule_DisplayMode, 6}, // Sat
    {kModule_DisplayMode, 7}, // Limit1
    {kModule_DisplayMode, 8}, // Limit2
};

// The module whose panel the display-mode parameter shows at value; -1 for none.
constexpr int ModuleShownBy(int param, int value)
{
    for (int m = 0; m < kNumModuleIds; ++m) {
        if (kModulePanels[m].param == param && kModulePanels[m].value == value) {
            return m;
        }
    }
    return -1;
}
