// The strip engine's own binding of its parameter copies, read from the copy column of the parameter rows.
#include "engine/StripEngine.h"
#include "model/ParamIndex.h"
#include "model/ParameterTable.h"

EngineCopy StripEngine::CopyOf(int index)
{
    // The bands as the copy column names them.
    constexpr int HF = EqualiserFilters::kHF, HMF = EqualiserFilters::kHMF, MF = EqualiserFilters::kMF;
    constexpr int LMF = EqualiserFilters::kLMF, LF = EqualiserFilters::kLF;
    switch (index) {
#define S(field) EngineCopy::Of(mSettings.field)
#define M(field) EngineCopy::Of(mModules.field)
#define P(field) EngineCopy()
#define ScaleIndex() EngineCopy()
#define NoCopy() EngineCopy()
#include "model/ParameterCopyCases.h"
    default:
        return {};
    }
}

void StripEngine::LoadCopyDefaults()
{
    for (const ParameterTable::Row& row : ParameterTable::Rows()) {
        CopyOf(row.index).Store(row.defaultValue);
    }
}
