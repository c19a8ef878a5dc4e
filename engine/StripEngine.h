// The strip engine: the engine copies of the strip's settings, one record per module instance, the
// module chain and its output stage, latency, oversampling and the meter snapshot. It knows nothing of
// the plug-in that owns it or of the editor.
#pragma once

#include <memory>
#include <vector>

#include "core/ICustomShape.h"
#include "dsp/BiquadPairCascade.h"
#include "dsp/LevelMeter.h"
#include "dsp/LoudnessMatcher.h"
#include "dsp/StripModule.h"
#include "dsp/resampler/Resampler.h"
#include "engine/ClipperState.h"
#include "engine/DelayRing.h"
#include "engine/EngineCopy.h"
#include "engine/EqualiserFilters.h"
#include "engine/GainReductionMeter.h"
#include "engine/MeterSnapshotExchange.h"
#include "engine/ModuleRecords.h"
#include "model/ModuleId.h"

class StripEngine {
public:
    static constexpr int kNumRoutingSlots = 13;
    static constexpr int kNumEqBands = EqualiserFilters::kNumBands;
    static constexpr int kNumLevelMeters = 4;
    enum LevelMeterIndex { kMeterInLeft, kMeterInRight, kMeterOutLeft, kMeterOutRight };

    // Fills the meter needle's shape; the DSP is set up by SetupDSP.
    StripEngine();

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

    // ---- The engine copies of the parameters, by parameter index.
    // Where the engine copy of parameter index lives in the settings or the module records; an empty copy
    // for a parameter the engine does not read (tooltips, routing slots, display modes, theme, GUI scale,
    // the oversampling mode) and for an index out of range.
    EngineCopy CopyOf(int index);
    // Every engine copy takes its parameter's default.
    void LoadCopyDefaults();

    // ---- The owner's interface: the host's format, the copies' records and the handler's changes that
    // reach beyond one copy. Called under the owner's lock or before processing starts.
    // Takes the host's rate and block size; answers whether either differs from what the engine had (a
    // NaN rate always does), in which case the owner must re-initialise the DSP.
    bool TakeHostFormat(double sampleRate, int blockSize);
    // The channel counts the host declared; the oversampling chains and the channel map are built for
    // them.
    void DeclareChannels(int inputs, int outputs);
    int DeclaredInputs() const { return mDeclaredInputs; }
    int DeclaredOutputs() const { return mDeclaredOutputs; }
    // The settings and module records the engine copies live in; the owner's handler reads and writes
    // them.
    Settings& GetSettings() { return mSettings; }
    const Settings& GetSettings() const { return mSettings; }
    ModuleRecords& GetModules() { return mModules; }
    const ModuleRecords& GetModules() const { return mModules; }
    // The oversampling factor (1, 2 or 4); a new one takes effect at the next ReinitDSP, or SetupDSP and
    // BuildOversamplers.
    int OversamplingFactor() const { return mOs.factor; }
    void SetOversamplingFactor(int factor) { mOs.factor = factor; }
    // The module (ModuleId) the render thread runs at routing position position (0..kNumRoutingSlots-1).
    int ModuleAt(int position) const { return mDsp.processingOrder[position]; }
    void SetProcessingOrder(const int (&order)[kNumRoutingSlots]);
    // Puts module at position and the module that was there where module was (the highest such
    // position), so the order stays a permutation; false, and nothing changed, when position is out of
    // range, already holds module or no position holds module.
    bool SwapIntoPosition(int position, int module);
    // The input and output gains from the volume settings.
    void UpdateVolumeGains();
    // Each answers whether the setting changed; an unchanged one leaves everything as it was.
    // Meter mode: the level meters take the mode.
    bool SetMeterMode(int mode);
    // Component tolerances: every equaliser filter and band is designed again.
    bool SetEqTolerances(int on);
    // Clipper ceiling: both clippers take it and the clipper's meter is cleared.
    bool SetClipCeiling(double ceiling);
    // Level meters and the total gain-reduction meters cleared; their modes stay.
    void ResetMeters();
    // The latency the engine has now, in host-rate samples, as last computed.
    int LatencySamples() const { return mLatencySamples; }
    void RecomputeLatency() { mLatencySamples = ComputeLatency(); }
    // Main thread: the newest meter snapshot the render thread published since the last call; null
    // when there is none.
    const MeterDisplaySnapshot* TakeNewestMeterSnapshot() { return mMeters.snapshots.TakeNewest(); }

    // ---- DSP set-up, under the owner's lock or before processing starts.
    // Every coefficient and state of the strip for the processing rate; allocates the delay rings.
    void SetupDSP();
    // SetupDSP, new oversampling chains for the current factor and the latency recomputed.
    void ReinitDSP();
    // Every DSP record forgets the signal it has seen, settings and random draws kept; the render
    // path's way back from output that went to infinity or NaN. Allocates nothing.
    void ClearProcessingHistory();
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
    // Bypass rings 0 and 1 and the loudness matcher take the limiters' delay where they hold
    // another one.
    void ApplyLimiterDelays();

    // ---- The audio engine's operations.
    // The most samples the chain takes module by module.
    static constexpr int kChainChunk = 256;
    // The chain over frames (1..kChainChunk) samples in place, each module over all of them in turn; the
    // side-chain inputs are only read. Process cuts its blocks into the runs that give the same result as
    // sample by sample (ChainChunkLength); a caller passing more samples than that gets the module-by-module
    // result.
    void ProcessModuleChain(double* left, double* right, const double* sideLeft, const double* sideRight,
                            int frames);
    void ProcessGate(int gate, double* x, double* y, double sideX, double sideY, bool bothChannels);
    void ProcessEQ(int eq, double* x, double* y, int frames, bool bothChannels);
    void MeterInputs(double left, double right);
    // One block on the render thread: channel map, oversampling and the strip, for the inputs and
    // outputs the host has connected.
    void Process(double** inputs, double** outputs, int frames, int connectedInputs, int connectedOutputs);
    // frames samples at the processing rate through the channel map and the strip, or its bypass:
    // inputsUsed of the inputs feed the map and inputsAvailable of them exist (a row naming another reads
    // input 0).
    void ProcessSamples(double** inputs, double** outputs, int frames, int inputsUsed, int outputsConnected,
                        int inputsAvailable);
    // The total gain reduction in dB (0 without reduction, -144 at full reduction).
    double GainReductionDb();
    // The meter readings of this moment into s (the display interval's work).
    void ComputeMeterSnapshot(MeterDisplaySnapshot& s);
    void UpdateMeterDisplay();
    // UpdateMeterDisplay for each of frames samples.
    void AdvanceMeterDisplay(int frames);

private:
    Settings mSettings;
    ModuleRecords mModules;
    // The host's rate, block size and channel counts as the DSP was last set up for them.
    double mEngineSampleRate = 0.0;
    int mEngineBlockSize = 0;
    int mDeclaredInputs = 0;
    int mDeclaredOutputs = 0;
    // The latency the engine has now, in host-rate samples.
    int mLatencySamples = 0;
    DspRecords mDsp;
    // The strip's own bypass path, left and right.
    DelayRing mBypassRings[2];
    Meters mMeters;
    OversamplingSet mOs;
    // dB to needle position of the VU meters.
    ICustomShape MeterNeedleShape;

    // The one type tests reach the engine's state through that no owner call shows.
    friend struct StripEngineProbe;

    // The switched-on limiters' delays added up, in samples at the processing rate.
    int LimiterLatency() const;
    // The longest run of samples, at most frames, that the chain may take module by module with the
    // same result as sample by sample.
    int ChainChunkLength(int frames) const;
    // True when a gate, de-esser or compressor listens to the external side-chain.
    bool AnySideChainExternal() const;
    // The reference of the current "Meter Mode" in dBFS.
    double MeterReference() const;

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
    // Runs the module of every routing position in turn; answers the modules the positions held, one
    // bit per ModuleId.
    unsigned RunPositions(double* left, double* right, int frames);
    // A limiter no position held (placed: RunPositions' answer) counts as not having run.
    void ForgetUnplacedLimiters(unsigned placed);
    // The last monitoring module's side-chain pair replaces the chain pair.
    void ApplySideChainMonitor(double* left, double* right, int frames);

    // What a routing position runs for the module (ModuleId) it holds, over a chunk.
    using PositionRun = void (StripEngine::*)(int module, double* left, double* right, int frames);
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
    using DynamicsBody = void (StripEngine::*)(int module, const DynamicsChunk& chunk);
    struct PositionRow {
        ModuleId module;
        PositionRun run;
        DynamicsBody body; // null but for the dynamics modules
    };
    // The rows of the modules a position can hold: kNumModuleIds of them, in ModuleId order.
    static const PositionRow* PositionRows();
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
    void SetupEQ(int eq);
    void SetupEQSlope(int eq, SlopeFilter::Kind kind);
    void SetupSaturation();
};
