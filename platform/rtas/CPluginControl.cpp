// Host control base: shared naming and the default value text.
#include "platform/rtas/CPluginControl.h"

#include "platform/rtas/LocaleFreeNumber.h"

CPluginControl::CPluginControl(FourCC code, std::string name, bool automatable)
    : mCode(code), mName(std::move(name)), mAutomatable(automatable)
{
}

std::string CPluginControl::ValueText(std::int32_t value) const
{
    return LocaleFreeNumber(ToPlain(value), 3);
}
