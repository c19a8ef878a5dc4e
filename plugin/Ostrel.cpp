// Construction of the plug-in object as far as parameters, linked pairs and presets go.
#include "plugin/Ostrel.h"

#include "core/IParam.h"
#include "gui/framework/IGraphics.h"
#include "plugin/FactoryPresetTable.h"
#include "plugin/ParamIndex.h"
#include "plugin/ParamKeyTable.h"
#include "plugin/ParameterTable.h"
#include "plugin/PresetFileIdentity.h"

namespace {

constexpr int FourCharCode(const char (&code)[5])
{
    return int((unsigned(uint8_t(code[0])) << 24) | (unsigned(uint8_t(code[1])) << 16) |
               (unsigned(uint8_t(code[2])) << 8) | unsigned(uint8_t(code[3])));
}

constexpr const char* kChannelIO = "2-1 3-2";
constexpr int kPresetSlots = 1;
constexpr const char* kEffectName = "Ostrel";
constexpr const char* kMakerName = "Velmorande";
// 1.4.13 as major, minor and patch in bits 16-23, 8-15 and 0-7.
constexpr int kVendorVersion = (1 << 16) | (4 << 8) | 13;
constexpr int kSideChainInput = 1;

} // namespace

Ostrel::Ostrel()
    : PluginRTAS(kNumParams, kNumParams, kChannelIO, kPresetSlots, kEffectName, "", kMakerName,
                 kVendorVersion, FourCharCode("VMQ7"), FourCharCode("VMRD"), 0, false, true, false,
                 kSideChainInput)
{
    SetPresetFileIdentity(StrBuf(kPresetVendor), StrBuf(kPresetProduct), StrBuf(kPresetVersion));
    InitParameterMirrors();
    DefineParameters();
    Configure(this, StrBuf(), StrBuf());
    MarkPresetParameters();
    FillFactoryDefaultPreset(DefaultPreset());
    SetFactoryPresetCount(CreateFactoryPresets());
}

Ostrel::~Ostrel()
{
    StopGraphicsThread();
}

void Ostrel::InitParameterMirrors()
{
    for (const ParameterTable::Row& row : ParameterTable::Rows()) {
        for (int n = 0; n < row.count; ++n) {
            const Mirror mirror = ParamMirror(row.index[n]);
            if (mirror.i != nullptr) {
                *mirror.i = int(row.defaultValue[n]);
            } else if (mirror.d != nullptr) {
                *mirror.d = row.defaultValue[n];
            }
        }
    }
    for (int slot = 0; slot < kNumRoutingSlots; ++slot) {
        ProcessingOrder[slot] = RoutingSlots[slot];
    }
}

void Ostrel::DefineParameters()
{
    for (const ParameterTable::Row& row : ParameterTable::Rows()) {
        for (int n = 0; n < row.count; ++n) {
            const Mirror mirror = ParamMirror(row.index[n]);
            ParameterTable::Define(*GetParam(row.index[n]), row, n,
                                   mirror ? mirror.Get() : row.defaultValue[n]);
        }
    }
    SetUpLinkedPairs();
    ParameterTable::FillMeterNeedleShape(MeterNeedleShape);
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
