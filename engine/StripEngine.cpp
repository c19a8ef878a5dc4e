// The strip engine's construction; its operations are defined by their parts (set-up, latency,
// oversampling, module chain, output stage, meter display, processing).
#include "engine/StripEngine.h"

#include "model/ParameterTable.h"

StripEngine::StripEngine()
{
    ParameterTable::FillMeterNeedleShape(MeterNeedleShape);
}
