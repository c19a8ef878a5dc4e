// The plug-in class: one object per instance. It holds the engine copy of every parameter, the linked
// module pairs, the meter needle shape and the presets; the engine, the editor and the DSP records
// join it as members and operations of their own.
#pragma once

#include "core/ICustomShape.h"
#include "dsp/StripModule.h"
#include "host/rtas/PluginRTAS.h"
#include "plugin/LinkedParamPair.h"
#include "plugin/PluginGUIScale.h"
#include "plugin/PluginPresetmanager.h"

class Ostrel : public PluginRTAS,
               public PluginPresetmanager,
               private PluginGUIScale,
               private LinkedParamPair::Owner {
public:
    // The twelve switchable modules' records, in construction order.
    enum StripModuleIndex {
        kStripEQ1,
        kStripEQ2,
        kStripComp1,
        kStripComp2,
        kStripGate1,
        kStripGate2,
        kStripDeesser1,
        kStripDeesser2,
        kStripLimit1,
        kStripLimit2,
        kStripSat,
        kStripNoise,
        kNumStripModules
    };
    static constexpr int kNumRoutingSlots = 13;
    static constexpr int kNumEqBands = 5;
    static constexpr int kNumCompLinks = 16;
    static constexpr int kNumGateLinks = 14;
    static constexpr int kNumDeesLinks = 20;
    static constexpr int kNumLimitLinks = 4;

    // Where the engine copy of one parameter lives: an int for switches, enumerations and integer
    // parameters, a double for continuous ones; neither for a parameter whose engine state is derived
    // (the oversampling factor).
    struct Mirror {
        int* i = nullptr;
        double* d = nullptr;
        explicit operator bool() const { return i != nullptr || d != nullptr; }
        double Get() const { return i != nullptr ? double(*i) : *d; }
    };

    // One equaliser band; the type is used by the high and low bands only.
    struct EqBandSettings {
        int offon = 0;
        int type = 0;
        double freq = 0.0;
        double gain = 0.0;
        double q = 0.0;
        int solo = 0;
    };
    // Bands in parameter order: HF, HMF, MF, LMF, LF.
    struct EqualiserSettings {
        int HPoffon = 0;
        double HPfreq = 0.0;
        int HPslope = 0;
        int LPoffon = 0;
        double LPfreq = 0.0;
        int LPslope = 0;
        EqBandSettings bands[kNumEqBands];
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

    Ostrel();
    ~Ostrel() override;

    // The engine copy of parameter index; an empty mirror for an index without one or out of range.
    Mirror ParamMirror(int index);

    // Makes the working preset (slot 0) from the current values under the current preset name and
    // appends the factory presets; answers how many factory presets there are.
    int CreateFactoryPresets() override;
    // Fills the slot with every parameter's default under the name "Factory Default".
    void FillFactoryDefaultPreset(IPresetSlot* slot) override;

    // ---- Engine copies of the parameters, read by the engine and the editor.
    int mBypass = 0;
    int mLoudnessMatchMode = 0;
    int mTooltips = 0;
    int mPhase0Invert = 0;
    int mPhase1Invert = 0;
    double mInVolumeL = 0.0;
    double mInVolumeR = 0.0;
    int mInVolumeLink = 0;
    double mOutVolumeL = 0.0;
    double mOutVolumeR = 0.0;
    int mOutVolumeLink = 0;
    int mInOutVolumeLink = 0;
    int mClipOn = 0;
    double mClipCeiling = 0.0;
    int mMeterDisplayMode = 0;
    int mMeterMode = 0;
    double mMeterVURef = 0.0;
    double mMeterEBUSLRef = 0.0;
    double mMeterEBUMLRef = 0.0;
    double mMeterRMSRef = 0.0;
    double mMeterPeakRef = 0.0;
    int mMonitorMode0 = 0;
    int mMonitorMode1 = 0;
    int RoutingSlots[kNumRoutingSlots] = {};
    int ProcessingOrder[kNumRoutingSlots] = {};
    int mEQDisplayMode = 0;
    int mModuleDisplayMode = 0;
    int mTheme = 0;
    int mEQTolerances = 0;
    // On, solo, placement, side-chain and link settings of every module.
    StripModule mModules[kNumStripModules];
    EqualiserSettings mEq[2];
    CompressorSettings mComp[2];
    GateSettings mGate[2];
    DeEsserSettings mDees[2];
    LimiterSettings mLimit[2];
    SaturationSettings mSat;

    // ---- State that mirrors no parameter.
    int mOversamplingFactor = 1;
    ICustomShape MeterNeedleShape;
    LinkedParamPair mCompLinks[kNumCompLinks];
    LinkedParamPair mGateLinks[kNumGateLinks];
    LinkedParamPair mDeesLinks[kNumDeesLinks];
    LinkedParamPair mLimitLinks[kNumLimitLinks];

protected:
    // Every engine copy takes its parameter's default from the parameter table.
    void InitParameterMirrors();
    // Defines the 265 parameters (defaults read from the engine copies), sets up the linked pairs and
    // fills the meter needle shape.
    void DefineParameters();
    // Preset parameters are exactly those with an identifier row.
    void MarkPresetParameters();

private:
    void SetUpLinkedPairs();

    IParam* PairParam(int index) override { return GetParam(index); }
    void WriteParamThrough(int index, double plainValue) override;
};
