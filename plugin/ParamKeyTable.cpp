// Builds the identifier rows from the parameter table, so identifiers and preset flags have one source.
#include "plugin/ParamKeyTable.h"

#include <vector>

#include "plugin/ParamIndex.h"
#include "plugin/ParameterTable.h"

namespace {

const char* FormatOf(const ParameterTable::Row& row, ParameterTable::Kind kind)
{
    if (kind != ParameterTable::Kind::Double) {
        return "%d";
    }
    // The release times in seconds are the only ones that need hundredths.
    return row.step == 0.01 ? "%.2lf" : "%.1lf";
}

std::vector<ParamKey> BuildRows()
{
    std::vector<ParamKey> rows;
    for (int index = 0; index < kNumParams; ++index) {
        const ParameterTable::Entry entry = ParameterTable::Find(index);
        if (entry.row == nullptr || !entry.row->preset) {
            continue;
        }
        const ParameterTable::Kind kind = entry.row->kind[entry.instance];
        rows.push_back(
            {entry.row->id[entry.instance], index,
             kind == ParameterTable::Kind::Double ? ParamKeyTable::kKindDouble : ParamKeyTable::kKindStepped,
             FormatOf(*entry.row, kind)});
    }
    rows.push_back({nullptr, 0, 0, nullptr});
    return rows;
}

} // namespace

std::span<const ParamKey> ParamKeyTable::Rows()
{
    static const std::vector<ParamKey> rows = BuildRows();
    return rows;
}
