// One record per module instance, reached by ModuleId: the module's switches and side chain, its settings
// (the engine copies of its parameters), its DSP records and its gain-reduction meter.
#pragma once

#include "dsp/DeEsser.h"
#include "dsp/FetCompressor.h"
#include "dsp/Limiter.h"
#include "dsp/SaturationStage.h"
#include "dsp/StripModule.h"
#include "dsp/VcaCompressor.h"
#include "engine/DelayRing.h"
#include "engine/EqualiserFilters.h"
#include "engine/GainReductionMeter.h"
#include "engine/GateState.h"
#include "model/ModuleId.h"

// One equaliser band; the type is used by the high and low bands only.
struct EqBandSettings {
    int offon = 0;
    int type = 0;
    double freq = 0.0;
    double gain = 0.0;
    double q = 0.0;
    int solo = 0;
};
// Bands in the order of EqualiserFilters::Band.
struct EqualiserSettings {
    int HPoffon = 0;
    double HPfreq = 0.0;
    int HPslope = 0;
    int LPoffon = 0;
    double LPfreq = 0.0;
    int LPslope = 0;
    EqBandSettings bands[EqualiserFilters::kNumBands];
};
struct CompressorSettings {
    int type = 0;
    double thres = 0.0;
    double attack = 0.0;
    double release = 0.0;
    double ratio = 0.0;
    int autorelease = 0;
    double makeupgain = 0.0;
    double mix = 0.0;
};
struct GateSettings {
    double thres = 0.0;
    double attack = 0.0;
    double hold = 0.0;
    double release = 0.0;
    int rangemode = 0;
    double range = 0.0;
};
struct DeEsserSettings {
    int Type = 0;
    int Wideband = 0;
    double Freq = 0.0;
    double Q = 0.0;
    double Gain = 0.0;
    double Threshold = 0.0;
    double Ratio = 0.0;
    double Attack = 0.0;
    double Release = 0.0;
    double MaxGr = 0.0;
    double Output = 0.0;
    int Listen = 0;
};
struct LimiterSettings {
    double Gain = 0.0;
    double Release = 0.0;
    int Autorelease = 0;
    double Ceiling = 0.0;
};
struct SaturationSettings {
    int mode = 0;
    int stages = 0;
    double driveeven = 0.0;
    double driveodd = 0.0;
    double fluctuation = 0.0;
};

struct GateModule {
    StripModule strip;
    GateSettings settings;
    GateState gate;
    GainReductionMeter meter;
};
struct NoiseModule {
    StripModule strip;
    // Per channel, the amplitude of its uniform noise.
    double level[2] = {};
};
struct EqualiserModule {
    StripModule strip;
    EqualiserSettings settings;
    EqualiserFilters filters;
};
struct DeEsserModule {
    StripModule strip;
    DeEsserSettings settings;
    DeEsser deEsser;
    GainReductionMeter meter;
};
struct CompressorModule {
    StripModule strip;
    CompressorSettings settings;
    // min("Type", 3), as the set-up chose the core.
    int typeInUse = 0;
    VcaCompressor vca;
    FetCompressor fet;
    GainReductionMeter meter;
};
struct SaturationModule {
    StripModule strip;
    SaturationSettings settings;
    // Left and right.
    SaturationStage stages[2];
};
struct LimiterModule {
    StripModule strip;
    LimiterSettings settings;
    Limiter limiter;
    GainReductionMeter meter;
    // Delay the signal by the limiter's look-ahead while a solo mutes it.
    enum Ring { kLeft, kRight, kSideLeft, kSideRight, kNumRings };
    DelayRing soloDelay[kNumRings];
};

// Every module instance but the input meter, which has no record of its own.
class ModuleRecords {
public:
    ModuleRecords();
    ModuleRecords(const ModuleRecords&) = delete;
    ModuleRecords& operator=(const ModuleRecords&) = delete;

    // The switches and side chain of a module; m from kModGate1 to kModLimit2.
    StripModule& Strip(int m) { return *mStrips[m]; }
    const StripModule& Strip(int m) const { return *mStrips[m]; }
    // The gain-reduction meter of a gate, de-esser, compressor or limiter; null for the other modules.
    GainReductionMeter* Meter(int m) { return mMeters[m]; }
    const GainReductionMeter* Meter(int m) const { return mMeters[m]; }

    GateModule gate[2];
    NoiseModule noise;
    EqualiserModule eq[2];
    DeEsserModule dees[2];
    CompressorModule comp[2];
    SaturationModule sat;
    LimiterModule limit[2];

private:
    StripModule* mStrips[kNumModuleIds];
    GainReductionMeter* mMeters[kNumModuleIds];
};
