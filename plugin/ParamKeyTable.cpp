// Builds the identifier rows from the parameter table, so identifiers and preset flags have one source.
#include "plugin/ParamKeyTable.h"

#include <vector>

#include "model/ParameterTable.h"

namespace {

const char* FormatOf(const ParameterTable::Row& row)
{
    if (row.kind != ParameterTable::Kind::Double) {
        return "%d";
    }
    // The release times in seconds are the only ones that need hundredths.
    return row.step == 0.01 ? "%.2lf" : "%.1lf";
}

std::vector<ParamKey> BuildRows()
{
    std::vector<ParamKey> rows;
    for (const ParameterTable::Row& row : ParameterTable::Rows()) {
        if (!row.preset) {
            continue;
        }
        const bool continuous = row.kind == ParameterTable::Kind::Double;
        rows.push_back({row.id, row.index,
                        continuous ? ParamKeyTable::kKindDouble : ParamKeyTable::kKindStepped,
                        FormatOf(row)});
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
