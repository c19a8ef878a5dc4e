// List host control: entry texts over a discrete index.
#include "platform/rtas/CPluginControl_List.h"

#include <algorithm>

namespace {
// Builds a discrete control over the indexes of a list of texts. The base constructor takes its
// upper bound from the size of the list, so the entries are moved into the member only afterwards.
int LastIndex(const std::vector<std::string>& entries)
{
    return std::max(0, int(entries.size()) - 1);
}
} // namespace

CPluginControl_List::CPluginControl_List(FourCC code, std::string name, std::vector<std::string> entries,
                                         int defaultIndex, bool automatable)
    : CPluginControl_Discrete(code, std::move(name), 0, LastIndex(entries), defaultIndex, automatable)
{
    mEntries = std::move(entries);
}

std::string CPluginControl_List::ValueText(std::int32_t value) const
{
    const int index = ConvertControlToInt(value);
    // An empty list has the index 0 but no element 0, so the size is tested before the access.
    return index < int(mEntries.size()) ? mEntries[index] : std::string();
}
