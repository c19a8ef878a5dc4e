// A plug-in for the editor's tests: every parameter of the parameter table at its default, and no
// change handler. What reaches the host and the handler is recorded, nothing else happens.
#pragma once

#include "core/IParam.h"
#include "model/ParamIndex.h"
#include "model/ParameterTable.h"
#include "tests/core/RecordingPlugin.h"

class ParamOnlyPlugin : public RecordingPlugin {
public:
    ParamOnlyPlugin() : RecordingPlugin(kNumParams)
    {
        for (const ParameterTable::Row& row : ParameterTable::Rows())
            ParameterTable::Define(*GetParam(row.index), row, row.defaultValue);
    }
};
