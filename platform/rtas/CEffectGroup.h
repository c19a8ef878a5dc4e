// The host library's plug-in group: maker, product, feature numbers, effect types and view classes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rtas/CCustomView.h"
#include "platform/rtas/CEffectTypeRTAS.h"

class CEffectGroup {
public:
    CEffectGroup() = default;
    virtual ~CEffectGroup();
    CEffectGroup(const CEffectGroup&) = delete;
    CEffectGroup& operator=(const CEffectGroup&) = delete;

    void DefineManufacturerNamesAndID(std::string name, FourCC code);
    void DefinePlugInNamesAndVersion(std::string name, int version);
    void AddGestalt(int feature) { mFeatures.push_back(feature); }
    // The group owns the type from now on; a null type is ignored.
    void AddEffectType(std::unique_ptr<CEffectTypeRTAS> type);
    // Makes descriptions naming the class make their view through the creator.
    void RegisterViewClass(const std::string& name, CCustomView::Creator creator);

    // The library's group initialisation: asks for the effect types, once.
    virtual void InitPlugInGroup();
    // Supplies the effect types.
    virtual void RegisterEffectTypes() = 0;
    // The library's pass over the host's pending events (every event is handled when it comes).
    void ProcessPendingEvents() {}

    const std::string& MakerName() const { return mMakerName; }
    FourCC MakerCode() const { return mMakerCode; }
    const std::string& ProductName() const { return mProductName; }
    int ProductVersion() const { return mProductVersion; }
    const std::vector<int>& Features() const { return mFeatures; }
    int EffectTypeCount() const { return int(mTypes.size()); }
    // The type at an index from 0, null outside.
    const CEffectTypeRTAS* EffectType(int index) const;

private:
    std::string mMakerName;
    FourCC mMakerCode = 0;
    std::string mProductName;
    int mProductVersion = 0;
    std::vector<int> mFeatures;
    std::vector<std::unique_ptr<CEffectTypeRTAS>> mTypes;
    std::vector<std::string> mViewClasses;
    bool mTypesRegistered = false;
};
