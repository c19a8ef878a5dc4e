// The plug-in class: one object per instance. It holds the parameters and their bindings to the engine
// copies, the linked module pairs and the presets, and owns the strip engine and the editor, to which
// its engine and editor operations delegate.
#pragma once

#include <optional>
#include <string>

#include "editor/OstrelEditor.h"
#include "engine/StripEngine.h"
#include "gui/controls/SaveAsDefaultReport.h"
#include "host/rtas/PluginRTAS.h"
#include "model/ParamIndex.h"
#include "model/ParameterTable.h"
#include "plugin/LinkedParamPair.h"
#include "plugin/PluginGUIScale.h"
#include "plugin/PluginPathes.h"
#include "plugin/PluginPresetmanager.h"

class IGraphics;

class Ostrel : public PluginRTAS,
               public PluginPathes,
               public PluginPresetmanager,
               public SaveAsDefaultReport,
               private PluginGUIScale,
               private LinkedParamPair::Owner {
public:
    // The linked settings of the compressor, gate, de-esser and limiter pairs.
    static constexpr int kNumLinks = 54;
    static constexpr int kNumRoutingSlots = StripEngine::kNumRoutingSlots;

    // Engine copies that only the plug-in and its editor read.
    struct PlugSettings {
        int tooltips = 0;
        int inVolumeLink = 0;
        int outVolumeLink = 0;
        int inOutVolumeLink = 0;
        int routingSlots[kNumRoutingSlots] = {};
        int eqDisplayMode = 0;
        int moduleDisplayMode = 0;
        int theme = 0;
    };

    Ostrel();
    ~Ostrel() override;

    // The oversampling factor of an "OS Off/2x/4x" value (1, 2 or 4; values beyond clamp).
    static int OversamplingFactorOf(int mode);

    // ---- Host hooks.
    // Re-initialises the DSP when the base's sample rate or block size differs from the engine's.
    void ResetProcessing() override;
    void HostIdle() override {}
    // The engine's re-initialisation (StripEngine::ReinitDSP) under the plug-in lock.
    void ReinitDSP();
    // The render path's way back from output that went to infinity or NaN.
    void ClearProcessingHistory() override { mEngine.ClearProcessingHistory(); }
    // One block on the render thread: latency report, the connected channels, then the engine.
    void ProcessBlock(double** inputs, double** outputs, int frames) override;
    double GainReductionDb() override { return mEngine.GainReductionDb(); }

    // ---- The strip engine's operations as the plug-in carries them for its handler, tools and tests;
    // each is the engine's own (see StripEngine).
    void SetupDSP() { mEngine.SetupDSP(); }
    void SetupEQBand(int eq, int band, int changedIndex) { mEngine.SetupEQBand(eq, band, changedIndex); }
    void SetupEQHighPass(int eq) { mEngine.SetupEQHighPass(eq); }
    void SetupEQLowPass(int eq) { mEngine.SetupEQLowPass(eq); }
    void SetupCompressor(int comp) { mEngine.SetupCompressor(comp); }
    void SetupGate(int gate) { mEngine.SetupGate(gate); }
    void SetupDeEsser(int dees) { mEngine.SetupDeEsser(dees); }
    void SetupLimiter(int limiter) { mEngine.SetupLimiter(limiter); }
    void SetupSaturationSettings() { mEngine.SetupSaturationSettings(); }
    double ProcessingRate() const { return mEngine.ProcessingRate(); }
    void BuildOversamplers(int factor) { mEngine.BuildOversamplers(factor); }
    void FreeOversamplers() { mEngine.FreeOversamplers(); }
    int ComputeLatency() const { return mEngine.ComputeLatency(); }
    void MeterInputs(double left, double right) { mEngine.MeterInputs(left, right); }
    void UpdateMeterDisplay() { mEngine.UpdateMeterDisplay(); }
    void ComputeMeterSnapshot(MeterDisplaySnapshot& s) { mEngine.ComputeMeterSnapshot(s); }
    // The parameter-change handler's last step: tells the hosts that hear a new latency at once.
    void ReportLatencyAfterParamChange(int latency);
    // The handler's tail: the engine's latency recomputed, the bypass rings and the loudness matcher
    // delayed by the limiter part, and the immediate report for the hosts that take it.
    void ApplyLatencyTail();

    // ---- The editor's operations.
    // Builds every control on the GUI object (mode 0 the first build).
    void LayoutEditor(IGraphics* graphics, int mode);
    // Applies the display rules to the recorded controls; only changed states are written.
    void UpdateControlVisibility();
    // Whether de-esser n's panel shows its expansion overlay and bar: its ratio as the ratio knob
    // shows it is below 1 (a host's 0.9999999992 reads "1.0" and compresses).
    bool DeesserShowsExpansion(int n) const;
    // Lights the routing column's buttons by the modules' states; the link switches re-read.
    void RefreshRoutingIndicators();
    // The settings the editor shows, as they are now.
    OstrelEditor::View EditorView() const;
    const OstrelEditor& Editor() const { return mEditor; }
    // Mode 1 after a resize of the GUI: rescale, then the display rules.
    void RebuildEditor(int mode) override;
    // The GUI tick: a pending scale change resizes the window and the newest meter snapshot is shown.
    void EditorIdle() override;
    // Main thread: the newest meter snapshot the render thread published, if any, into the recorded
    // meter controls. Indices not recorded (or no longer in the list) are skipped.
    void ApplyMeterSnapshot();
    // The first opening sizes the window to the current scale.
    void EditorOpened() override;
    void EditorClosed() override;
    // Resizes the GUI to the design size at the current scale, keeping the controls.
    void ResizeToScale();

    // The engine copy of parameter index; an empty mirror for an index without one or out of range.
    EngineCopy ParamMirror(int index);

    // ---- Parameter-change handler: every changed parameter and GUI command (GuiCommand) into
    // engine state. A call nested inside a running one returns at once.
    void ParamChanged(int index) override;
    // Routing edits made in the editor: swaps the module m into slot with the highest position that
    // holds it, so the order stays a permutation; nothing when no position holds m.
    void SwapRoutingSlots(int slot, int m);
    // Routing-slot commands; they write the parameters they change through.
    void ToggleSlotModule(int slot, bool shift);
    void SetModuleSolo(int soloParam, int value, bool keepOthers);
    void ShowSlotModule(int slot);
    // Moves the continuous settings of every switched-on module and equaliser band by one random
    // draw each, written through, and sets each such module or band up again once. Runs inside the
    // handler (kCmdRandomizeParameter); the linked pairs' previous values stay as they were.
    void RandomizeParameter();

    // Makes the working preset (slot 0) from the current values under the current preset name and
    // appends the factory presets; answers how many factory presets there are.
    int CreateFactoryPresets() override;
    // Fills the slot with every parameter's default under the name "Factory Default".
    void FillFactoryDefaultPreset(IPresetSlot* slot) override;
    // The failure the last "Save as Default" recorded, taken under the plug-in lock.
    bool TakeSaveAsDefaultFailure(std::string* path, int* error) override;

protected:
    // Binds every parameter to its engine copy: the engine's own where it has one, else the plug-in's;
    // the constructor runs it once, before anything reads a copy.
    void BindEngineCopies();
    // Every engine copy, the engine's and the plug-in's, takes its parameter's default.
    void InitParameterMirrors();
    // Defines the 265 parameters (defaults read from the engine copies) and sets up the linked pairs.
    void DefineParameters();
    // Preset parameters are exactly those with an identifier row.
    void MarkPresetParameters();

private:
    // Where the copy of parameter index lives among the plug-in's own (PlugSettings, the GUI-scale
    // index); an empty copy for the others.
    EngineCopy PlugInCopyOf(int index);
    void SetUpLinkedPairs();
    // The plug-in's values into the engine copies and the DSP after construction.
    void ApplyParamsToEngine();
    // Stores the parameters first..last into their engine copies; answers whether any changed.
    bool CaptureEngineCopies(int first, int last);

    // What the handler reads of the GUI object once per call.
    struct Gesture {
        bool mouseDown = false;
        bool shift = false;
        bool wheel = false;
        bool left = false;
        bool right = false;
    };
    Gesture ReadGesture() const;
    // The running call's reading, for the commands it calls.
    Gesture mGesture;
    using Row = ParameterTable::Row;
    // The parameter's plain value; 0 for an index outside the list.
    double PlainValue(int index);
    // Stores the value in the engine copy, then hands it to the bound controls as a user value.
    void WriteThrough(int index, double plainValue);
    // Stores the parameters of the rows with the module, part and rule into their engine copies; answers
    // whether any changed.
    bool CaptureRows(int module, ParameterTable::Part part, ParameterTable::Rule rule);
    // The parameter whose engine copy is copy; -1 for none.
    int ParamWritingTo(const double* copy);
    // The change of one parameter by the rule of its row.
    void ApplyRule(const Row& row, const Gesture& g);
    void OversamplingChanged(int mode);
    void GuiScaleChanged(int scaleIndex);
    void TooltipsChanged(int on);
    void MeterModeChanged(int mode);
    void PhaseChanged(int index, const Gesture& g);
    void ClipCeilingChanged(double value, const Gesture& g);
    void VolumeChanged(int index, const Gesture& g);
    void RunGuiCommand(int command, const Gesture& g);
    // "Save as Default": makes the missing levels of the host folder and writes the default preset
    // file there; a failure is recorded for the preset strip to show once the handler has returned.
    void SaveAsDefault();
    // The settings of a compressor, gate, de-esser, limiter (ModuleId) or the saturation into its DSP.
    void SetupModuleSettings(int module);
    // The linked pair parameter index belongs to; null for none.
    LinkedParamPair* LinkOf(int index);
    void PairLinkChanged(const Row& row);
    void PairSettingChanged(const Row& row, const Gesture& g);
    void SaturationParamChanged(int index, const Gesture& g);
    // A module (ModuleId) used with the mouse switches on.
    void SwitchOnByUse(int module);
    void SideChainParamChanged(const Row& row, const Gesture& g);
    // Equaliser eq's filter or band part set up; changedIndex as for SetupEQBand.
    void SetupEQPart(int eq, ParameterTable::Part part, int changedIndex);
    void EqSetupChanged(const Row& row, const Gesture& g);
    void EqBandSoloChanged(const Row& row, const Gesture& g);
    // A used filter or band switches its equaliser (ModuleId) and itself on.
    void SwitchEqOnByUse(int module, ParameterTable::Part part);
    // Solo button of a routing position: the left button toggles the solo, any button shows the panel.
    void ToggleSlotSolo(int slot, const Gesture& g);
    void RoutingParamChanged(int index, const Gesture& g);
    // On/off, placement and solo of a module.
    void ModuleSwitchChanged(const Row& row, const Gesture& g);

    // The one type tests reach the state through that no parameter or handler call shows.
    friend struct OstrelProbe;

    // Its settings and module records hold most of the parameters' engine copies.
    StripEngine mEngine;
    PlugSettings mPlugSettings;
    // The handler's re-entry guard.
    bool mParamChangeBusy = false;
    // What the last "Save as Default" could not write, and why (errno), until the strip takes it.
    struct SaveFailure {
        std::string path;
        int error = 0;
    };
    std::optional<SaveFailure> mSaveAsDefaultFailure;
    OstrelEditor mEditor;
    // In the order of their first-instance parameters.
    LinkedParamPair mLinks[kNumLinks];
    // Where each parameter's engine copy lives, by parameter index.
    EngineCopy mMirrors[kNumParams];

    IParam* PairParam(int index) override { return GetParam(index); }
    void WriteParamThrough(int index, double plainValue) override;
};
