// The editor: builds the controls, applies the display rules, lights the routing column and shows the
// meter snapshots. It reaches the plug-in only through the values handed to each call.
#pragma once

#include <atomic>

#include "core/StrBuf.h"
#include "editor/EditorControlMap.h"
#include "editor/EditorVisibility.h"
#include "model/ModuleId.h"

class IGraphics;
struct IPresetSlot;
class PluginBase;
class MeterDisplaySnapshot;

class OstrelEditor {
public:
    static constexpr int kNumRoutingSlots = 13;

    // What the build needs of the plug-in beside its parameters.
    struct BuildContext {
        // The plug-in the controls are bound to.
        PluginBase* plug = nullptr;
        double scaleX = 1.0;
        double scaleY = 1.0;
        // Where the preset browser opens and lists user presets.
        const char* userFolder = "";
        IPresetSlot* defaultPreset = nullptr;
    };

    // The plug-in's settings the display rules and the routing column read.
    struct View {
        int eqDisplayMode = 0;
        int moduleDisplayMode = 0;
        int theme = 0;
        bool bypassed = false;
        int meterMode = 0;
        int meterDisplayMode = 0;
        int saturationMode = 0;
        // Whether each de-esser's panel shows its expansion overlay and bar.
        bool deesserExpansion[2] = {false, false};
        // The routing the render thread runs; a module of each slot.
        int processingOrder[kNumRoutingSlots] = {};
        // Per ModuleId: switched on, soloed.
        bool moduleOn[kNumModuleIds] = {};
        bool moduleSolo[kNumModuleIds] = {};
    };

    // Builds every control on the GUI object (mode 0, the first build) or rescales them to the
    // context's scale (mode 1). Nothing without a GUI object.
    void Layout(IGraphics* gui, int mode, const BuildContext& context);
    // Applies the display rules to the recorded controls (only changed states are written), then
    // lights the routing column.
    void UpdateVisibility(IGraphics* gui, const View& view);
    // Lights the routing column's buttons by the modules' states; the link switches re-read their
    // parameters.
    void RefreshRoutingIndicators(IGraphics* gui, const View& view) const;
    // A meter snapshot into the recorded meter controls. Indices not recorded (or no longer in the
    // list) are skipped.
    void ShowMeterSnapshot(IGraphics* gui, const MeterDisplaySnapshot& s) const;

    // Set by the first rescale; until then the controls show design-size images.
    bool Rescaled() const { return mRescaled.load(); }
    const EditorControlMap& ControlMap() const { return mControlMap; }
    const char* VersionLabel() const { return mVersionLabel.Get(); }

private:
    EditorControlMap mControlMap;
    EditorVisibility mVisibility;
    std::atomic<bool> mRescaled{false};
    StrBuf mVersionLabel;
};
