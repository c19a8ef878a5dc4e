// The editor's rows for the de-esser, limiter and saturation panels.
#include "editor/EditorBuilder.h"
#include "editor/panels/EditorPanels.h"

void AddDeesserLimiterSatPanels(EditorBuilder& /*b*/) {}
