// The plug-in class: one object per instance. It holds the engine copy of every parameter, the linked
// module pairs, the meter needle shape and the presets; the engine, the editor and the DSP records
// join it as members and operations of their own.
#pragma once

#include <memory>
#include <vector>

#include "core/ICustomShape.h"
#include "dsp/BiquadPairCascade.h"
#include "dsp/DeEsser.h"
#include "dsp/FetCompressor.h"
#include "dsp/LevelMeter.h"
#include "dsp/Limiter.h"
#include "dsp/LoudnessMatcher.h"
#include "dsp/SaturationStage.h"
#include "dsp/StripModule.h"
#include "dsp/VcaCompressor.h"
#include "dsp/resampler/Resampler.h"
#include "editor/OstrelEditor.h"
#include "engine/ClipperState.h"
#include "engine/DelayRing.h"
#include "engine/EqualiserFilters.h"
#include "engine/GainReductionMeter.h"
#include "engine/GateState.h"
#include "engine/MeterSnapshotExchange.h"
#include "engine/ModuleRecords.h"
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
               private PluginGUIScale,
               private LinkedParamPair::Owner {
public:
    static constexpr int kNumRoutingSlots = 13;
    static constexpr int kNumEqBands = EqualiserFilters::kNumBands;
    // The linked settings of the compressor, gate, de-esser and limiter pairs.
    static constexpr int kNumLinks = 54;
    static constexpr int kNumLevelMeters = 4;
    enum LevelMeterIndex { kMeterInLeft, kMeterInRight, kMeterOutLeft, kMeterOutRight };

    // Where the engine copy of one parameter lives: an int for switches, enumerations and integer
    // parameters, a double for continuous ones; neither for a parameter whose engine state is derived
    // (the oversampling factor).
    struct Mirror {
        int* i = nullptr;
        double* d = nullptr;
        explicit operator bool() const { return i != nullptr || d != nullptr; }
        double Get() const { return i != nullptr ? double(*i) : *d; }
        // Stores a plain value (truncated toward zero for int copies); answers whether it changed.
        bool Store(double value) const
        {
            if (i != nullptr) {
                const int v = int(value);
                const bool changed = *i != v;
                *i = v;
                return changed;
            }
            if (d != nullptr) {
                const bool changed = *d != value;
                *d = value;
                return changed;
            }
            return false;
        }
    };

    // Engine copies of the parameters of the whole strip that the engine reads; the modules' own are in
    // their records.
    struct Settings {
        int bypass = 0;
        int loudnessMatchMode = 0;
        int phase0Invert = 0;
        int phase1Invert = 0;
        double inVolumeL = 0.0;
        double inVolumeR = 0.0;
        double outVolumeL = 0.0;
        double outVolumeR = 0.0;
        int clipOn = 0;
        double clipCeiling = 0.0;
        int meterDisplayMode = 0;
        int meterMode = 0;
        double meterVURef = 0.0;
        double meterEBUSLRef = 0.0;
        double meterEBUMLRef = 0.0;
        double meterRMSRef = 0.0;
        double meterPeakRef = 0.0;
        int monitorMode0 = 0;
        int monitorMode1 = 0;
        int eqTolerances = 0;
    };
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

    // The engine state of the whole strip derived from the settings, and its DSP records.
    struct DspRecords {
        // The routing the render thread runs: the routing slots as last applied.
        int processingOrder[kNumRoutingSlots] = {};
        double inGainL = 1.0;
        double inGainR = 1.0;
        double outGainL = 1.0;
        double outGainR = 1.0;
        LoudnessMatcher loudnessMatcher;
        // The input delay the loudness matcher was last set up with.
        int loudnessMatcherDelay = 0;
        ClipperState clipper[2];
    };

    struct Meters {
        LevelMeter levels[kNumLevelMeters];
        // The gain-reduction totals of both channels, their held displays and the clipper's; the
        // modules' own meters are in their records.
        GainReductionMeter totalLeft;
        GainReductionMeter totalRight;
        GainReductionMeter heldLeft;
        GainReductionMeter heldRight;
        GainReductionMeter clip;
        // Written by the render thread every display interval, taken by the editor on its GUI tick.
        MeterSnapshotExchange snapshots;
        unsigned snapshotSerial = 0;
        double updateIntervalMs = 25.0;
        int updateSamples = 0;
        int updateCounter = 0;
    };

    // One up chain per declared input and one down chain per declared output, with their buffers.
    struct OversamplingSet {
        int factor = 1;
        int blockCapacity = 0;
        int inputs = 0;
        int outputs = 0;
        int outputCapacity = 0;
        std::vector<std::unique_ptr<double[]>> inputBuffers;
        std::vector<std::unique_ptr<double[]>> outputBuffers;
        std::vector<std::unique_ptr<Resampler>> upChains;
        std::vector<std::unique_ptr<Resampler>> downChains;
        // Filled by the processing callback before each use.
        std::vector<double*> upSampled;
        std::vector<double*> downSampled;
    };

    Ostrel();
    ~Ostrel() override;

    // The oversampling factor of an "OS Off/2x/4x" value (1, 2 or 4; values beyond clamp).
    static int OversamplingFactorOf(int mode);

    // ---- Host hooks.
    // Re-initialises the DSP when the base's sample rate or block size differs from the engine's.
    void ResetProcessing() override;
    void HostIdle() override {}
    // The parameter-change handler's last step: tells the hosts that hear a new latency at once.
    void ReportLatencyAfterParamChange(int latency);

    // ---- DSP set-up, under the plug-in lock or in the constructor.
    // Every coefficient and state of the strip for the processing rate; allocates the delay rings.
    void SetupDSP();
    // SetupDSP, new oversampling chains for the current factor and the latency recomputed.
    void ReinitDSP();
    // Every DSP record forgets the signal it has seen, settings and random draws kept; the render
    // path's way back from output that went to infinity or NaN. Allocates nothing.
    void ClearProcessingHistory() override;
    // Equaliser eq (0, 1): one parametric band (EqualiserFilters::Band) for a change of parameter
    // changedIndex, -1 for all of its parameters; tolerances are drawn for the changed parameter only.
    void SetupEQBand(int eq, int band, int changedIndex);
    void SetupEQHighPass(int eq);
    void SetupEQLowPass(int eq);
    void SetupCompressor(int comp);
    void SetupGate(int gate);
    void SetupDeEsser(int dees);
    void SetupLimiter(int limiter);
    // Side-chain filters of a dynamics module (ModuleId), histories cleared.
    void SetupSideChainFilters(int module);
    // The saturation parameters into both stages; their running state stays.
    void SetupSaturationSettings();
    // The loudness matcher for its mode, delayed by the limiter part of the latency.
    void SetupLoudnessMatcher();
    // Host rate times the oversampling factor.
    double ProcessingRate() const;
    // One draw of the shared generator moves value by up to 1 % of [lo, hi], measured in decades
    // when logarithmic (lo must then be positive) and linearly otherwise; the result stays in
    // [lo, hi]. Component tolerances and the randomizer share it.
    static double RandomNudge(double value, double lo, double hi, bool logarithmic);

    // ---- Oversampling chains: one up chain per declared input and one down chain per declared
    // output, for the engine's sample rate and block size. Free leaves no chain and no buffer.
    void BuildOversamplers(int factor);
    void FreeOversamplers();

    // ---- Latency, in host-rate samples.
    int ComputeLatency() const;
    int OversamplingLatency() const;
    // The switched-on limiters' delays added up, in samples at the processing rate.
    int LimiterLatency() const;
    // The handler's tail: mLatencySamples recomputed, the bypass rings and the loudness matcher
    // delayed by the limiter part, and the immediate report for the hosts that take it.
    void ApplyLatencyTail();
    // Bypass rings 0 and 1 and the loudness matcher take the limiters' delay where they hold
    // another one.
    void ApplyLimiterDelays();

    // ---- The audio engine's operations.
    // The longest run of samples, at most frames, that the chain may take module by module with the
    // same result as sample by sample.
    static constexpr int kChainChunk = 256;
    int ChainChunkLength(int frames) const;
    // The chain over frames (1..ChainChunkLength) samples in place, each module over all of them in
    // turn; the side-chain inputs are only read.
    void ProcessModuleChain(double* left, double* right, const double* sideLeft, const double* sideRight,
                            int frames);
    void ProcessGate(int gate, double* x, double* y, double sideX, double sideY, bool bothChannels);
    void ProcessEQ(int eq, double* x, double* y, int frames, bool bothChannels);
    void MeterInputs(double left, double right);
    // One block on the render thread: latency report, channel map, oversampling and the strip.
    void ProcessBlock(double** inputs, double** outputs, int frames) override;
    // The total gain reduction in dB (0 without reduction, -144 at full reduction).
    double GainReductionDb() override;
    // True when a gate, de-esser or compressor listens to the external side-chain.
    bool AnySideChainExternal() const;
    // The reference of the current "Meter Mode" in dBFS.
    double MeterReference() const;
    // The meter readings of this moment into s (the display interval's work).
    void ComputeMeterSnapshot(MeterDisplaySnapshot& s);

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
    void UpdateMeterDisplay();
    // UpdateMeterDisplay for each of frames samples.
    void AdvanceMeterDisplay(int frames);

    // The engine copy of parameter index; an empty mirror for an index without one or out of range.
    Mirror ParamMirror(int index);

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

protected:
    // Binds every parameter to its engine copy; the constructor runs it once, before anything reads
    // a copy.
    void BindEngineCopies();
    // Every engine copy takes its parameter's default from the parameter table.
    void InitParameterMirrors();
    // Defines the 265 parameters (defaults read from the engine copies), sets up the linked pairs and
    // fills the meter needle shape.
    void DefineParameters();
    // Preset parameters are exactly those with an identifier row.
    void MarkPresetParameters();

private:
    // inputsAvailable: how many of the inputs exist; a channel-map row naming another reads input 0.
    void ProcessSamples(double** inputs, double** outputs, int frames, int inputsUsed, int outputsConnected,
                        int inputsAvailable);
    void ProcessOversampledPiece(double** inputs, double** outputs, int offset, int frames, int inputsUsed,
                                 int connectedInputs, int connectedOutputs);
    // The stages of the module chain, in the order it runs them over a chunk.
    // Writes every switchable module's active flag; answers whether any module is soloed.
    bool ApplySoloRule();
    // Points the chunk at its side-chain pair; while a solo is set, every limiter it mutes delays the
    // chain pair and a copy of the side-chain pair by its look-ahead.
    void DelayMutedLimiters(bool anySolo, double* left, double* right, const double* sideLeft,
                            const double* sideRight, int frames);
    // Input gain and phase; the result is kept as the chain's input for the loudness matcher.
    void ApplyInputStage(double* left, double* right, int frames);
    // Runs the module of every routing position in turn.
    void RunPositions(double* left, double* right, int frames);
    // A limiter no position holds counts as not having run.
    void ForgetUnplacedLimiters();
    // The last monitoring module's side-chain pair replaces the chain pair.
    void ApplySideChainMonitor(double* left, double* right, int frames);

    // What a routing position runs for the module (ModuleId) it holds, over a chunk.
    using PositionRun = void (Ostrel::*)(int module, double* left, double* right, int frames);
    // A module's pair of channels (x, y) over a chunk.
    struct ModulePair {
        double* x;
        double* y;
    };
    // A dynamics module's placed pair and placed side-chain pair over a chunk.
    struct DynamicsChunk {
        ModulePair pair;
        ModulePair side;
        bool stereo;
        int frames;
    };
    // The body of a gate, de-esser or compressor: the detector-driven work on its placed chunk.
    using DynamicsBody = void (Ostrel::*)(int module, const DynamicsChunk& chunk);
    struct PositionRow {
        ModuleId module;
        PositionRun run;
        DynamicsBody body; // null but for the dynamics modules
    };
    // The row of a module; null for a value outside the known modules.
    static const PositionRow* PositionRowOf(int module);
    void MeterInputPosition(int module, double* left, double* right, int frames);
    void AddNoise(int module, double* left, double* right, int frames);
    void ProcessEqualiser(int module, double* left, double* right, int frames);
    void ProcessSaturation(int module, double* left, double* right, int frames);
    void ProcessLimiter(int module, double* left, double* right, int frames);
    // A gate, de-esser or compressor position: side-chain source and filters, monitor pair,
    // placement, then the module's body; the last monitoring module's side-chain pair is left in the
    // chunk's monitor pair.
    void ProcessDynamics(int module, double* left, double* right, int frames);
    // The module's side-chain source through its filters, into the chunk's scx and scy.
    void FilterSideChain(StripModule& m, const double* left, const double* right, int frames);
    // The filtered side-chain pair, not yet placed, becomes the monitor pair.
    void KeepMonitorPair(int frames);
    // The filtered side-chain pair placed like the module's pair.
    ModulePair PlaceSideChain(int mode, int frames);
    void RunGate(int module, const DynamicsChunk& c);
    void RunDeEsser(int module, const DynamicsChunk& c);
    void RunCompressor(int module, const DynamicsChunk& c);

    // The stages of the output stage, in its order.
    void ProcessOutputStage(double* left, double* right, int frames);
    void ApplyMatchingAndOutputGain(double* left, double* right, int frames);
    // The soft clipper when it is on; its meter reads what it would do either way.
    void ApplyClipper(double* left, double* right, int frames);
    // The input meters with what the input meter position saw, the output meters with the pair.
    void FeedLevelMeters(const double* left, const double* right, int frames);
    void ApplyMonitorMode(double* left, double* right, int frames);
    // The chunk's samples into the gain-reduction totals and their held displays.
    void UpdateTotalGainMeters(int frames);
    // The chunk's channel pair as the module pair of a stereo placement, and back: placements that
    // pick channels answer the chunk's own arrays, mid and side go through the chain's x and y.
    ModulePair SplitChunk(int mode, double* left, double* right, int frames);
    void JoinChunk(int mode, double* left, double* right, int frames);

    // What the chain hands from module to module within one chunk.
    struct ChainScratch {
        // The chunk's side-chain pair: the caller's, or the delayed copy below.
        const double* sideChainLeft = nullptr;
        const double* sideChainRight = nullptr;
        double sideLeft[kChainChunk];
        double sideRight[kChainChunk];
        // The chain's input after gain and phase, for the loudness matcher.
        double inLeft[kChainChunk];
        double inRight[kChainChunk];
        // One module's pair and its side-chain pair.
        double x[kChainChunk];
        double y[kChainChunk];
        double scx[kChainChunk];
        double scy[kChainChunk];
        // The pair the input meter position saw, when the chunk passed it.
        bool inputMetered = false;
        double meteredLeft[kChainChunk];
        double meteredRight[kChainChunk];
        bool monitoring = false;
        double monitorLeft[kChainChunk];
        double monitorRight[kChainChunk];
        // Per module (ModuleId) that counts in the gain-reduction totals, its gain at each sample of the
        // chunk, when it ran.
        bool gainWritten[kNumModuleIds] = {};
        double gains[kNumModuleIds][kChainChunk];
        BiquadPairCascade eqSeries;
    };
    ChainScratch mChain;
    void SetUpLinkedPairs();
    void SetupEQ(int eq);
    void SetupEQSlope(int eq, SlopeFilter::Kind kind);
    void SetupSaturation();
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
    void TolerancesChanged(int on);
    void PhaseChanged(int index, const Gesture& g);
    void ClipCeilingChanged(double value, const Gesture& g);
    void VolumeChanged(int index, const Gesture& g);
    void UpdateVolumeGains();
    // Level meters and the total gain-reduction meters cleared; their modes stay.
    void ResetMeters();
    void RunGuiCommand(int command, const Gesture& g);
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

    Settings mSettings;
    PlugSettings mPlugSettings;
    ModuleRecords mModules;
    // The base's rate, block size and channel counts as the DSP was last set up for them.
    double mEngineSampleRate = 0.0;
    int mEngineBlockSize = 0;
    int mDeclaredInputs = 0;
    int mDeclaredOutputs = 0;
    int mLatencySamples = 0;
    // The handler's re-entry guard.
    bool mParamChangeBusy = false;
    OstrelEditor mEditor;
    ICustomShape MeterNeedleShape;
    // In the order of their first-instance parameters.
    LinkedParamPair mLinks[kNumLinks];
    DspRecords mDsp;
    // The plug-in's own bypass path, left and right.
    DelayRing mBypassRings[2];
    Meters mMeters;
    OversamplingSet mOs;
    // Where each parameter's engine copy lives, by parameter index.
    Mirror mMirrors[kNumParams];

    IParam* PairParam(int index) override { return GetParam(index); }
    void WriteParamThrough(int index, double plainValue) override;
};
