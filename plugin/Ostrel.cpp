// Construction of the plug-in object as far as parameters, linked pairs and presets go.
#include "plugin/Ostrel.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "core/IParam.h"
#include "core/PresetFileIdentity.h"
#include "gui/mac/IGraphicsMac.h"
#include "model/ModuleId.h"
#include "model/ParamIndex.h"
#include "model/ParameterTable.h"
#include "platform/rtas/FourCharCode.h"
#include "plugin/FactoryPresetTable.h"
#include "plugin/ParamKeyTable.h"

namespace {

constexpr const char* kChannelIO = "2-1 3-2";
constexpr int kPresetSlots = 1;
constexpr const char* kEffectName = "Ostrel";
constexpr const char* kMakerName = "Velmorande";
// The product's version as major, minor and patch in bits 16-23, 8-15 and 0-7.
constexpr int kVendorVersion =
    (OSTREL_VERSION_MAJOR << 16) | (OSTREL_VERSION_MINOR << 8) | OSTREL_VERSION_PATCH;
constexpr int kSideChainInput = 1;
constexpr int kEditorFPS = 60;

// "OS Off/2x/4x" value to oversampling factor.
constexpr int kOversamplingFactors[] = {1, 2, 4};

} // namespace

Ostrel::Ostrel()
    : PluginRTAS(kNumParams, kNumParams, kChannelIO, kPresetSlots, kEffectName, "", kMakerName,
                 kVendorVersion, int(MakeFourCC("VMQ7")), int(MakeFourCC("VMRD")), 0, false, true, false,
                 kSideChainInput)
{
    SetPresetFileIdentity(StrBuf(kPresetVendor), StrBuf(kPresetProduct), StrBuf(kPresetVersion));
    // Every instance reseeds the one generator that noise, fluctuation, tolerances and randomizing share.
    std::srand(unsigned(std::clock()));
    mEngine.TakeHostFormat(SampleRate(), BlockSize());
    mEngine.DeclareChannels(NInChannels(), NOutChannels());
    BindEngineCopies();
    InitParameterMirrors();
    DefineParameters();

    auto* graphics = new IGraphicsMac(this, int(mBaseWidth), int(mBaseHeight), kEditorFPS);
    graphics->SetBundleID(IGraphicsMac::kBundleIdentifier);
    ConnectGraphics(graphics);

    SetPathesOwner(this);
    InitUserFolders();
    Configure(this, UserFolder(), HostFolder());
    MarkPresetParameters();
    LoadDefaultPresetFile(true);
    FillFactoryDefaultPreset(DefaultPreset());
    SetFactoryPresetCount(CreateFactoryPresets());

    // A default preset file's "GUI Scale" takes effect.
    mGUIScaleIndex = int(GetParam(kGUI_scale)->Value());
    mScaleX = mScaleY = ScaleOfIndex(mGUIScaleIndex);

    SetupDSP();
    BuildOversamplers(mEngine.OversamplingFactor());
    mEngine.RecomputeLatency();
    // The default preset file reached the parameters only: what is shown must also be heard.
    ApplyParamsToEngine();

    LayoutEditor(GetGUI(), 0);
    PushParamsToEditor();
    UpdateControlVisibility();
    // The controls take their images at the GUI scale now: a window part draws its first picture
    // as it opens, before the plug-in hears of it, and would decode the design-size images for it.
    RebuildEditor(1);
}

Ostrel::~Ostrel()
{
    StopGraphicsThread();
    FreeOversamplers();
}

int Ostrel::OversamplingFactorOf(int mode)
{
    return kOversamplingFactors[std::clamp(mode, 0, int(std::size(kOversamplingFactors)) - 1)];
}

void Ostrel::ApplyParamsToEngine()
{
    const bool changed = CaptureEngineCopies(0, NParams() - 1);
    mEngine.SetProcessingOrder(mPlugSettings.routingSlots);
    mEngine.UpdateVolumeGains();

    const int factor = OversamplingFactorOf(int(GetParam(kOS_mode)->Value()));
    if (changed || factor != mEngine.OversamplingFactor()) {
        const bool rebuild = factor != mEngine.OversamplingFactor();
        mEngine.SetOversamplingFactor(factor);
        SetupDSP();
        if (rebuild) {
            FreeOversamplers();
            BuildOversamplers(factor);
        }
    }
    mEngine.RecomputeLatency();
    mEngine.ApplyLimiterDelays();
}

void Ostrel::InitParameterMirrors()
{
    mEngine.LoadCopyDefaults();
    for (const ParameterTable::Row& row : ParameterTable::Rows()) {
        PlugInCopyOf(row.index).Store(row.defaultValue);
    }
    mEngine.SetProcessingOrder(mPlugSettings.routingSlots);
}

void Ostrel::DefineParameters()
{
    for (const ParameterTable::Row& row : ParameterTable::Rows()) {
        const EngineCopy mirror = ParamMirror(row.index);
        ParameterTable::Define(*GetParam(row.index), row, mirror ? mirror.Get() : row.defaultValue);
    }
    SetUpLinkedPairs();
}

void Ostrel::MarkPresetParameters()
{
    for (int index = 0; index < NParams(); ++index) {
        GetParam(index)->SetIsPresetParam(false);
    }
    for (const ParamKey& key : ParamKeyTable::Rows()) {
        if (key.id != nullptr) {
            GetParam(key.index)->SetIsPresetParam(true);
        }
    }
}

void Ostrel::WriteParamThrough(int index, double plainValue)
{
    if (IGraphics* gui = GetGUI()) {
        gui->SetParamAsUser(index, plainValue, false);
    }
}

int Ostrel::CreateFactoryPresets()
{
    MakePresetFromNamedParams(CurrentPresetName().Get(), {});
    for (int preset = 0; preset < FactoryPresetTable::kNumPresets; ++preset) {
        const std::vector<PresetParamValue> pairs = FactoryPresetTable::Pairs(preset);
        AppendPresetFromNamedParams(FactoryPresetTable::Names()[preset], pairs);
    }
    return FactoryPresetTable::kNumPresets;
}

void Ostrel::FillFactoryDefaultPreset(IPresetSlot* slot)
{
    FillPresetWithDefaults(slot, "Factory Default");
}
