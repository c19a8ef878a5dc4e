// Everything the editor's meters show at one display interval, computed on the render thread so
// the GUI tick only copies values and texts into its controls.
#pragma once

#include "model/ModuleId.h"

class MeterDisplaySnapshot {
public:
    static constexpr int kTextSize = 16;

    struct Side {
        double needle = 0.0;
        double heldNeedle = 0.0;
        double lamp = 0.0;
        char heldText[kTextSize] = "";
        char peakText[kTextSize] = "";
        char modeText[kTextSize] = "";
        char referenceText[kTextSize] = "";
    };

    Side sides[2];
    // By ModuleId, the first bar of each gate, de-esser, compressor and limiter (the de-essers' second bars
    // carry the same value); 0 for the modules without one.
    double bars[kNumModuleIds] = {};
    double clipLed = 0.0;
    // While bypassed the clip LED and the de-essers' second bars keep what they show; otherwise the
    // VU base images are redrawn along with the needles.
    bool bypassed = false;
    // Counts the intervals, so the editor can tell a fresh snapshot from the one it applied.
    unsigned serial = 0;
};
