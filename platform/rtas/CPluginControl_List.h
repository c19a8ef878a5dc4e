// Host control choosing one entry of a list of texts; the encoded value is the entry index.
#pragma once

#include <string>
#include <vector>

#include "platform/rtas/CPluginControl_Discrete.h"

class CPluginControl_List : public CPluginControl_Discrete {
public:
    // An empty list still holds one (unnamed) entry, so the control always has a value.
    CPluginControl_List(FourCC code, std::string name, std::vector<std::string> entries, int defaultIndex,
                        bool automatable);

    ControlKind Kind() const override { return ControlKind::List; }
    // The entry's text; "" for the unnamed entry of an empty list.
    std::string ValueText(std::int32_t value) const override;
};
