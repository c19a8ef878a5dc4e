// The module a routing position holds; the values are those of the "Pos" parameters.
#pragma once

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
