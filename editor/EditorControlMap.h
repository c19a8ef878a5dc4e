// The indices of the editor's controls that the plug-in must reach after the editor is built.
#pragma once

#include "core/TypedBuf.h"
#include "model/ModuleId.h"

// Every index is a position in the GUI object's control list, -1 until the build records it.
struct EditorControlMap {
    static constexpr int kNone = -1;

    // The controls of one VU meter.
    struct MeterDisplayControls {
        int BaseImage = kNone;
        int BypassImage = kNone;
        int MeterNeedle = kNone;
        int HeldNeedle = kNone;
        int OverLamp = kNone;
        int HeldText = kNone;
        int RefText = kNone;
        int ModeText = kNone;
        int PeakText = kNone;
    };

    // The controls of one module instance's panel, by ModuleId.
    struct ModuleControls {
        // Every control of the panel, shown or hidden together.
        TypedBuf<int> ModuleControlGroup;
        // The panel's switch of its pair's link.
        int ModuleLinkSwitch = kNone;
        // The gain-reduction bar; for a de-esser its compression bar, with GRMeterControl2 its
        // expansion bar.
        int GRMeterControl = kNone;
        int GRMeterControl2 = kNone;
        // A de-esser's overlays for a ratio of 1 or more and for a ratio below 1.
        int CompressionOverlay = kNone;
        int ExpansionOverlay = kNone;
    };
    static constexpr int kNumThemes = 4;
    static constexpr int kNumMeters = 2;

    MeterDisplayControls Meters[kNumMeters];
    int ClipLed = kNone;
    TypedBuf<int> RoutingOnOffButtons;
    TypedBuf<int> RoutingSoloButtons;
    ModuleControls Modules[kNumModuleIds];
    int ThemeBackgrounds[kNumThemes] = {kNone, kNone, kNone, kNone};

    // Back to the state before any build: lists empty, every index -1.
    void Clear() { *this = EditorControlMap(); }
};
