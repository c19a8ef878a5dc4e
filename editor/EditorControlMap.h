// The indices of the editor's controls that the plug-in must reach after the editor is built.
#pragma once

#include "core/TypedBuf.h"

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

    // The panels that share an area of the window, one shown at a time.
    enum Panel {
        kEQ1,
        kEQ2,
        kComp1,
        kComp2,
        kGate1,
        kGate2,
        kDeesser1,
        kDeesser2,
        kLimit1,
        kLimit2,
        kSat,
        kNumPanels
    };
    // Link switches in their build order: two per pair.
    enum LinkSwitch {
        kLinkComp1,
        kLinkComp2,
        kLinkGate1,
        kLinkGate2,
        kLinkDeesser1,
        kLinkDeesser2,
        kLinkLimit1,
        kLinkLimit2,
        kNumLinkSwitches
    };
    // Per de-esser: the compression overlay (ratio 1 or more), then the expansion overlay.
    enum DeesserOverlay {
        kDees1Compression,
        kDees1Expansion,
        kDees2Compression,
        kDees2Expansion,
        kNumDeesserOverlays
    };
    static constexpr int kNumThemes = 4;
    static constexpr int kNumMeters = 2;

    MeterDisplayControls Meters[kNumMeters];
    int ClipLed = kNone;
    int ModuleLinkSwitches[kNumLinkSwitches] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
    TypedBuf<int> RoutingOnOffButtons;
    TypedBuf<int> RoutingSoloButtons;
    TypedBuf<int> ModuleControlGroup[kNumPanels];
    int DeesserOverlays[kNumDeesserOverlays] = {kNone, kNone, kNone, kNone};
    int ThemeBackgrounds[kNumThemes] = {kNone, kNone, kNone, kNone};

    // Back to the state before any build: lists empty, every index -1.
    void Clear() { *this = EditorControlMap(); }
};
