// Host switch with the texts "Off" and "On".
#include "platform/rtas/CPluginControl_OnOff.h"

CPluginControl_OnOff::CPluginControl_OnOff(FourCC code, std::string name, bool defaultOn, bool automatable)
    : CPluginControl_List(code, std::move(name), {"Off", "On"}, defaultOn ? 1 : 0, automatable)
{
}
