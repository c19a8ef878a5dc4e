// Plug-in group: the fixed description and the effect types made from the channel string.
#include "host/rtas/PluginGroup.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "core/ReplaceFile.h"
#include "host/rtas/PluginDigiView.h"
#include "host/rtas/PluginProcessRTAS.h"
#include "platform/x11/ProcessSpawner.h"

namespace {
// Describes the plug-in to the host before any instance exists. The constructor sets names, codes
// and the view class, and RegisterEffectTypes then turns the channel string into effect types,
// each with its own type code and the creator for its processes. The tables below feed that step.
struct Category {
    const char* name;
    int code;
};
constexpr Category kCategories[] = {
    {"None", 0},         {"EQ", 1},          {"Dynamics", 2},  {"PitchShift", 4},       {"Reverb", 8},
    {"Delay", 16},       {"Modulation", 32}, {"Harmonic", 64}, {"NoiseReduction", 128}, {"Dither", 256},
    {"SoundField", 512},
};

constexpr FourCC kEffectTypeCodes[] = {MakeFourCC("EFN1"), MakeFourCC("EFN2")};
constexpr int kTypeAttribute = 6;
constexpr int kTypeFeaturesBeforeCreator[] = {8, 48, kFeatureSideChainInput};
constexpr int kTypeFeatureAfterCreator = 5;
} // namespace

CEffectGroup* CreatePlugInGroup()
{
    return new PluginGroup;
}

void EndBundleWorkAtOnce()
{
    // The choosers the editor waits for, and the preset files it was writing.
    KillAwaitedChildren();
    EndUnfinishedFiles();
}

PluginGroup::PluginGroup()
{
    DefineManufacturerNamesAndID(kMakerName, kMakerCode);
    DefinePlugInNamesAndVersion(kProductName, kProductVersion);
    AddGestalt(kGroupFeature);
    RegisterViewClass(PluginDigiView::kClassName, &CreatePluginDigiView);
}

void PluginGroup::RegisterEffectTypes()
{
    RegisterEffectTypesFor(kChannelString, CategoryCode(kCategory));
}

int PluginGroup::CategoryCode(const char* name)
{
    for (const auto& category : kCategories) {
        // The comparison is exact, including case, so "EQ" gives 1 while "eq" gives
        // kUnknownCategory, as a null name does.
        if (name && std::strcmp(category.name, name) == 0) {
            return category.code;
        }
    }
    return kUnknownCategory;
}

void PluginGroup::RegisterEffectTypesFor(const char* channelString, int categoryCode)
{
    if (!channelString) {
        return;
    }
    std::size_t k = 0;
    // Each step moves to just behind the next space and ends when there is none. The step also
    // runs after a continue, so a malformed item cannot stall the loop.
    for (const char* item = channelString; item;
         item = std::strchr(item, ' ') ? std::strchr(item, ' ') + 1 : nullptr) {
        int inputs = 0;
        int outputs = 0;
        if (std::sscanf(item, "%d-%d", &inputs, &outputs) != 2) {
            continue;
        }
        // There are two type codes, so a third valid item ends the registration.
        if (k >= std::size(kEffectTypeCodes)) {
            return;
        }
        // With "2-1 3-2" the first type gets 1 input and 1 output, the second 2 and 2. A single
        // input is kept as the main one.
        if (inputs > 1) {
            --inputs; // the last input is the side-chain, which the host connects apart
        }
        auto type = std::make_unique<CEffectTypeRTAS>(kEffectTypeCodes[k], kPluginCode, categoryCode);
        type->SetName(kProductName);
        type->SetAttribute(kTypeAttribute);
        type->SetStemFormats(StemFormatForChannels(inputs), StemFormatForChannels(outputs), 0);
        for (int feature : kTypeFeaturesBeforeCreator) {
            type->AddFeature(feature);
        }
        type->SetCreator(&CreateProcessInstance);
        type->AddFeature(kTypeFeatureAfterCreator);
        AddEffectType(std::move(type));
        // Counted only for accepted items, so a skipped item does not use up a type code.
        ++k;
    }
}
