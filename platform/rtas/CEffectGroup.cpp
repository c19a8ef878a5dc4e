// Plug-in group: description, effect types and the view classes it registered.
#include "platform/rtas/CEffectGroup.h"

#include "platform/rtas/ViewClassRegistry.h"

CEffectGroup::~CEffectGroup()
{
    // The group's view classes go with it: no description may reach a creator of an unloaded bundle.
    for (const auto& name : mViewClasses) {
        ViewClassRegistry::Register(name, nullptr);
    }
}

void CEffectGroup::DefineManufacturerNamesAndID(std::string name, FourCC code)
{
    mMakerName = std::move(name);
    mMakerCode = code;
}

void CEffectGroup::DefinePlugInNamesAndVersion(std::string name, int version)
{
    mProductName = std::move(name);
    mProductVersion = version;
}

void CEffectGroup::AddEffectType(std::unique_ptr<CEffectTypeRTAS> type)
{
    if (type) {
        mTypes.push_back(std::move(type));
    }
}

void CEffectGroup::RegisterViewClass(const std::string& name, CCustomView::Creator creator)
{
    ViewClassRegistry::Register(name, creator);
    mViewClasses.push_back(name);
}

void CEffectGroup::InitPlugInGroup()
{
    if (!mTypesRegistered) {
        mTypesRegistered = true;
        RegisterEffectTypes();
    }
}

const CEffectTypeRTAS* CEffectGroup::EffectType(int index) const
{
    return index >= 0 && index < EffectTypeCount() ? mTypes[index].get() : nullptr;
}
