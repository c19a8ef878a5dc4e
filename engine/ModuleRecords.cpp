// The module records' ModuleId tables.
#include "engine/ModuleRecords.h"

// Entries are placed by ModuleId value, so their order must match the enum. They point into this
// very object, which is why copying is deleted; a copy would still point at the original's
// records.
ModuleRecords::ModuleRecords()
    : mStrips{nullptr,      &gate[0].strip,  &gate[1].strip, &noise.strip,   &eq[0].strip,
              &eq[1].strip, &dees[0].strip,  &dees[1].strip, &comp[0].strip, &comp[1].strip,
              &sat.strip,   &limit[0].strip, &limit[1].strip},
      mMeters{nullptr, &gate[0].meter,  &gate[1].meter, nullptr,        nullptr,
              nullptr, &dees[0].meter,  &dees[1].meter, &comp[0].meter, &comp[1].meter,
              nullptr, &limit[0].meter, &limit[1].meter}
{
    // Inserting a module before kModComp1, say, would move it off index 8, where &comp[0] sits,
    // and stop the build.
    static_assert(kModInputMeter == 0 && kModGate1 == 1 && kModNoise == 3 && kModEQ1 == 4 &&
                  kModDeesser1 == 6 && kModComp1 == 8 && kModSat == 10 && kModLimit1 == 11 &&
                  kNumModuleIds == 13);
}
