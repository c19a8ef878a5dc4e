// Everything the editor's meters show at one display interval, computed on the render thread so
// the GUI tick only copies values and texts into its controls.
#pragma once

class MeterDisplaySnapshot {
public:
    static constexpr int kTextSize = 16;
    // Gain-reduction bars in their writing order.
    enum Bar { kComp1, kComp2, kGate1, kGate2, kDeesser1, kDeesser2, kLimit1, kLimit2, kNumBars };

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
    // The first bar of each dynamics module (the de-essers' second bars carry the same value).
    double bars[kNumBars] = {};
    double clipLed = 0.0;
    // While bypassed the clip LED and the de-essers' second bars keep what they show; otherwise the
    // VU base images are redrawn along with the needles.
    bool bypassed = false;
    // Counts the intervals, so the editor can tell a fresh snapshot from the one it applied.
    unsigned serial = 0;
};
