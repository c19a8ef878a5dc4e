// Host switch: a two-entry list, off (0) and on (1), with the library's own texts.
#pragma once

#include "platform/rtas/CPluginControl_List.h"

class CPluginControl_OnOff : public CPluginControl_List {
public:
    CPluginControl_OnOff(FourCC code, std::string name, bool defaultOn, bool automatable);

    ControlKind Kind() const override { return ControlKind::OnOff; }
    bool IsOn(std::int32_t value) const { return value > 0; }
};
