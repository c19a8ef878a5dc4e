// One preset: its name and one state record holding a value for every parameter.
#include "core/IPresetSlot.h"

#include <cstdio>
#include <cstring>

IPresetSlot::IPresetSlot(int number)
{
    std::snprintf(mName, sizeof mName, "%s %d", "empty", number);
}

void IPresetSlot::SetName(const char* name)
{
    if (!name)
        name = "";
    size_t n = strnlen(name, kMaxNameLength);
    // memmove: a caller may pass this slot's own name.
    std::memmove(mName, name, n);
    mName[n] = '\0';
}
