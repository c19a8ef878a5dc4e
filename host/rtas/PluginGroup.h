// The plug-in group the host sees before any instance: maker, product, category and one effect type
// per channel configuration.
#pragma once

#include "platform/bundle/HostDispatcher.h"
#include "platform/rtas/CEffectGroup.h"

class PluginGroup : public CEffectGroup {
public:
    static constexpr const char* kMakerName = "Velmorande";
    static constexpr FourCC kMakerCode = MakeFourCC("VMRD");
    static constexpr const char* kProductName = "Ostrel";
    // The major number of the product's version.
    static constexpr int kProductVersion = OSTREL_VERSION_MAJOR;
    static constexpr int kGroupFeature = 14;
    static constexpr const char* kCategory = "EQ";
    // Also the process type's code and the state chunk's id.
    static constexpr FourCC kPluginCode = MakeFourCC("VMQ7");
    // Inputs-outputs per configuration; the last input of each is the side-chain.
    static constexpr const char* kChannelString = "2-1 3-2";
    // Category code of a name that is not in the table.
    static constexpr int kUnknownCategory = 8192;

    PluginGroup();

    void RegisterEffectTypes() override;

    // Adds one effect type per accepted "%d-%d" item of the string, in order; items that do not give
    // both numbers are skipped, and so are configurations beyond the list of type codes.
    void RegisterEffectTypesFor(const char* channelString, int categoryCode);

    // The category code of a name (first equal name of the table), kUnknownCategory when none.
    static int CategoryCode(const char* name);
};
