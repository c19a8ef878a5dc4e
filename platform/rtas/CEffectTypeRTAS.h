// One effect type of a plug-in group: codes, name, stem formats, feature numbers and its process creator.
#pragma once

#include <string>
#include <vector>

#include "platform/rtas/CEffectProcess.h"
#include "platform/rtas/FourCharCode.h"

// The library's stem formats by channel count; kStemNone for no channels or more than eight.
constexpr int kStemNone = -1;
int StemFormatForChannels(int channels);
// The channel count of a stem format, 0 for kStemNone or an unknown format.
int ChannelsOfStemFormat(int stemFormat);

// Feature number by which a type says that it takes a side-chain input besides its main inputs.
constexpr int kFeatureSideChainInput = 55;

class CEffectTypeRTAS {
public:
    using Creator = CEffectProcess* (*)();

    CEffectTypeRTAS(FourCC typeCode, FourCC pluginCode, int categoryCode);

    void SetName(std::string name) { mName = std::move(name); }
    void SetAttribute(int attribute) { mAttribute = attribute; }
    void SetStemFormats(int input, int output, int flags);
    void AddFeature(int feature) { mFeatures.push_back(feature); }
    void SetCreator(Creator creator) { mCreator = creator; }

    FourCC TypeCode() const { return mTypeCode; }
    FourCC PluginCode() const { return mPluginCode; }
    int CategoryCode() const { return mCategory; }
    const std::string& Name() const { return mName; }
    int Attribute() const { return mAttribute; }
    int InputStem() const { return mInputStem; }
    int OutputStem() const { return mOutputStem; }
    int StemFlags() const { return mStemFlags; }
    const std::vector<int>& Features() const { return mFeatures; }
    bool HasFeature(int feature) const;
    Creator GetCreator() const { return mCreator; }

private:
    FourCC mTypeCode;
    FourCC mPluginCode;
    int mCategory;
    std::string mName;
    int mAttribute = 0;
    int mInputStem = kStemNone;
    int mOutputStem = kStemNone;
    int mStemFlags = 0;
    std::vector<int> mFeatures;
    Creator mCreator = nullptr;
};
